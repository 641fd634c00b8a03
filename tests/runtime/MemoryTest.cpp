// Aligned blocks, byte order, the random generator and the message boxes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>

#include <kx/TestHooks.h>
#include <windows.h>

#include "ByteOrder.h"
#include "Memory.h"
#include "MessageBoxes.h"
#include "Random.h"

#include "LogCapture.h"

using namespace korvex;

namespace {
bool aligned16(const void* p) { return reinterpret_cast<uintptr_t>(p) % 16 == 0; }
}  // namespace

TEST(MemoryTest, BlocksAreAlignedAndKeepTheirBytesWhenResized)
{
    for (size_t size : {size_t(1), size_t(15), size_t(16), size_t(17), size_t(1000), size_t(1) << 20}) {
        unsigned char* block = static_cast<unsigned char*>(alignedMalloc(size));
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(aligned16(block)) << size;
        for (size_t i = 0; i < size; ++i)
            block[i] = static_cast<unsigned char>(i * 7);
        size_t filled = size;
        for (size_t newSize : {size * 3 + 5, size_t(8)}) {
            unsigned char* moved = static_cast<unsigned char*>(alignedRealloc(block, newSize));
            ASSERT_NE(moved, nullptr);
            EXPECT_TRUE(aligned16(moved)) << size << " -> " << newSize;
            filled = std::min(filled, newSize);
            for (size_t i = 0; i < filled; ++i)
                ASSERT_EQ(moved[i], static_cast<unsigned char>(i * 7)) << i;
            block = moved;
        }
        alignedFree(block);
    }
    alignedFree(nullptr);
    void* fresh = alignedRealloc(nullptr, 64);
    EXPECT_TRUE(aligned16(fresh));
    EXPECT_EQ(alignedRealloc(fresh, 0), nullptr);
}

TEST(MemoryTest, CompressedSizeBound)
{
    EXPECT_EQ(compressedSizeBound(0), 11u);
    EXPECT_EQ(compressedSizeBound(4096), 4108u);
    EXPECT_EQ(compressedSizeBound(16384), 16384u + 4 + 1 + 11);
}

TEST(MemoryTest, StatusAndFootprint)
{
    MemoryStatusRecord status;
    getMemoryStatus(status);
    EXPECT_GT(status.totalPhysical, 0u);
    EXPECT_LE(status.availablePhysical, status.totalPhysical);
    // The smaller of the two (free memory moves a little between the readings).
    const double smaller = double(std::min(status.availablePageFile, status.availableVirtual));
    EXPECT_NEAR(double(getAvailableMemory()), smaller, smaller * 0.05);

    LogCapture capture;
    logMemoryFootprint();
    const std::string text = capture.text();
    EXPECT_EQ(text.substr(0, 4), "I:0x");
    EXPECT_NE(text.find(":\nCurrent Memory footprint:\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" total Mbytes of physical memory.\n"), std::string::npos);
    EXPECT_NE(text.find("distincs process heaps:"), std::string::npos);
}

TEST(ByteOrderTest, SwapsInPlace)
{
    EXPECT_TRUE(isLittleEndian());
    uint16_t words[] = {0x1234, 0xABCD};
    swapBytes16(words, 0);
    EXPECT_EQ(words[0], 0x1234);
    swapBytes16(words, 2);
    EXPECT_EQ(words[0], 0x3412);
    EXPECT_EQ(words[1], 0xCDAB);
    uint32_t longs[] = {0x11223344u, 0xA0B0C0D0u, 0x01020304u};
    swapBytes32(longs, 2);
    EXPECT_EQ(longs[0], 0x44332211u);
    EXPECT_EQ(longs[1], 0xD0C0B0A0u);
    EXPECT_EQ(longs[2], 0x01020304u);
}

// First random test of this program: nothing has seeded the generator yet.
TEST(RandomTest, UnseededGeneratorIsTheReferenceWithSeed5489)
{
    std::mt19937 reference;  // the reference generator, default seed 5489
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(randomUInt32(), reference()) << i;
    seedRandom(5489);
    std::mt19937 again(5489);
    EXPECT_EQ(randomUInt32(), 3499211612u);
    again();
    for (int i = 1; i < 10000; ++i)
        ASSERT_EQ(randomUInt32(), again()) << i;
}

TEST(RandomTest, UnitAndSignedRanges)
{
    seedRandom(12345);
    bool sawNegative = false;
    for (int i = 0; i < 200000; ++i) {
        const double u = randomUnit();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        const double s = randomSigned();
        ASSERT_GE(s, -1.0);
        ASSERT_LT(s, 1.0);
        sawNegative = sawNegative || s < 0.0;
    }
    EXPECT_TRUE(sawNegative);
    // Divided by 2^32 and 2^31: the largest output stays below 1.
    std::mt19937 reference(777);
    seedRandom(777);
    const uint32_t first = reference();
    EXPECT_EQ(randomUnit(), first / 4294967296.0);
    const uint32_t second = reference();
    EXPECT_EQ(randomSigned(), second / 2147483648.0 - 1.0);
}

struct BoxCase {
    const char* name;
    int answer;
    int expectedResult;
    UINT expectedType;
};

class MessageBoxTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(MessageBoxTest, TaskModalForegroundBoxes)
{
    const BoxCase& c = GetParam();
    kxSetMessageBoxAnswer(c.answer);
    const std::string kind = c.name;
    int result = 0;
    if (kind.rfind("okCancel", 0) == 0)
        result = askOkCancel(nullptr, L"Zef USB", L"Go on?") ? 1 : 0;
    else if (kind.rfind("yesNo", 0) == 0)
        result = askYesNo(nullptr, L"Zef USB", L"Overwrite?") ? 1 : 0;
    else
        result = messageBox(nullptr, L"Zef USB", L"Cannot find data installation, please re-install");
    kxSetMessageBoxAnswer(0);
    EXPECT_EQ(result, c.expectedResult);
    wchar_t caption[64] = {};
    UINT type = 0;
    ASSERT_TRUE(kxGetLastMessageBox(caption, 64, nullptr, 0, &type));
    EXPECT_EQ(std::wstring(caption), L"Zef USB");
    EXPECT_EQ(type, c.expectedType);
}

INSTANTIATE_TEST_SUITE_P(Boxes, MessageBoxTest,
                         ::testing::Values(BoxCase{"ok", IDOK, IDOK, 0x12000}, BoxCase{"yesNoYes", IDYES, 1, 0x12004},
                                           BoxCase{"yesNoNo", IDNO, 0, 0x12004},
                                           BoxCase{"okCancelOk", IDOK, 1, 0x12001},
                                           BoxCase{"okCancelCancel", IDCANCEL, 0, 0x12001}),
                         [](const auto& info) { return std::string(info.param.name); });
