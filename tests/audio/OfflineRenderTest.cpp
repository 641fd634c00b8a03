// Offline rendering: with the offline switch on, audio start runs the render thread in
// place of a device, block after block without pacing; stop and the switch end it.
#include <dirent.h>

#include "AudioTestSupport.h"
#include "engine/DSPInfo.h"
#include "engine/devices/DeviceManager.h"

using namespace korvex;
using namespace korvex::audiotest;

namespace {

// The threads of this process.
int threadCount()
{
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks))
            count += entry->d_name[0] != '.' ? 1 : 0;
        closedir(tasks);
    }
    return count;
}

// Waits up to a second for the thread count to reach `expected`.
bool threadCountBecomes(int expected)
{
    for (int i = 0; i < 200 && threadCount() != expected; ++i)
        waitMs(5);
    return threadCount() == expected;
}

// An instrument whose every block takes 20 ms and that tells whether a block is running.
class SlowInstrument : public Module {
public:
    void processMidi(std::vector<MIDIEvent>*, float**, float**, uint32_t, int32_t) override
    {
        inside = true;
        waitMs(20);
        inside = false;
    }
    std::atomic<bool> inside{false};
};

class OfflineRender : public EngineSession {
protected:
    void TearDown() override
    {
        engineInstance()->removeClockPreListener(&_counter256);
        engineInstance()->removeClockPreListener(&_counter512);
        EngineSession::TearDown();
    }

    BlockCounter _counter256{256};
    BlockCounter _counter512{512};
};

TEST_F(OfflineRender, RendersBackToBackFarFasterThanRealTime)
{
    ASSERT_EQ(op(KE_ENGINE_AUDIODEVICE_SETTINGS, 0, 0, 48000, 256), KE_RESULT_DONE);
    EXPECT_EQ(op(KE_ENGINE_AUDIO_START), KE_RESULT_AUDIO_REFUSED) << "no device, offline off";
    ASSERT_EQ(op(KE_ENGINE_OFFLINE_SET, 0, 0, 1), KE_RESULT_DONE);
    EXPECT_TRUE(engineInstance()->getDSPInfo()->offline.load());
    engineInstance()->addClockPreListener(&_counter256);

    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(op(KE_ENGINE_AUDIO_START), KE_RESULT_DONE) << "offline needs no device";
    uint8_t playing = 0;
    EXPECT_EQ(op(KE_ENGINE_AUDIO_ISPLAYING, arg(&playing)), KE_RESULT_DONE);
    EXPECT_EQ(playing, 1);
    waitMs(200);
    ASSERT_EQ(op(KE_ENGINE_AUDIO_STOP), KE_RESULT_DONE);
    // Stop returns once the thread has left its last block: that block's post step is done
    // (the position is past it) and no block follows.
    const uint64_t position = DeviceManager::getInstance()->getSamplePosition(engineInstance());
    const uint64_t blocks = _counter256.blocks();
    EXPECT_EQ(position, _counter256.lastPosition() + 256);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    waitMs(50);
    EXPECT_EQ(_counter256.blocks(), blocks);

    // In real time the same wall time would hold 187.5 blocks a second.
    const double realTimeBlocks = seconds * 48000.0 / 256.0;
    EXPECT_GT(static_cast<double>(blocks), 10.0 * realTimeBlocks)
        << blocks << " blocks in " << seconds << " s";
    EXPECT_EQ(_counter256.badSteps(), 0u) << "each block starts 256 frames after the previous one";
    EXPECT_EQ(DeviceManager::getInstance()->getCpuLoad(engineInstance()), 0.0f) << "no load offline";
    EXPECT_EQ(op(KE_ENGINE_AUDIO_STOP), KE_RESULT_AUDIO_REFUSED);

    // Switched off, start needs a device again.
    ASSERT_EQ(op(KE_ENGINE_OFFLINE_SET, 0, 0, 0), KE_RESULT_DONE);
    EXPECT_EQ(op(KE_ENGINE_AUDIO_START), KE_RESULT_AUDIO_REFUSED);
}

TEST_F(OfflineRender, NewSettingsKeepTheOfflineSwitchAndSizeTheNextRender)
{
    ASSERT_EQ(op(KE_ENGINE_AUDIODEVICE_SETTINGS, 0, 0, 48000, 256), KE_RESULT_DONE);
    ASSERT_EQ(op(KE_ENGINE_OFFLINE_SET, 0, 0, 1), KE_RESULT_DONE);
    engineInstance()->addClockPreListener(&_counter256);
    ASSERT_EQ(op(KE_ENGINE_AUDIO_START), KE_RESULT_DONE);
    ASSERT_EQ(op(KE_ENGINE_AUDIO_STOP), KE_RESULT_DONE);
    engineInstance()->removeClockPreListener(&_counter256);
    EXPECT_GT(_counter256.blocks(), 0u);

    // New settings while offline: still offline, so start renders without a device, in
    // blocks of the new size.
    ASSERT_EQ(op(KE_ENGINE_AUDIODEVICE_SETTINGS, 0, 0, 48000, 512), KE_RESULT_DONE);
    EXPECT_TRUE(engineInstance()->getDSPInfo()->offline.load());
    engineInstance()->addClockPreListener(&_counter512);
    ASSERT_EQ(op(KE_ENGINE_AUDIO_START), KE_RESULT_DONE);
    ASSERT_EQ(op(KE_ENGINE_AUDIO_STOP), KE_RESULT_DONE);
    EXPECT_GT(_counter512.blocks(), 1u);
    EXPECT_EQ(_counter512.badSteps(), 0u) << "each block advances the position by 512";
}

TEST_F(OfflineRender, StopWaitsForTheBlockInProgress)
{
    auto* instrument = new SlowInstrument();
    instrument->initialize(engineInstance(), engineInstance()->getDSPInfo());
    ASSERT_TRUE(GraphManager::getInstance()->addInstrument(0, instrument));
    ASSERT_EQ(op(KE_ENGINE_OFFLINE_SET, 0, 0, 1), KE_RESULT_DONE);
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(op(KE_ENGINE_AUDIO_START), KE_RESULT_DONE);
        ASSERT_EQ(op(KE_ENGINE_AUDIO_STOP), KE_RESULT_DONE);
        EXPECT_FALSE(instrument->inside.load()) << "round " << round << ": a block still runs";
    }
}

TEST_F(OfflineRender, TheSwitchAndTheContextsRemovalEndTheThread)
{
    const int threads = threadCount();
    ASSERT_EQ(op(KE_ENGINE_OFFLINE_SET, 0, 0, 1), KE_RESULT_DONE);
    EXPECT_TRUE(threadCountBecomes(threads + 1)) << "the render thread idles";
    ASSERT_EQ(op(KE_ENGINE_OFFLINE_SET, 0, 0, 0), KE_RESULT_DONE);
    EXPECT_TRUE(threadCountBecomes(threads)) << "switching off ends it";

    // Removing the context while it renders stops the thread before it returns and ends it.
    ASSERT_EQ(op(KE_ENGINE_OFFLINE_SET, 0, 0, 1), KE_RESULT_DONE);
    engineInstance()->addClockPreListener(&_counter256);
    ASSERT_EQ(op(KE_ENGINE_AUDIO_START), KE_RESULT_DONE);
    DeviceManager::getInstance()->removeContext(engineInstance());
    const uint64_t blocks = _counter256.blocks();
    EXPECT_GT(blocks, 0u);
    waitMs(50);
    EXPECT_EQ(_counter256.blocks(), blocks);
    EXPECT_TRUE(threadCountBecomes(threads));
    // The engine goes on with a fresh record for its instance.
    DeviceManager::getInstance()->addContext(engineInstance());
    engineInstance()->setOffline(false);
}

TEST_F(OfflineRender, ShutdownWhileRenderingStopsAndEndsTheThread)
{
    const int threads = threadCount();
    ASSERT_EQ(op(KE_ENGINE_OFFLINE_SET, 0, 0, 1), KE_RESULT_DONE);
    ASSERT_EQ(op(KE_ENGINE_AUDIO_START), KE_RESULT_DONE);
    ASSERT_EQ(op(KE_ENGINE_SHUTDOWN), KE_RESULT_DONE);
    // Both the render thread and the engine's disk streamer have ended.
    EXPECT_TRUE(threadCountBecomes(threads - 1)) << threadCount() << " threads, " << threads << " before";
    ASSERT_EQ(op(KE_ENGINE_INITIALIZE), KE_RESULT_DONE);
}

}  // namespace
