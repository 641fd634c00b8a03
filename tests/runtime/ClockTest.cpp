// The process clock and the tick rectifier.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include <windows.h>

#include "HighResClock.h"
#include "TimerRectifier.h"

#include "LogCapture.h"

using namespace korvex;

namespace {
double clockNow()
{
    double seconds = -1.0;
    getTimeSeconds(&seconds);
    return seconds;
}
}  // namespace

// First in this program: no clock reading happened before it.
TEST(ClockTest, FrequencyLineIsWrittenOnceAtTheFirstReading)
{
    LogCapture capture;
    const double a = clockNow();
    const double b = clockNow();
    EXPECT_GE(b, a);
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u) << capture.text();
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    const std::string tail = ":QueryPerformanceFrequency freq:" + std::to_string(frequency.QuadPart);
    EXPECT_EQ(lines[0].substr(0, 4), "I:0x");
    EXPECT_EQ(lines[0].substr(lines[0].size() - tail.size()), tail);
}

TEST(ClockTest, SecondsFollowTheSleep)
{
    const double before = clockNow();
    sleepMilliseconds(50);
    const double slept = clockNow() - before;
    EXPECT_GE(slept, 0.049);
    EXPECT_LT(slept, 2.0);
    const double ms = getMilliseconds();
    EXPECT_NEAR(ms / 1000.0, clockNow(), 0.5);
}

TEST(ClockTest, MethodsChooseTheSource)
{
    TimerMethod = 2;
    const double seconds = clockNow();
    const double expected = timeGetTime() * 0.001;
    EXPECT_NEAR(seconds, expected, 0.05);
    TimerMethod = 9;
    EXPECT_EQ(clockNow(), 0.0);
    TimerMethod = 0;
    EXPECT_GT(clockNow(), 0.0);
}

TEST(TimerRectifierTest, RateChangesOnlyForPositiveRates)
{
    TimerRectifier rectifier(50.0);
    EXPECT_DOUBLE_EQ(rectifier.getRate(), 50.0);
    for (double bad : {0.0, -10.0, std::numeric_limits<double>::quiet_NaN()}) {
        rectifier.setRate(bad);
        EXPECT_DOUBLE_EQ(rectifier.getRate(), 50.0) << bad;
    }
    rectifier.setRate(60.0);
    EXPECT_DOUBLE_EQ(rectifier.getRate(), 60.0);
}

TEST(TimerRectifierTest, FrequentPollingTicksOncePerPeriod)
{
    const double period = 1.0 / 50.0;
    TimerRectifier rectifier(50.0);
    int ticks = 0;
    double previous = 0.0;
    const auto start = std::chrono::steady_clock::now();
    for (int call = 0; call < 60; ++call) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        double gathered = -1.0;
        const bool ticked = rectifier.tick(gathered);
        if (ticked) {
            ++ticks;
            EXPECT_GE(gathered, period - 1e-9);
            EXPECT_LT(gathered, 2 * period);
            previous = 0.0;
        } else {
            EXPECT_LT(gathered, period);
            EXPECT_GE(gathered, previous);  // the gathered time grows towards the period
            previous = gathered;
        }
    }
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Never more ticks than periods passed; no more than one per call.
    EXPECT_GE(ticks, 1);
    EXPECT_LE(ticks, int(elapsed / period) + 1);
    EXPECT_LT(ticks, 60);
}

TEST(TimerRectifierTest, LongPauseGivesOneTickAndStartsAfresh)
{
    const double period = 1.0 / 50.0;
    TimerRectifier rectifier(50.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    double gathered = 0.0;
    EXPECT_FALSE(rectifier.tick(gathered));
    const double before = gathered;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(rectifier.tick(gathered));
    // One call contributes at most one period.
    EXPECT_LE(gathered, before + period + 1e-9);
    // The part beyond the period is dropped: the next immediate call starts from zero.
    EXPECT_FALSE(rectifier.tick(gathered));
    EXPECT_LT(gathered, period / 2);
}

TEST(TimerRectifierTest, ResetEmptiesTheAccumulator)
{
    TimerRectifier rectifier(2.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    double gathered = 0.0;
    EXPECT_FALSE(rectifier.tick(gathered));
    EXPECT_GE(gathered, 0.05);
    rectifier.reset();
    EXPECT_FALSE(rectifier.tick(gathered));
    EXPECT_LT(gathered, 0.04);
}
