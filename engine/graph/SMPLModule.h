// The graph module of an instrument slot: hosts one engine of the Zuna engine library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <win32/WinTypes.h>
#include <zuna/ZunaAPI.h>

#include "engine/graph/Module.h"

namespace korvex {

// Loads the Zuna engine library named by the machine registry, creates one engine in it,
// hands it the stream format, and lets it render every block of the slot from the
// block's MIDI events.
//
// initialize runs on the application thread and ends the process when the installation
// is unusable: a missing registry value, a library that does not load or lacks its entry
// point, or an engine that cannot be created (each with its error line and, except for
// the creation, a message box). The process then exits with a non-zero code.
//
// processMidi runs on the block thread inside the graph's block, under the graph's lock;
// it copies at most 1024 events into the module's own event block and allocates nothing.
// Every other operation runs on the application thread; chunk save and load may overlap a
// block of the audio thread, which the library accepts. The module takes no lock of its
// own. The graph deletes the module under its lock, so the engine is never destroyed
// during a block.
class SMPLModule : public Module {
public:
    SMPLModule();
    // Destroys the engine and unloads the library.
    ~SMPLModule() override;

    SMPLModule(const SMPLModule&) = delete;
    SMPLModule& operator=(const SMPLModule&) = delete;

    // Loads the library and creates the engine with the data folder (or, when the engine
    // refuses that folder, the program's folder), then sets its format. True, or no
    // return at all.
    bool initialize(Context* context, DSPInfo* dspInfo) override;
    // Stores the settings, passes the new format to the engine and follows the offline
    // flag. Audio is stopped while this runs.
    void setDSPInfo(DSPInfo* dspInfo) override;
    // Start and stop the engine's rendering; start passes the offline flag.
    void start() override;
    void stop() override;

    // There is no instrument window: showing answers false, nothing is shown.
    bool showUI(HWND parent) override;
    bool closeUI(int32_t flag) override;
    bool isUIShown() override;

    // The engine's state chunk. The memory stays the engine's, valid until the next save
    // or load of this module or its destruction; nothing releases it.
    bool saveChunk(void** data, uint32_t* size) override;
    // Answers false: the engine keeps its chunk.
    bool saveChunkEnd() override;
    // True when the engine accepts the chunk; a refused chunk leaves its state unchanged.
    bool loadChunk(const void* data, uint32_t size) override;

    // Block thread: the first 1024 events (channels cleared in compatibility mode), then
    // the engine renders frames into outputs[0] and outputs[1].
    void processMidi(std::vector<MIDIEvent>* events, float** inputs, float** outputs,
                     uint32_t frames, int32_t flag) override;

    // The offline switch as setDSPInfo applies it.
    void setOffline(bool offline);

    // The size of the data path buffer handed to the engine, its terminator included.
    static constexpr size_t kDataPathSize = 2048;

private:
    int32_t callEngine(int32_t opcode, intptr_t a1 = 0, intptr_t a2 = 0, intptr_t a4 = 0,
                       intptr_t a5 = 0);
    void setFormat();
    // Copies text into the data path, cut at a character boundary when it is too long.
    void setDataPath(const std::string& text);

    intptr_t _engine;
    intptr_t _view;
    ZunaOpcodeProc _zunaOpcode;
    KSE_CREATE_RECORD _createRecord;
    KSE_EVENT_BLOCK _eventBlock;
    std::wstring _libraryPath;
    std::wstring _dataFolder;
    char _dataPath[kDataPathSize];
    bool _compatibility;
    bool _offline;
    std::wstring _productKey;
    HMODULE _library;
};

}  // namespace korvex
