// The module base, the gain and delay modules, the statistics keeper and the transport
// functions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/DSPInfo.h"
#include "engine/graph/AudioStatKeeper.h"
#include "engine/graph/Module.h"
#include "engine/graph/StereoDelayModule.h"
#include "engine/graph/StereoGainModule.h"

using namespace korvex;

namespace {

struct Stereo {
    explicit Stereo(size_t frames, float value = 0.0f) : left(frames, value), right(frames, value)
    {
        channels[0] = left.data();
        channels[1] = right.data();
    }
    std::vector<float> left;
    std::vector<float> right;
    float* channels[2];
};

TEST(ModuleBase, DefaultsAnswerFalseAndLeaveOutputsUntouched)
{
    DSPInfo dsp(48000, 8);
    Module module;
    EXPECT_TRUE(module.initialize(nullptr, &dsp));
    EXPECT_EQ(module.getDSPInfo(), &dsp);
    EXPECT_FALSE(module.showUI(nullptr));
    EXPECT_FALSE(module.closeUI(1));
    EXPECT_FALSE(module.isUIShown());
    void* data = nullptr;
    uint32_t size = 0;
    EXPECT_FALSE(module.saveChunk(&data, &size));
    EXPECT_FALSE(module.saveChunkEnd());
    EXPECT_FALSE(module.loadChunk("x", 1));
    Stereo in(8, 1.0f), out(8, 4.0f);
    module.process(in.channels, out.channels, 8, false);
    EXPECT_EQ(out.left[3], 4.0f);
}

TEST(GainModule, FirstBlockRampsFromSilenceAndAccumulateAdds)
{
    constexpr uint32_t n = 64;
    DSPInfo dsp(48000, n);
    StereoGainModule gain;
    gain.initialize(nullptr, &dsp);
    EXPECT_FLOAT_EQ(gain.getGain(), 1.0f);
    Stereo in(n, 1.0f), out(n, 0.0f);
    gain.process(in.channels, out.channels, n, false);
    for (uint32_t i = 0; i < n; ++i) {
        ASSERT_NEAR(out.left[i], static_cast<float>(i) / n, 1e-5f);
        ASSERT_NEAR(out.right[i], static_cast<float>(i) / n, 1e-5f);
    }

    Stereo added(n, 2.0f);
    gain.process(in.channels, added.channels, n, true);
    EXPECT_NEAR(added.left[10], 3.0f, 1e-5f);

    gain.setGain(0.0f);
    gain.process(in.channels, out.channels, n, false);
    EXPECT_NEAR(out.left[0], 1.0f, 1e-5f) << "a change is a ramp, never a step";
    EXPECT_NEAR(out.left[n / 2], 0.5f, 1e-5f);
}

TEST(DelayModule, RingsAndDelays)
{
    DSPInfo dsp(48000, 512);
    StereoDelayModule delay;
    delay.initialize(nullptr, &dsp);
    EXPECT_EQ(delay.getRingSize(), 1u);
    Stereo in(512), out(512);
    for (size_t i = 0; i < 512; ++i)
        in.left[i] = in.right[i] = static_cast<float>(i + 1);
    delay.process(in.channels, out.channels, 512, false);
    EXPECT_EQ(out.left, in.left) << "delay 0 passes through";

    delay.setDelay(1000);
    EXPECT_EQ(delay.getRingSize(), 1024u);
    delay.setDelay(1024);
    EXPECT_EQ(delay.getRingSize(), 2048u);

    // Frames 1..2048 in four blocks: the output is the input 1024 frames earlier.
    std::vector<float> heard;
    for (int b = 0; b < 4; ++b) {
        for (size_t i = 0; i < 512; ++i)
            in.left[i] = in.right[i] = static_cast<float>(b * 512 + i + 1);
        delay.process(in.channels, out.channels, 512, false);
        heard.insert(heard.end(), out.left.begin(), out.left.end());
    }
    EXPECT_EQ(heard[1023], 0.0f);
    EXPECT_EQ(heard[1024], 1.0f);
    EXPECT_EQ(heard[2047], 1024.0f);

    delay.stop();
    delay.process(in.channels, out.channels, 512, false);
    EXPECT_EQ(out.left[511], 0.0f) << "silent after a stop";

    delay.setDelay(StereoDelayModule::kMaxRingFrames);
    EXPECT_EQ(delay.getDelay(), 1024u) << "a delay beyond the longest ring is refused";
}

TEST(DelayModule, DelaySetBeforeInitialiseStillDelays)
{
    DSPInfo dsp(48000, 4);
    StereoDelayModule delay;
    delay.setDelay(4);
    delay.initialize(nullptr, &dsp);
    EXPECT_GT(delay.getRingSize(), 4u);
    Stereo in(4, 1.0f), out(4, 9.0f);
    delay.process(in.channels, out.channels, 4, false);
    EXPECT_EQ(out.left, (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f}));
}

struct Read {
    bool fresh;
    uint8_t clipped = 0;
    float meterPeak = 0.0f;
    float heldPeak = 0.0f;
    float lastPeak = 0.0f;
};

Read readStats(AudioStatKeeper& keeper)
{
    Read r{};
    r.fresh = keeper.read(&r.clipped, &r.meterPeak, &r.heldPeak, &r.lastPeak);
    return r;
}

TEST(AudioStatistics, MeterHalvesEveryTenthOfASecond)
{
    AudioStatKeeper keeper;
    std::vector<float> loud(480, 1.0f), quiet(480, 0.0f);
    keeper.update(loud.data(), 480, 48000.0, 0.01);
    readStats(keeper);
    for (int i = 0; i < 9; ++i)
        keeper.update(quiet.data(), 480, 48000.0, 0.01);
    readStats(keeper);
    keeper.update(quiet.data(), 480, 48000.0, 0.01);
    EXPECT_NEAR(readStats(keeper).meterPeak, 0.5f, 1e-5f);
}

TEST(AudioStatistics, ClipFlagAndFreshness)
{
    struct Case {
        float peak;
        uint8_t clipped;
    };
    for (const Case& c : {Case{1.0f, 0}, Case{-1.0f, 0}, Case{1.0002f, 1}, Case{-1.0002f, 1}}) {
        AudioStatKeeper keeper;
        std::vector<float> block(32, 0.1f);
        block[7] = c.peak;
        keeper.update(block.data(), 32, 48000.0, 32 / 48000.0);
        keeper.update(std::vector<float>(32, 0.0f).data(), 32, 48000.0, 32 / 48000.0);
        const Read first = readStats(keeper);
        EXPECT_TRUE(first.fresh);
        EXPECT_EQ(first.clipped, c.clipped) << c.peak << ": the flag stays until read";
        EXPECT_FALSE(readStats(keeper).fresh) << "two reads without a block in between";
        keeper.update(block.data(), 32, 48000.0, 32 / 48000.0);
        EXPECT_EQ(readStats(keeper).clipped, c.clipped);
    }
}

TEST(AudioStatistics, LastPeakKeepsSignOfTheFirstLargestSample)
{
    AudioStatKeeper keeper;
    std::vector<float> block{0.2f, -0.8f, 0.8f, std::nanf("")};
    keeper.update(block.data(), 4, 48000.0, 4 / 48000.0);
    const Read r = readStats(keeper);
    EXPECT_EQ(r.lastPeak, -0.8f);
    EXPECT_EQ(r.heldPeak, 0.8f);

    keeper.update(nullptr, 0, 48000.0, 0.0);
    const Read empty = readStats(keeper);
    EXPECT_TRUE(empty.fresh);
    EXPECT_EQ(empty.lastPeak, 0.0f);
    EXPECT_EQ(empty.meterPeak, 0.8f) << "an empty block leaves the meter as it was";
}

TEST(AudioStatistics, HeldPeakDropsAfterOneSecondAndRisesAgain)
{
    AudioStatKeeper keeper;
    std::vector<float> loud(4, 0.9f), quiet(4, 0.0f), mid(4, 0.3f);
    keeper.update(loud.data(), 4, 16.0, 0.25);
    for (int i = 0; i < 2; ++i)
        keeper.update(quiet.data(), 4, 16.0, 0.25);
    EXPECT_EQ(readStats(keeper).heldPeak, 0.9f);
    keeper.update(quiet.data(), 4, 16.0, 0.25);
    EXPECT_EQ(readStats(keeper).heldPeak, 0.0f) << "the block that brings the hold time to 1 s";
    keeper.update(mid.data(), 4, 16.0, 0.25);
    EXPECT_EQ(readStats(keeper).heldPeak, 0.3f);
    keeper.reset();
    EXPECT_FALSE(readStats(keeper).fresh);
}

// Tempo, position, bar start, numerator, denominator, rate -> frames.
struct TransportCase {
    const char* what;
    double tempo, position, barStart, numerator, denominator, rate;
    int32_t toBar;
    int32_t toBeat;
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

TEST(Transport, FramesToNextBarAndBeat)
{
    const TransportCase cases[] = {
        {"mid-bar 4/4", 120, 1.5, 0, 4, 4, 48000, 60000, 12000},
        {"on the bar start", 120, 8, 8, 4, 4, 48000, 0, 0},
        {"past the bar", 120, 5.5, 0, 4, 4, 48000, 60000, 0},
        {"before the bar", 120, -3, 0, 4, 4, 48000, 72000, 0},
        {"3/4", 60, 0.5, 0, 3, 4, 48000, 120000, 24000},
        {"beat limited by the bar end", 120, 2.25, 0, 5, 8, 48000, 6000, 6000},
        {"zero denominator reads as 4/4", 120, 1.5, 0, 4, 0, 48000, 60000, 12000},
        {"zero numerator reads as 4/4", 120, 1.5, 0, 0, 4, 48000, 60000, 12000},
        {"negative bar reads as 4/4", 120, 1.5, 0, -3, 4, 48000, 60000, 12000},
        {"zero tempo", 0, 1.5, 0, 4, 4, 48000, kMax, kMax},
        {"negative tempo", -120, 1.5, 0, 4, 4, 48000, 0, 0},
        {"tempo not a number", kNaN, 1.5, 0, 4, 4, 48000, 0, 0},
        {"position not a number", 120, kNaN, 0, 4, 4, 48000, 0, 0},
        {"infinite position", 120, kInf, 0, 4, 4, 48000, 0, 0},
        {"infinite bar start", 120, 1.5, kInf, 4, 4, 48000, 0, 12000},
        {"denominator not a number", 120, 1.5, 0, 4, kNaN, 48000, 60000, 12000},
        {"infinite rate", 120, 1.5, 0, 4, 4, kInf, kMax, kMax},
    };
    for (const TransportCase& c : cases) {
        EXPECT_EQ(samplesToNextBar(c.tempo, c.position, c.barStart, c.numerator, c.denominator, c.rate),
                  c.toBar)
            << c.what;
        EXPECT_EQ(samplesToNextBeat(c.tempo, c.position, c.barStart, c.numerator, c.denominator, c.rate),
                  c.toBeat)
            << c.what;
    }
}

TEST(Transport, FarPositionsAnswerAtOnceWithinOneBar)
{
    for (double position : {1e300, -1e300, 4e15 + 0.5, -4e15 - 0.5}) {
        const int32_t frames = samplesToNextBar(120, position, 0, 4, 4, 48000);
        EXPECT_GE(frames, 0) << position;
        EXPECT_LE(frames, 96000) << position;
    }
}

}  // namespace
