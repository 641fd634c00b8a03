// The graph module of an instrument slot: hosts one engine of the Zuna engine library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <win32/WinTypes.h>
#include <zuna/ZunaAPI.h>

#include "engine/graph/Module.h"

namespace korvex {

namespace KVX {
class MainWindow;
}
class AudioFileRecorderGUI;
class PlayerPanel;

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
//
// The module also shows the program's main window (showUI): the engine's instrument view,
// the recorder panel below it, a "File" menu for presets and a "Tools" menu. The window's
// procedure, its 50 ms timer, its menu commands and the preset files all run on the
// application thread. The native window owns the window object; the module only points at
// it, forgets it when the window goes, and when the module goes first it takes its
// procedure and timer off the window, so the window never calls a deleted module.
class SMPLModule : public Module {
public:
    SMPLModule();
    // Detaches the main window (see above), destroys the view and the engine, unloads the
    // library.
    ~SMPLModule() override;

    SMPLModule(const SMPLModule&) = delete;
    SMPLModule& operator=(const SMPLModule&) = delete;

    // Loads the library and creates the engine with the data folder (or, when the engine
    // refuses that folder, the program's folder), then sets its format. True, or no
    // return at all.
    bool initialize(Context* context, DSPInfo* dspInfo) override;
    // Stores the settings, passes the new format to the engine and follows the offline
    // flag (setOffline). Audio is stopped while this runs.
    void setDSPInfo(DSPInfo* dspInfo) override;
    // Start and stop the engine's rendering; start passes the offline flag.
    void start() override;
    void stop() override;

    // Builds and shows the main window (parent is not used) and loads the default
    // preset; true once the window is shown. With the window already there it is shown
    // again. False without a library entry or when no window could be made.
    bool showUI(HWND parent) override;
    // The window is closed only by the user: false.
    bool closeUI(int32_t flag) override;
    // False.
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

    // The offline switch as setDSPInfo applies it: switching on stops the recorder
    // panel's recording, switching off has the player panel load its file again.
    void setOffline(bool offline);

    // The main window's procedure: menu commands, the timer, and forgetting the window
    // when it goes.
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // One tick of the main window's timer: the view's idle, and about once a second the
    // player panel's position.
    void onTimer();

    // Presets: ".zuna" files holding exactly the engine's state chunk. Each is true only
    // when the whole file was written, or read and accepted by the engine; a failed save
    // leaves the file that was there unchanged and tells the user with a message box (a
    // cancelled dialog is no failure). A failed load changes nothing and is not reported.
    // The dialogs are "Save zuna file" and "Load zuna file".
    bool saveZunaFile();
    bool loadZunaFile();
    // The user's "default.zuna" in the program's application-data folder.
    bool saveDefault();
    // The preset named as the program's first argument (an existing file ending in
    // ".zuna"), else the user's default, else the data folder's.
    bool loadDefault();

    // The window shown, or null before showUI and once the window has gone.
    KVX::MainWindow* getMainWindow() const { return _mainWindow; }

    // Preset files larger than this are not read.
    static constexpr size_t kMaxPresetSize = 16u << 20;

    // The size of the data path buffer handed to the engine, its terminator included.
    static constexpr size_t kDataPathSize = 2048;

private:
    int32_t callEngine(int32_t opcode, intptr_t a1 = 0, intptr_t a2 = 0, intptr_t a4 = 0,
                       intptr_t a5 = 0);
    void setFormat();
    // Copies text into the data path, cut at a character boundary when it is too long.
    void setDataPath(const std::string& text);
    // Takes the module's procedure and timer off the main window.
    void detachMainWindow();
    void onCommand(int command);
    AudioFileRecorderGUI* recorderPanel() const;
    PlayerPanel* playerPanel() const;
    bool saveChunkFile(const std::wstring& path);
    // The message box of a save that wrote nothing (over the main window when there).
    void reportFailedSave(const std::wstring& path) const;
    bool loadChunkFile(const std::wstring& path);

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
    KVX::MainWindow* _mainWindow;
    uint8_t _timerTicks;
};

}  // namespace korvex
