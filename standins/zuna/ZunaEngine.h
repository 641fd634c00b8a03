// One engine behind a handle of zunaOpcode: the host-facing operations and the
// hand-over between the application thread and the audio thread.
//
// Threads: setFormat, start, stop, saveChunk and loadChunk run on the application
// thread (serialised among themselves by the engine's writer lock) and may overlap
// process, which runs on the audio thread and takes no lock: what the application
// thread changes reaches the audio thread as one whole snapshot at the start of the
// next block. The destructor must not overlap any other call.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include <zuna/ZunaAPI.h>

#include "ControlMailbox.h"
#include "ZunaChunk.h"
#include "ZunaSynth.h"

namespace korvex {
namespace Zuna {

class ZunaEngine {
public:
    explicit ZunaEngine(const KSE_CREATE_RECORD& record);
    ZunaEngine(const ZunaEngine&) = delete;
    ZunaEngine& operator=(const ZunaEngine&) = delete;

    // Application thread. Results are KSE_RESULT_* codes.
    int32_t setFormat(intptr_t sampleRate, intptr_t blockSize);
    int32_t start(bool offline);
    int32_t stop();
    int32_t saveChunk(const void** data, uint32_t* size);
    int32_t loadChunk(const void* data, intptr_t size);

    // Audio thread: renders frames into outputs[0] (left) and outputs[1] (right).
    int32_t process(const KSE_EVENT_BLOCK* events, float* const* outputs, intptr_t frames);

private:
    // What the application thread hands to the audio thread.
    struct Control {
        ParameterSet params;
        int32_t sampleRate;
        uint32_t resetSerial;  // a change asks the audio thread to reset the instrument
        bool offline;
    };

    void publishLocked();

    // Application side, under _writerLock.
    std::mutex _writerLock;
    Control _control;
    uint8_t _savedChunk[Preset::kChunkSize];
    std::string _dataPath;
    bool _compatibility;

    ControlMailbox<Control> _mailbox;

    // Audio side.
    ZunaSynth _synth;
    uint32_t _appliedResetSerial;
    int32_t _appliedSampleRate;
};

}  // namespace Zuna
}  // namespace korvex
