// A MIDI file rendered offline through the engine, as a host sends it: the Zuna instrument
// in slot 0, the offline switch, a 16-bit WAV recording, load, play, audio start, the
// position polled (every millisecond) until the end, then stop and every switch back.
//
// The render thread goes on past the end until the stop arrives, so the recording ends at
// a moment of wall time: a caller that needs a stretch after the file's end asks for it in
// recorded seconds, and the session waits for the recorder rather than for the clock.
//
// OfflineRenderFixture sets the engine up as such a render needs it, for every test of a
// fixture: initialised, 44.1 kHz in blocks of 441 frames, the Zuna instrument added; shut
// down after the test.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <KorvexEngine.h>

#include "EngineOp.h"
#include "engine/graph/GraphManager.h"

namespace korvex::test {

struct OfflineRender {
    int32_t failedOpcode = 0;  // the first opcode that did not answer as expected; 0 when none
    double renderSeconds = 0.0;  // wall time from audio start to the end of the file
    double finalPosition = 0.0;
};

// The engine is initialised, its settings made and the instrument added by the caller.
// recordedSeconds: once the player stands at the end, the recording goes on until it holds
// at least this many whole seconds.
inline OfflineRender renderOffline(const std::string& midiPath, const std::string& wavPath,
                                   uint32_t recordedSeconds = 0, double timeoutSeconds = 120.0)
{
    OfflineRender result;
    auto expect = [&result](int32_t opcode, int32_t answer, int32_t wanted) {
        if (answer != wanted && result.failedOpcode == 0)
            result.failedOpcode = opcode;
        return answer == wanted;
    };
    const auto path = [](const std::string& s) { return reinterpret_cast<intptr_t>(s.c_str()); };
    if (!expect(KE_ENGINE_OFFLINE_SET, op(KE_ENGINE_OFFLINE_SET, 0, 0, 1), KE_RESULT_DONE) ||
        !expect(KE_ENGINE_RECORDING_FILE_SET, op(KE_ENGINE_RECORDING_FILE_SET, path(wavPath), 0, 0, 16, 0),
                KE_RESULT_DONE) ||
        !expect(KE_ENGINE_RECORDING_START, op(KE_ENGINE_RECORDING_START), KE_RESULT_DONE) ||
        !expect(KE_ENGINE_MIDI_LOAD, op(KE_ENGINE_MIDI_LOAD, path(midiPath)), KE_RESULT_DONE) ||
        !expect(KE_ENGINE_MIDI_PLAY, op(KE_ENGINE_MIDI_PLAY), KE_RESULT_DONE))
        return result;
    const auto start = std::chrono::steady_clock::now();
    if (expect(KE_ENGINE_AUDIO_START, op(KE_ENGINE_AUDIO_START), KE_RESULT_DONE)) {
        // The player reports exactly 1.0 once it stands at the end.
        const auto elapsed = [&start] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
        double position = 0.0;
        while (position != 1.0) {
            expect(KE_ENGINE_MIDI_POSITION_GET,
                   op(KE_ENGINE_MIDI_POSITION_GET, reinterpret_cast<intptr_t>(&position)), KE_RESULT_DONE);
            if (elapsed() > timeoutSeconds)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        result.renderSeconds = elapsed();
        result.finalPosition = position;
        uint32_t kilobytes = 0;
        uint32_t seconds = 0;
        while (recordedSeconds > 0 && elapsed() <= timeoutSeconds) {
            korvex::GraphManager::getInstance()->getRecordingPosition(kilobytes, seconds);
            if (seconds >= recordedSeconds)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        expect(KE_ENGINE_MIDI_STOP, op(KE_ENGINE_MIDI_STOP), KE_RESULT_DONE);
        expect(KE_ENGINE_RECORDING_STOP, op(KE_ENGINE_RECORDING_STOP), KE_RESULT_DONE);
        expect(KE_ENGINE_AUDIO_STOP, op(KE_ENGINE_AUDIO_STOP), KE_RESULT_DONE);
    } else {
        op(KE_ENGINE_RECORDING_STOP);
    }
    expect(KE_ENGINE_OFFLINE_SET, op(KE_ENGINE_OFFLINE_SET, 0, 0, 0), KE_RESULT_DONE);
    return result;
}

class OfflineRenderFixture : public ::testing::Test {
public:
    static constexpr int kRate = 44100;
    static constexpr uint32_t kBlock = 441;

protected:
    void SetUp() override
    {
        ASSERT_EQ(op(KE_ENGINE_INITIALIZE), KE_RESULT_DONE);
        ASSERT_EQ(op(KE_ENGINE_AUDIODEVICE_SETTINGS, 0, 0, kRate, kBlock), KE_RESULT_DONE);
        ASSERT_EQ(op(KE_ENGINE_INSTRUMENT_ADD), KE_RESULT_UNHANDLED);
    }
    void TearDown() override { op(KE_ENGINE_SHUTDOWN); }
};

}  // namespace korvex::test
