// The engine instance: DSP settings, their refusal, the clock and the idle generators.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <iostream>
#include <numbers>
#include <sstream>
#include <thread>
#include <vector>

#include "LogCapture.h"
#include "engine/Clock.h"
#include "engine/DSPInfo.h"
#include "engine/GUIIdleGenerator.h"
#include "engine/HiResTime.h"
#include "engine/Instance.h"
#include "engine/NonGUIIdleGenerator.h"

using namespace korvex;

namespace {

TEST(DSPSettings, DerivedValuesForEveryAcceptedRate)
{
    struct Case {
        int32_t rate;
        uint32_t fadeLength;
        double ppqEpsilon;
        double nyquist;
    };
    const Case cases[] = {
        {22050, 132, 0.000755858, 11025},   {44100, 264, 0.000377929, 22050},
        {48000, 288, 0.000347222, 24000},   {64000, 384, 0.000260417, 32000},
        {88200, 529, 0.000188964, 44100},   {96000, 576, 0.000173611, 48000},
        {192000, 1152, 0.0000868056, 96000},
    };
    for (const Case& c : cases) {
        DSPInfo dsp(c.rate, 480);
        EXPECT_EQ(dsp.sampleRate, c.rate);
        EXPECT_EQ(dsp.sampleRateInt, c.rate);
        EXPECT_EQ(dsp.fadeLength, c.fadeLength) << c.rate;
        EXPECT_NEAR(dsp.ppqEpsilon, c.ppqEpsilon, 1e-9) << c.rate;
        EXPECT_EQ(dsp.nyquist, c.nyquist);
        EXPECT_DOUBLE_EQ(dsp.inverseBufferSize, 1.0 / 480);
        EXPECT_FALSE(dsp.offline);
        EXPECT_EQ(dsp.fadeTable[0], 0.0);
        EXPECT_LT(dsp.fadeTable[dsp.fadeLength - 1], 1.0);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(dsp.fadeTable) % 16, 0u);
    }
    DSPInfo tenth(48000, 480);
    EXPECT_NEAR(tenth.bufferDuration, 0.01, 1e-15);
    EXPECT_NEAR(tenth.fadeTable[144], std::sin(std::numbers::pi / 4), 1e-15);
}

TEST(DSPSettings, UnsupportedRateBecomes44100WithTheFourLinesInOrder)
{
    LogCapture log;
    DSPInfo dsp(12345, 256);
    EXPECT_EQ(dsp.sampleRate, 44100);
    EXPECT_EQ(dsp.bufferSize, 256u);
    EXPECT_DOUBLE_EQ(dsp.bufferDuration, 256.0 / 44100.0);
    EXPECT_EQ(dsp.fadeLength, 264u);
    EXPECT_EQ(log.messages(),
              (std::vector<std::string>{"DSPInfo ctor", "PpqEpsilon:0.000377929",
                                        "Using SampleRate:44100", "Using BufferSize:256"}));

    std::vector<int32_t> rates{7};
    DSPInfo::listSampleRates(rates);
    EXPECT_EQ(rates, (std::vector<int32_t>{7, 22050, 44100, 48000, 64000, 88200, 96000, 192000}));
}

TEST(DSPSettings, InstanceRefusesBufferSizesWithoutFrames)
{
    Instance instance;
    instance.init();
    DSPInfo* initial = instance.getDSPInfo();
    EXPECT_EQ(initial->sampleRate, 44100);
    EXPECT_EQ(initial->bufferSize, 512u);
    EXPECT_FALSE(initial->offline);

    struct Case {
        int32_t rate;
        int32_t bufferSize;
        bool accepted;
        double expectRate;
        uint32_t expectBuffer;
    };
    const Case cases[] = {
        {48000, 64, true, 48000, 64},
        {12345, 256, true, 44100, 256},
        {96000, 0, false, 44100, 256},
        {96000, -1, false, 44100, 256},
        {96000, INT32_MIN, false, 44100, 256},
        {22050, 1, true, 22050, 1},
    };
    for (const Case& c : cases) {
        instance.setOffline(true);
        DSPInfo* before = instance.getDSPInfo();
        EXPECT_EQ(instance.resetStaticDSP(c.rate, c.bufferSize), c.accepted) << c.bufferSize;
        DSPInfo* after = instance.getDSPInfo();
        EXPECT_EQ(after->sampleRate, c.expectRate) << c.bufferSize;
        EXPECT_EQ(after->bufferSize, c.expectBuffer) << c.bufferSize;
        EXPECT_TRUE(std::isfinite(after->inverseBufferSize));
        if (c.accepted)
            EXPECT_FALSE(after->offline) << "new settings start online";
        else
            EXPECT_EQ(after, before) << "refused settings leave the old object in place";
    }
}

class RecordingClockListener : public ClockListener {
public:
    void onClock(uint64_t position, bool pre) override { calls.push_back({position, pre}); }
    std::vector<std::pair<uint64_t, bool>> calls;
};

TEST(InstanceClock, PreAndPostListenersHearTheirStepOnly)
{
    Instance instance;
    instance.init();
    RecordingClockListener pre, post, second;
    instance.addClockPreListener(&pre);
    instance.addClockPreListener(&second);
    instance.addClockPostListener(&post);
    instance.notifyClockPre(512);
    instance.notifyClockPost(512);
    EXPECT_EQ(pre.calls, (std::vector<std::pair<uint64_t, bool>>{{512, true}}));
    EXPECT_EQ(second.calls.size(), 1u);
    EXPECT_EQ(post.calls, (std::vector<std::pair<uint64_t, bool>>{{512, false}}));

    EXPECT_FALSE(instance.removeClockPreListener(&post)) << "never added to that list";
    EXPECT_FALSE(instance.removeClockPreListener(nullptr));
    EXPECT_TRUE(instance.removeClockPreListener(&pre));
}

TEST(InstanceClock, AListenerAddedTwiceIsCalledTwiceAndRemovedTwice)
{
    Clock clock;
    RecordingClockListener first, second;
    clock.addPreListener(&first);
    clock.addPreListener(&second);
    clock.addPreListener(&first);
    clock.notifyPre(0);
    EXPECT_EQ(first.calls.size(), 2u);
    EXPECT_TRUE(clock.removePreListener(&first));
    EXPECT_TRUE(clock.removePreListener(&first));
    EXPECT_FALSE(clock.removePreListener(&first));
    clock.notifyPre(256);
    EXPECT_EQ(first.calls.size(), 2u);
    EXPECT_EQ(second.calls.back().first, 256u);
}

class CountingGUIListener : public GUIIdleListener {
public:
    void onIdle(double elapsedMs) override { calls.push_back(elapsedMs); }
    std::vector<double> calls;
};

class OrderNonGUIListener : public NonGUIIdleListener {
public:
    OrderNonGUIListener(std::vector<int>& order, int tag) : _order(order), _tag(tag) {}
    void onIdle() override { _order.push_back(_tag); }

private:
    std::vector<int>& _order;
    int _tag;
};

TEST(IdleGenerators, GUITicksArePacedAndCarryTheGatheredTime)
{
    GUIIdleGenerator generator(60.0);
    CountingGUIListener listener;
    generator.addListener(&listener);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    generator.tick();
    ASSERT_EQ(listener.calls.size(), 1u);
    EXPECT_NEAR(listener.calls[0], 1000.0 / 60.0, 1e-6) << "a long pause counts one period";
    generator.tick();
    EXPECT_EQ(listener.calls.size(), 1u) << "less than a period since the last tick";
    EXPECT_FALSE(generator.removeListener(nullptr));
    CountingGUIListener other;
    EXPECT_FALSE(generator.removeListener(&other));
    EXPECT_TRUE(generator.removeListener(&listener));
}

TEST(IdleGenerators, NonGUITicksCallEveryListenerInOrderEachTime)
{
    NonGUIIdleGenerator generator;
    generator.tick();
    std::vector<int> order;
    OrderNonGUIListener a(order, 1), b(order, 2);
    generator.addListener(&a);
    generator.addListener(&b);
    generator.tick();
    generator.tick();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 1, 2}));
    EXPECT_TRUE(generator.removeListener(&a));
    EXPECT_FALSE(generator.removeListener(&a));
}

TEST(HiResTime, NonDecreasing)
{
    double seconds = 0.0;
    EXPECT_NE(getHiResTimeSeconds(&seconds), 0);
    const double first = getHiResTimeMs();
    const double second = getHiResTimeMs();
    EXPECT_LE(first, second);
    EXPECT_GT(seconds, 0.0);
}

}  // namespace
