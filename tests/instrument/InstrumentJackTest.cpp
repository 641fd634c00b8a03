// The Zuna instrument on a real PortAudio stream: the JACK dummy server chosen and started
// through engineOpcode, the instrument added while playing (as the program starts), MIDI
// events put into the graph, and the stream's output recorded by a JACK client.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include <pa_jack.h>
#include <unistd.h>

#include "InstrumentTestSupport.h"
#include "JackCapture.h"
#include "SignalAnalysis.h"

using namespace korvex;
using namespace korvex::instrumenttest;

namespace {

constexpr int kRate = 48000;

void waitMs(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// The JACK server's own device ("system"; other clients with audio ports are listed as
// devices too); -1 when it is not listed.
int32_t jackDevice()
{
    int32_t count = 0;
    EXPECT_EQ(op(KE_ENGINE_AUDIODEVICE_LIST, 0, arg(&count)), KE_RESULT_DONE);
    std::vector<AudioDeviceRecord> records(static_cast<size_t>(std::max(count, 0)));
    int32_t written = 0;
    if (count > 0) {
        EXPECT_EQ(op(KE_ENGINE_AUDIODEVICE_LIST, arg(records.data()), arg(&written), count), KE_RESULT_DONE);
    }
    for (int32_t i = 0; i < written; ++i)
        if (records[static_cast<size_t>(i)].hostApi == KE_HOSTAPI_JACK &&
            std::string(records[static_cast<size_t>(i)].name) == "system")
            return records[static_cast<size_t>(i)].id;
    return -1;
}

TEST(ZunaInstrumentOnJack, PlaysTheNoteInRealTimeAndFollowsTheBreath)
{
    // The engine's stream joins the server under a name of this process's own: jackd refuses
    // one name joining two servers at the same moment (other trees' tests run beside).
    const std::string stream = "kxinstr-" + std::to_string(getpid());
    PaJack_SetClientName(stream.c_str());
    ASSERT_EQ(op(KE_ENGINE_INITIALIZE), KE_RESULT_DONE);
    const int32_t device = jackDevice();
    ASSERT_GE(device, 0) << "the JACK dummy server is listed";
    ASSERT_EQ(op(KE_ENGINE_AUDIODEVICE_SET, 0, 0, device), KE_RESULT_DONE);
    ASSERT_EQ(op(KE_ENGINE_AUDIODEVICE_SETTINGS, 0, 0, kRate, 256), KE_RESULT_DONE);
    ASSERT_EQ(op(KE_ENGINE_AUDIO_START), KE_RESULT_DONE);
    ASSERT_EQ(op(KE_ENGINE_INSTRUMENT_ADD), KE_RESULT_UNHANDLED);
    ScriptedInput* input = addScriptedInput();

    JackCapture capture(static_cast<size_t>(kRate) * 20);
    ASSERT_TRUE(capture.open(stream)) << capture.error();
    const size_t steady = kRate / 5;  // 200 ms

    // A breath-controlled note: both channels sound at its pitch.
    input->put({breath(0, 100), noteOn(0, 69, 100)});
    waitMs(500);
    ASSERT_GE(capture.frames(), steady);
    for (int channel = 0; channel < 2; ++channel) {
        const std::vector<float> out = capture.last(channel, steady);
        EXPECT_GT(zunatest::rms(out, 0, out.size()), 0.02) << "channel " << channel;
        EXPECT_NEAR(zunatest::fundamental(out, 0, out.size(), kRate), 440.0, 440.0 * 0.003) << "channel " << channel;
    }

    // No breath: silence, the note still held.
    input->put(breath(0, 0));
    waitMs(300);
    EXPECT_LT(zunatest::peak(capture.last(0, kRate / 10), 0, kRate / 10), 1e-6);
    EXPECT_LT(zunatest::peak(capture.last(1, kRate / 10), 0, kRate / 10), 1e-6);

    // Full breath: the level of the loudest note velocity on a channel without breath.
    input->put(breath(0, 127));
    waitMs(400);
    const std::vector<float> full = capture.last(0, steady);
    const double byBreath = zunatest::rms(full, 0, full.size());
    EXPECT_NEAR(zunatest::fundamental(full, 0, full.size(), kRate), 440.0, 440.0 * 0.003);
    input->put({noteOff(0, 69), noteOn(1, 69, 127)});
    waitMs(500);
    const std::vector<float> loudest = capture.last(0, steady);
    const double byVelocity = zunatest::rms(loudest, 0, loudest.size());
    EXPECT_GT(byBreath, 0.02);
    EXPECT_NEAR(byBreath / byVelocity, 1.0, 0.03);

    capture.close();
    EXPECT_EQ(op(KE_ENGINE_AUDIO_STOP), KE_RESULT_DONE);
    EXPECT_EQ(op(KE_ENGINE_SHUTDOWN), KE_RESULT_DONE);
}

}  // namespace
