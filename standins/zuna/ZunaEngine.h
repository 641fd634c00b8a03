// One engine behind a handle of zunaOpcode: the host-facing operations and the
// hand-over between the application thread and the audio thread.
//
// Threads: setFormat, start, stop, saveChunk, loadChunk, setParameter and parameters
// run on the application thread (serialised among themselves by the engine's writer
// lock) and may overlap process, which runs on the audio thread and takes no lock:
// what the application thread changes reaches the audio thread as one whole snapshot
// at the start of the next block. The audio thread publishes what the instrument is
// doing (activity) in atomics that any thread may read. The destructor must not
// overlap any other call.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include <zuna/ZunaAPI.h>

#include "ControlMailbox.h"
#include "ZunaChunk.h"
#include "ZunaSynth.h"

namespace korvex {
namespace Zuna {

// What the instrument is doing, as the last block left it; nothing (breath 0, no note,
// silence) once a stop or start has asked for a reset that no block has made yet.
struct EngineActivity {
    int breath;  // the last breath controller value received (0 .. 127), 0 after a reset
    int note;    // the newest held note (0 .. 127), -1 when none is held
    float peak;  // output peak of both channels, held and falling by 1/e in 0.3 s
};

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
    // Sets one parameter, clamped to its range (whole numbers for a choice); returns
    // the value stored. The next block plays it and the next chunk holds it.
    float setParameter(Preset::Param param, float value);
    ParameterSet parameters();

    // Any thread.
    EngineActivity activity() const;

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
    void publishActivity(const float* left, const float* right, uint32_t frames);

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

    // The reset the application thread asked for last (written under _writerLock).
    std::atomic<uint32_t> _askedResetSerial{0};

    // Written by the audio thread only, read by anyone.
    std::atomic<int32_t> _breath{0};
    std::atomic<int32_t> _note{-1};
    std::atomic<float> _peak{0.0f};
    std::atomic<uint32_t> _shownResetSerial{0};  // the reset the published activity follows
    static_assert(std::atomic<float>::is_always_lock_free, "the audio thread never waits");
};

}  // namespace Zuna
}  // namespace korvex
