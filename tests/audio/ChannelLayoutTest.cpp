// Devices other than the usual stereo pair, on a JACK dummy server of their own: the
// stream opens only the outputs the device has and the chosen stereo pair needs, and the
// graph's left and right land on the pair's two outputs (a one-output device plays the
// left channel and keeps the right one to itself).
#include "AudioTestSupport.h"
#include "JackOutputProbe.h"
#include "engine/devices/Factory.h"

using namespace korvex;
using namespace korvex::audiotest;

namespace {

class ChannelLayout : public EngineSession {
protected:
    void SetUp() override
    {
        EngineSession::SetUp();
        const std::vector<AudioDeviceRecord> records = listDevices();
        ASSERT_EQ(records.size(), 1u);
        ASSERT_EQ(records[0].hostApi, KE_HOSTAPI_JACK);
        _device = records[0];
        ASSERT_EQ(op(KE_ENGINE_AUDIODEVICE_SET, 0, 0, _device.id), KE_RESULT_DONE);
        ASSERT_EQ(op(KE_ENGINE_AUDIODEVICE_SETTINGS, 0, 0, 48000, 256), KE_RESULT_DONE);
        auto* instrument = new ConstantInstrument(0.5f, -0.25f);
        instrument->initialize(engineInstance(), engineInstance()->getDSPInfo());
        ASSERT_TRUE(GraphManager::getInstance()->addInstrument(0, instrument));
    }

    // Plays and checks what each playback port of the server receives.
    void expectOutputs(int streamPorts, const std::vector<float>& levels)
    {
        ASSERT_EQ(op(KE_ENGINE_AUDIO_START), KE_RESULT_DONE);
        JackOutputProbe probe;
        ASSERT_TRUE(probe.open());
        EXPECT_EQ(probe.streamOutputPorts(), streamPorts);
        ASSERT_EQ(probe.playbackPorts(), static_cast<int>(levels.size()));
        waitMs(300);
        EXPECT_GT(probe.cycles(), 10u);
        for (size_t c = 0; c < levels.size(); ++c) {
            EXPECT_EQ(probe.fed(static_cast<int>(c)), static_cast<int>(c) < streamPorts) << c;
            if (probe.fed(static_cast<int>(c))) {
                EXPECT_NEAR(probe.level(static_cast<int>(c)), levels[c], 1e-4) << "output " << c;
            }
        }
        probe.close();
        ASSERT_EQ(op(KE_ENGINE_AUDIO_STOP), KE_RESULT_DONE);
    }

    AudioDeviceRecord _device{};
};

TEST_F(ChannelLayout, OpensWhatTheStereoPairNeeds)
{
    const int outputs = _device.maxOutputChannels;
    if (outputs == 1) {
        // Output only: named so; pair 0 would need two outputs.
        DeviceDescriptor descriptor;
        EXPECT_TRUE(Factory::getInstance()->getDescriptor("AudioOutput_0", descriptor));
        EXPECT_EQ(op(KE_ENGINE_AUDIODEVICE_OUTPUTSTEREOPAIR_SET, 0, 0, 0), KE_RESULT_FAILED);
        expectOutputs(1, {0.5f});
        return;
    }
    ASSERT_EQ(outputs, 4) << "the test's server has one or four outputs";
    // Pair 0 opens two of the four outputs; pair 1 all four, the lower two silent.
    expectOutputs(2, {0.5f, -0.25f, 0.0f, 0.0f});
    EXPECT_EQ(op(KE_ENGINE_AUDIODEVICE_OUTPUTSTEREOPAIR_SET, 0, 0, 2), KE_RESULT_FAILED);
    ASSERT_EQ(op(KE_ENGINE_AUDIODEVICE_OUTPUTSTEREOPAIR_SET, 0, 0, 1), KE_RESULT_DONE);
    expectOutputs(4, {0.0f, 0.0f, 0.5f, -0.25f});
}

}  // namespace
