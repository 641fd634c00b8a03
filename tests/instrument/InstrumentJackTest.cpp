// The Zuna instrument on a real PortAudio stream, set up through engineOpcode alone as the
// program does at start: the JACK dummy server chosen, its settings and a live MIDI input
// enabled, audio started, the instrument added while playing. A JACK MIDI client of the
// test's own (kx-jack-midi-peer) plays the controller's messages into that input, and a
// JACK audio client records the stream's output.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>

#include <pa_jack.h>
#include <unistd.h>

#include "InstrumentTestSupport.h"
#include "JackCapture.h"
#include "PeerProcess.h"
#include "SignalAnalysis.h"

using namespace korvex;
using namespace korvex::instrumenttest;

namespace {

constexpr int kRate = 48000;

void waitMs(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// The id of the MIDI input device of that name; -1 when it is not listed.
int32_t midiInput(const std::string& name)
{
    int32_t count = 0;
    EXPECT_EQ(op(KE_ENGINE_MIDIDEVICE_LIST, 0, arg(&count), 0, 0), KE_RESULT_DONE);
    std::vector<MIDIDeviceRecord> records(static_cast<size_t>(std::max(count, 0)));
    int32_t written = 0;
    if (count > 0) {
        EXPECT_EQ(op(KE_ENGINE_MIDIDEVICE_LIST, arg(records.data()), arg(&written), count, 0), KE_RESULT_DONE);
    }
    for (int32_t i = 0; i < written; ++i)
        if (name == records[static_cast<size_t>(i)].name)
            return records[static_cast<size_t>(i)].id;
    return -1;
}

// One controller message from the peer's output port "o".
void send(PeerProcess& peer, int status, int data1, int data2)
{
    char command[32];
    std::snprintf(command, sizeof(command), "send o %02x %02x %02x", status, data1, data2);
    ASSERT_TRUE(peer.command(command)) << command;
}

TEST(ZunaInstrumentOnJack, PlaysLiveMIDIInRealTimeAndFollowsTheBreath)
{
    // The peer runs before the engine's first initialisation, whose MIDI port list it joins.
    const std::string pid = std::to_string(getpid());
    PeerProcess peer({"kxinstr-midi-" + pid, "--out", "o"});
    ASSERT_TRUE(peer.ready());

    // The engine's stream joins the server under a name of this process's own: jackd refuses
    // one name joining two servers at the same moment (other trees' tests run beside).
    const std::string stream = "kxinstr-" + pid;
    PaJack_SetClientName(stream.c_str());
    ASSERT_EQ(op(KE_ENGINE_INITIALIZE), KE_RESULT_DONE);
    const int32_t device = jackSystemDevice();
    ASSERT_GE(device, 0) << "the JACK dummy server is listed";
    ASSERT_EQ(op(KE_ENGINE_AUDIODEVICE_SET, 0, 0, device), KE_RESULT_DONE);
    ASSERT_EQ(op(KE_ENGINE_AUDIODEVICE_SETTINGS, 0, 0, kRate, 256), KE_RESULT_DONE);
    const int32_t input = midiInput(peer.clientName() + ":o(in)");
    ASSERT_GE(input, 0) << "the peer's port is listed as a MIDI input";
    ASSERT_EQ(op(KE_ENGINE_MIDIDEVICE_ENABLE, 0, 0, input, 1), KE_RESULT_DONE);
    ASSERT_EQ(op(KE_ENGINE_AUDIO_START), KE_RESULT_DONE);
    ASSERT_EQ(op(KE_ENGINE_INSTRUMENT_ADD), KE_RESULT_UNHANDLED);

    JackCapture capture(static_cast<size_t>(kRate) * 20);
    ASSERT_TRUE(capture.open(stream)) << capture.error();
    const size_t steady = kRate / 5;  // 200 ms

    // A breath-controlled note: both channels sound at its pitch.
    send(peer, 0xB0, 2, 100);
    send(peer, 0x90, 69, 100);
    waitMs(500);
    ASSERT_GE(capture.frames(), steady);
    for (int channel = 0; channel < 2; ++channel) {
        const std::vector<float> out = capture.last(channel, steady);
        EXPECT_GT(zunatest::rms(out, 0, out.size()), 0.02) << "channel " << channel;
        EXPECT_NEAR(zunatest::fundamental(out, 0, out.size(), kRate), 440.0, 440.0 * 0.003) << "channel " << channel;
    }

    // A note of another pitch takes over.
    send(peer, 0x80, 69, 0);
    send(peer, 0x90, 76, 100);
    waitMs(400);
    const double e5 = 440.0 * std::pow(2.0, 7.0 / 12.0);
    EXPECT_NEAR(zunatest::fundamental(capture.last(0, steady), 0, steady, kRate), e5, e5 * 0.003);

    // No breath: silence, the note still held.
    send(peer, 0xB0, 2, 0);
    waitMs(300);
    EXPECT_LT(zunatest::peak(capture.last(0, kRate / 10), 0, kRate / 10), 1e-6);
    EXPECT_LT(zunatest::peak(capture.last(1, kRate / 10), 0, kRate / 10), 1e-6);

    // Full breath: the level of the loudest note velocity on a channel without breath.
    send(peer, 0xB0, 2, 127);
    waitMs(400);
    const std::vector<float> full = capture.last(0, steady);
    const double byBreath = zunatest::rms(full, 0, full.size());
    EXPECT_NEAR(zunatest::fundamental(full, 0, full.size(), kRate), e5, e5 * 0.003);
    send(peer, 0x80, 76, 0);
    send(peer, 0x91, 76, 127);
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
