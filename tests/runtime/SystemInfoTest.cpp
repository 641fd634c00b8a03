// The system report and its probes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "HighResClock.h"
#include "Registry.h"
#include "SystemInfo.h"

#include "LogCapture.h"

namespace fs = std::filesystem;
using namespace korvex;

namespace {
bool hasLine(const LogCapture& capture, const std::string& level, const std::string& message)
{
    for (const std::string& line : capture.lines())
        if (line.compare(0, level.size(), level) == 0 && line.size() >= message.size() &&
            line.compare(line.size() - message.size(), message.size(), message) == 0)
            return true;
    return false;
}
}  // namespace

// First in this program: initSystem has not run yet.
TEST(SystemInfoTest, InitSystemRunsOnceAndRefusesAnUnknownMethod)
{
    const char* folder = std::getenv("KX_REGISTRY_DIR");
    ASSERT_NE(folder, nullptr);
    fs::create_directories(folder);
    // The processor's speed from the registry: no measuring second.
    ASSERT_TRUE(writeRegistryDWORD(L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", L"~MHz", 2400, 1));
    {
        LogCapture capture;
        initSystem(7);
        EXPECT_TRUE(hasLine(capture, "E:0x", ":TIMER METHOD Unknown !! 7")) << capture.text();
        EXPECT_FALSE(capture.contains("using old method to check cpu speed"));
        EXPECT_TRUE(hasLine(capture, "I:0x", ":Detecting CPU speed: 2400 Mhz"));
        EXPECT_TRUE(hasLine(capture, "I:0x", ":Math assessments passed"));
        EXPECT_TRUE(hasLine(capture, "I:0x", ":Initialising System Done!"));
        EXPECT_TRUE(hasLine(capture, "I:0x", ":win32 _MSC_VER:1600"));
        EXPECT_TRUE(capture.contains(":Testing random numbers: "));
    }
    EXPECT_EQ(TimerMethod.load(), 0u);
    EXPECT_DOUBLE_EQ(getSecondsPerTick(), 1.0 / 2400000000.0);
    EXPECT_GT(getProcessorCount(), 0u);
    {
        LogCapture capture;
        initSystem(2);
        EXPECT_EQ(capture.text(), "");
    }
    EXPECT_EQ(TimerMethod.load(), 0u);
}

TEST(SystemInfoTest, CpuInfoRecord)
{
    CpuInfoRecord info;
    LogCapture capture;
    const uint32_t supported = getCpuInfo(&info);
    // Every x86-64 processor has MMX, SSE and SSE2, and they run.
    const uint32_t base = CPU_FEATURE_MMX | CPU_FEATURE_SSE | CPU_FEATURE_SSE2;
    EXPECT_EQ(supported & base, base);
    EXPECT_EQ(info.supported, supported);
    EXPECT_EQ(info.usable & base, base);
    EXPECT_EQ(info.usable & ~supported, 0u);
    EXPECT_EQ(std::string(info.vendor).size(), 12u);
    EXPECT_TRUE(capture.contains(":cpuid(1)  EAX:0x"));
    EXPECT_TRUE(capture.contains(":Embedded CPU vendor: " + std::string(info.vendor)));
    EXPECT_EQ(getCpuInfo(nullptr), supported);
}

TEST(SystemInfoTest, ProbesAndSelfTest)
{
    EXPECT_TRUE(probeCpuid());
    EXPECT_TRUE(probeMMX());
    EXPECT_TRUE(probeSSE());
    EXPECT_TRUE(probeSSE2());
    EXPECT_TRUE(probeInstructionSet(16));
    EXPECT_TRUE(mathSelfTest());
}

TEST(SystemInfoTest, ReportsDoNotStopOnMissingPieces)
{
    EXPECT_EQ(getFileVersionText(L"/bin/true"), "nothing to say");
    EXPECT_EQ(getFileVersionText(L"/no/such/file"), "nothing to say");
    LogCapture capture;
    logDllVersions();
    EXPECT_TRUE(hasLine(capture, "I:0x", ":Windows DLL versions loaded:"));
    EXPECT_TRUE(hasLine(capture, "I:0x", ":rewire.dllnot found!")) << capture.text();
    logCpuFeatures(CPU_FEATURE_MMX | CPU_FEATURE_SSE3);
    EXPECT_TRUE(hasLine(capture, "I:0x", ":MMX :1 3DNOW :0 SSE :0 SSE2 :0 SSE3 :1"));
    EXPECT_FALSE(getOSName().empty());
    uint32_t ht = 9, cores = 9, logical = 9;
    if (!getIntelCoreInfo(ht, cores, logical))
        EXPECT_EQ(ht + cores + logical, 27u);
    else
        EXPECT_GE(cores, 1u);
}
