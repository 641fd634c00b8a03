// The engine on a real PortAudio stream: the JACK dummy server (48000 Hz, 256 frames)
// listed, chosen, set up, played in real time and stopped through engineOpcode.
#include <algorithm>
#include <cmath>

#include "AudioTestSupport.h"
#include "JackOutputProbe.h"
#include "engine/DSPInfo.h"
#include "engine/devices/DeviceManager.h"
#include "engine/devices/Factory.h"

using namespace korvex;
using namespace korvex::audiotest;

namespace {

class JackDevice : public EngineSession {
protected:
    // The JACK server's device: its id, after checking that it is listed once.
    int32_t jackDevice()
    {
        int32_t id = -1;
        int found = 0;
        for (const AudioDeviceRecord& record : listDevices()) {
            if (record.hostApi == KE_HOSTAPI_JACK) {
                id = record.id;
                ++found;
            }
        }
        EXPECT_EQ(found, 1) << "the JACK server is listed once";
        return id;
    }

    // Chooses the JACK device at 48000 Hz and 256 frames.
    void chooseJackDevice()
    {
        const int32_t id = jackDevice();
        ASSERT_GE(id, 0);
        ASSERT_EQ(op(KE_ENGINE_AUDIODEVICE_SET, 0, 0, id), KE_RESULT_DONE);
        ASSERT_EQ(op(KE_ENGINE_AUDIODEVICE_SETTINGS, 0, 0, 48000, 256), KE_RESULT_DONE);
    }

    bool playing()
    {
        uint8_t value = 0xee;
        EXPECT_EQ(op(KE_ENGINE_AUDIO_ISPLAYING, arg(&value)), KE_RESULT_DONE);
        return value == 1;
    }
};

TEST_F(JackDevice, ListsTheServerAsAJackDeviceAndFollowsTheListProtocol)
{
    const std::vector<AudioDeviceRecord> records = listDevices();
    auto jack = std::find_if(records.begin(), records.end(),
                             [](const AudioDeviceRecord& r) { return r.hostApi == KE_HOSTAPI_JACK; });
    ASSERT_NE(jack, records.end());
    EXPECT_STREQ(jack->name, "system");
    EXPECT_EQ(jack->isAsio, 0);
    EXPECT_EQ(jack->defaultSampleRate, 48000);
    EXPECT_EQ(jack->maxOutputChannels, 2);

    // Count call without a place for the count.
    EXPECT_EQ(op(KE_ENGINE_AUDIODEVICE_LIST), KE_RESULT_FAILED);
    // Capacity 0: nothing written, count 0.
    AudioDeviceRecord untouched;
    std::memset(&untouched, 0x5a, sizeof(untouched));
    AudioDeviceRecord record = untouched;
    int32_t written = -1;
    EXPECT_EQ(op(KE_ENGINE_AUDIODEVICE_LIST, arg(&record), arg(&written), 0), KE_RESULT_DONE);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(std::memcmp(&record, &untouched, sizeof(record)), 0);
    // Fill call without a place for the count: the records are written, the answer is 1;
    // the bytes the engine does not own keep what the caller put there.
    std::vector<AudioDeviceRecord> filled(records.size(), untouched);
    EXPECT_EQ(op(KE_ENGINE_AUDIODEVICE_LIST, arg(filled.data()), 0, static_cast<intptr_t>(filled.size())),
              KE_RESULT_FAILED);
    EXPECT_EQ(filled[static_cast<size_t>(jack - records.begin())].id, jack->id);
    EXPECT_EQ(filled[0].reserved[0], 0x5a);

    // The factory names the duplex device after its kind.
    DeviceDescriptor descriptor;
    ASSERT_TRUE(Factory::getInstance()->getDescriptor("AudioDuplex_0", descriptor));
    EXPECT_EQ(descriptor.label, "system");
}

TEST_F(JackDevice, ChoosesTheDeviceAndListsTheRatesAndSizesItAccepts)
{
    const int32_t id = jackDevice();
    ASSERT_GE(id, 0);
    EXPECT_EQ(op(KE_ENGINE_AUDIODEVICE_SAMPLERATE_LIST, 0, 0), KE_RESULT_FAILED) << "no device yet";
    ASSERT_EQ(op(KE_ENGINE_AUDIODEVICE_SET, 0, 0, id), KE_RESULT_DONE);
    int32_t current = -7;
    EXPECT_EQ(op(KE_ENGINE_AUDIODEVICE_GET, arg(&current)), KE_RESULT_DONE);
    EXPECT_EQ(current, id);

    // A JACK server runs at one rate.
    EXPECT_EQ(listValues(KE_ENGINE_AUDIODEVICE_SAMPLERATE_LIST), std::vector<int32_t>{48000});
    const std::vector<int32_t> sizes = listValues(KE_ENGINE_AUDIODEVICE_BUFFERSIZE_LIST);
    ASSERT_FALSE(sizes.empty());
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), 256), sizes.end());
    for (int32_t size : sizes)
        EXPECT_TRUE(size >= 2 && (size & (size - 1)) == 0) << size << " is a power of two";
    EXPECT_TRUE(std::is_sorted(sizes.begin(), sizes.end()));

    ASSERT_EQ(op(KE_ENGINE_AUDIODEVICE_SETTINGS, 0, 0, 48000, 256), KE_RESULT_DONE);
    int32_t rate = 0;
    int32_t size = 0;
    EXPECT_EQ(op(KE_ENGINE_AUDIODEVICE_SETTINGS_GET, arg(&rate), arg(&size)), KE_RESULT_DONE);
    EXPECT_EQ(rate, 48000);
    EXPECT_EQ(size, 256);

    // A rate the device does not take becomes its first one.
    ASSERT_EQ(op(KE_ENGINE_AUDIODEVICE_SETTINGS, 0, 0, 44100, 512), KE_RESULT_DONE);
    EXPECT_EQ(countMessage(engineLogMessages(),
                           "KE_ENGINE_AUDIODEVICE_SETTINGS, current device does NOT support 44100Hz, "
                           "reverting to 48000"),
              1);
    EXPECT_EQ(op(KE_ENGINE_AUDIODEVICE_SETTINGS_GET, arg(&rate), arg(&size)), KE_RESULT_DONE);
    EXPECT_EQ(rate, 48000);
    EXPECT_EQ(size, 512);

    // An id no factory lists leaves the graph without a device.
    EXPECT_EQ(op(KE_ENGINE_AUDIODEVICE_SET, 0, 0, 9999), KE_RESULT_FAILED);
    EXPECT_EQ(op(KE_ENGINE_AUDIODEVICE_GET, arg(&current)), KE_RESULT_DONE);
    EXPECT_EQ(current, -1);
    // The device's binding was given back: it can be chosen again.
    EXPECT_EQ(op(KE_ENGINE_AUDIODEVICE_SET, 0, 0, id), KE_RESULT_DONE);
    EXPECT_EQ(op(KE_ENGINE_AUDIODEVICE_SET, 0, 0, -1), KE_RESULT_DONE);
    EXPECT_EQ(op(KE_ENGINE_AUDIODEVICE_GET, arg(&current)), KE_RESULT_DONE);
    EXPECT_EQ(current, -1);
}

// True once the counter holds at least the given number of blocks (within a second).
bool waitForBlocks(const BlockCounter& counter, uint64_t blocks)
{
    for (int i = 0; i < 100 && counter.blocks() < blocks; ++i)
        waitMs(10);
    return counter.blocks() >= blocks;
}

TEST_F(JackDevice, PlaysInRealTimeAndStops)
{
    chooseJackDevice();
    BlockCounter counter(256);
    engineInstance()->addClockPreListener(&counter);

    EXPECT_FALSE(playing());
    float latency = -1.0f;
    EXPECT_EQ(op(KE_ENGINE_AUDIODEVICE_LATENCY_GET, arg(&latency)), KE_RESULT_FAILED) << "not playing";

    ASSERT_EQ(op(KE_ENGINE_AUDIO_START), KE_RESULT_DONE);
    EXPECT_TRUE(playing());
    // Start answers once the first callback has come; that callback may still be
    // processing its block.
    EXPECT_TRUE(waitForBlocks(counter, 1)) << "a block follows the start";

    // Over one second of wall time the graph runs 48000 / 256 = 187.5 blocks.
    const uint64_t before = counter.blocks();
    const auto start = std::chrono::steady_clock::now();
    waitMs(1000);
    const uint64_t after = counter.blocks();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double perSecond = static_cast<double>(after - before) / seconds;
    EXPECT_GT(perSecond, 187.5 * 0.75);
    EXPECT_LT(perSecond, 187.5 * 1.25);
    EXPECT_EQ(counter.badSteps(), 0u) << "each block starts 256 frames after the previous one";

    EXPECT_EQ(op(KE_ENGINE_AUDIODEVICE_LATENCY_GET, arg(&latency)), KE_RESULT_DONE);
    EXPECT_GT(latency, 0.0f);
    EXPECT_LT(latency, 1000.0f);

    // Refused while playing.
    EXPECT_EQ(op(KE_ENGINE_AUDIO_START), KE_RESULT_AUDIO_REFUSED);
    EXPECT_EQ(op(KE_ENGINE_AUDIODEVICE_SET, 0, 0, -1), KE_RESULT_FAILED);
    EXPECT_EQ(op(KE_ENGINE_AUDIODEVICE_SETTINGS, 0, 0, 48000, 512), KE_RESULT_FAILED);
    EXPECT_EQ(op(KE_ENGINE_AUDIODEVICE_OUTPUTSTEREOPAIR_SET, 0, 0, 0), KE_RESULT_UNHANDLED);
    EXPECT_EQ(op(KE_ENGINE_OFFLINE_SET, 0, 0, 1), KE_RESULT_FAILED);
    // The device manager itself refuses a second play.
    EXPECT_FALSE(DeviceManager::getInstance()->playStopRequest(engineInstance(), true));
    EXPECT_EQ(countMessage(engineLogMessages(), "no play when playing"), 1);

    ASSERT_EQ(op(KE_ENGINE_AUDIO_STOP), KE_RESULT_DONE);
    EXPECT_FALSE(playing());
    const uint64_t stopped = counter.blocks();
    waitMs(100);
    EXPECT_EQ(counter.blocks(), stopped) << "no block after the stream is closed";
    EXPECT_EQ(op(KE_ENGINE_AUDIO_STOP), KE_RESULT_AUDIO_REFUSED);
    EXPECT_EQ(op(KE_ENGINE_AUDIODEVICE_LATENCY_GET, arg(&latency)), KE_RESULT_FAILED);
    EXPECT_EQ(DeviceManager::getInstance()->getCpuLoad(engineInstance()), 0.0f);

    // A second start opens a new stream and waits for its own first callback.
    ASSERT_EQ(op(KE_ENGINE_AUDIO_START), KE_RESULT_DONE);
    EXPECT_TRUE(waitForBlocks(counter, stopped + 1)) << "the new stream's blocks come";
    ASSERT_EQ(op(KE_ENGINE_AUDIO_STOP), KE_RESULT_DONE);

    const std::vector<std::string> messages = engineLogMessages();
    EXPECT_EQ(countMessage(messages, "system in its first callback"), 2);
    EXPECT_EQ(countMessage(messages, "system, has started Playing"), 2);
    EXPECT_EQ(countMessage(messages, "system has Stopped!"), 2);
    EXPECT_EQ(countMessage(messages, "playReq TIMEOUT!!"), 0);
    engineInstance()->removeClockPreListener(&counter);
}

TEST_F(JackDevice, StereoPairGainAndStatisticsOfThePlayedOutput)
{
    int32_t pair = -1;
    EXPECT_EQ(op(KE_ENGINE_AUDIODEVICE_OUTPUTSTEREOPAIR_SET, 0, 0, 0), KE_RESULT_UNHANDLED) << "no device";
    EXPECT_EQ(op(KE_ENGINE_AUDIODEVICE_OUTPUTSTEREOPAIR_GET, arg(&pair)), KE_RESULT_FAILED) << "no device";
    chooseJackDevice();
    // Two outputs: only pair 0 exists.
    EXPECT_EQ(op(KE_ENGINE_AUDIODEVICE_OUTPUTSTEREOPAIR_SET, 0, 0, 1), KE_RESULT_FAILED);
    EXPECT_EQ(op(KE_ENGINE_AUDIODEVICE_OUTPUTSTEREOPAIR_SET, 0, 0, -1), KE_RESULT_FAILED);
    EXPECT_EQ(op(KE_ENGINE_AUDIODEVICE_OUTPUTSTEREOPAIR_SET, 0, 0, 0), KE_RESULT_DONE);
    EXPECT_EQ(op(KE_ENGINE_AUDIODEVICE_OUTPUTSTEREOPAIR_GET, arg(&pair)), KE_RESULT_DONE);
    EXPECT_EQ(pair, 0);

    EXPECT_EQ(op(KE_ENGINE_MASTER_GAIN_SET, 0, 0, 0, 0, 0, 0.5f), KE_RESULT_DONE);
    float gain = 0.0f;
    EXPECT_EQ(op(KE_ENGINE_MASTER_GAIN_GET, arg(&gain)), KE_RESULT_DONE);
    EXPECT_FLOAT_EQ(gain, 0.5f);
    EXPECT_EQ(op(KE_ENGINE_MASTER_GAIN_GET), KE_RESULT_FAILED);

    auto* instrument = new ConstantInstrument(0.5f, -0.25f);
    instrument->initialize(engineInstance(), engineInstance()->getDSPInfo());
    ASSERT_TRUE(GraphManager::getInstance()->addInstrument(0, instrument));
    ASSERT_EQ(op(KE_ENGINE_AUDIO_START), KE_RESULT_DONE);

    // The server's playback ports receive the graph's output: left and right at half gain.
    JackOutputProbe probe;
    ASSERT_TRUE(probe.open());
    EXPECT_EQ(probe.streamOutputPorts(), 2);
    ASSERT_TRUE(probe.fed(0) && probe.fed(1));
    waitMs(300);
    EXPECT_GT(probe.cycles(), 10u);
    EXPECT_NEAR(probe.level(0), 0.25f, 1e-4);
    EXPECT_NEAR(probe.level(1), -0.125f, 1e-4);

    AudioStatRecord stat;
    std::memset(&stat, 0x5a, sizeof(stat));
    EXPECT_EQ(op(KE_ENGINE_AUDIOSTAT_GET, arg(&stat), 0, 0), KE_RESULT_UNHANDLED) << "filled";
    EXPECT_EQ(stat.clipped, 0);
    EXPECT_NEAR(stat.lastPeak, 0.25f, 1e-4);
    EXPECT_NEAR(stat.heldPeak, 0.25f, 1e-4);
    EXPECT_EQ(stat.reserved[0], 0x5a);
    EXPECT_EQ(op(KE_ENGINE_AUDIOSTAT_GET, arg(&stat), 0, 1), KE_RESULT_UNHANDLED);
    EXPECT_NEAR(stat.lastPeak, -0.125f, 1e-4);
    EXPECT_EQ(op(KE_ENGINE_AUDIOSTAT_GET, arg(&stat), 0, 2), KE_RESULT_FAILED);
    EXPECT_EQ(countMessage(engineLogMessages(), "GraphManager::getAudioStatForChannel bad channel number : 2"), 1);
    EXPECT_EQ(op(KE_ENGINE_AUDIOSTAT_GET, 0, 0, 0), KE_RESULT_FAILED);

    probe.close();
    EXPECT_EQ(op(KE_ENGINE_AUDIO_STOP), KE_RESULT_DONE);
}

TEST_F(JackDevice, BindsOneDeviceToTheInstanceAtATime)
{
    const int32_t id = jackDevice();
    ASSERT_GE(id, 0);
    ASSERT_EQ(op(KE_ENGINE_AUDIODEVICE_SET, 0, 0, id), KE_RESULT_DONE);
    DeviceManager* devices = DeviceManager::getInstance();
    EXPECT_FALSE(devices->claimAudioDevice(engineInstance(), id)) << "bound already";
    EXPECT_FALSE(devices->getDeviceInfo(id)->available) << "in use";
    ASSERT_EQ(op(KE_ENGINE_AUDIODEVICE_SET, 0, 0, -1), KE_RESULT_DONE);
    EXPECT_TRUE(devices->getDeviceInfo(id)->available) << "given back by the deleted device";
    EXPECT_EQ(devices->getDeviceInfo(id)->device, nullptr);
    EXPECT_TRUE(devices->claimAudioDevice(engineInstance(), id));
    // Bound but not made: the factory refuses a second binding.
    EXPECT_EQ(op(KE_ENGINE_AUDIODEVICE_SET, 0, 0, id), KE_RESULT_FAILED);
    devices->releaseAudioDevice(engineInstance(), id);
    EXPECT_EQ(op(KE_ENGINE_AUDIODEVICE_SET, 0, 0, id), KE_RESULT_DONE);
}

}  // namespace
