// The two whole-picture colour operations of CBitmap that give a picture button its
// disabled and pressed looks, on a picture decoded from a file written in the test.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "PngFixture.h"
#include "gui/CBitmap.h"

using korvex::BitmapColour;
using korvex::CBitmap;

namespace {

const int kWidth = 4;
const int kHeight = 2;

// Opaque white, half-transparent orange, transparent, near-transparent blue; black,
// grey, dark, almost opaque.
const std::vector<Rgba> kPicture = {
    {255, 255, 255, 255}, {200, 100, 50, 128}, {10, 20, 30, 0}, {0, 0, 250, 3},
    {0, 0, 0, 255},       {128, 128, 128, 64}, {5, 6, 7, 255},  {250, 240, 230, 250},
};

std::vector<uint8_t> pixelsOf(const CBitmap& bitmap)
{
    std::vector<uint8_t> bytes(size_t(kWidth) * kHeight * 4);
    GetBitmapBits(bitmap.getHandle(), static_cast<LONG>(bytes.size()), bytes.data());
    return bytes;
}

class BitmapColour_ : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bitmap.loadFromFile(writeRgbaPicture("colour-picture.png", kWidth, kHeight, kPicture)));
        before = pixelsOf(bitmap);
    }
    CBitmap bitmap;
    std::vector<uint8_t> before;
};

TEST_F(BitmapColour_, BlendByZeroKeepsThePicture)
{
    bitmap.blendColour(BitmapColour{127, 127, 127, 127}, 0.0f);
    // Transparent pixels are zero already (premultiplied), so nothing changes at all.
    EXPECT_EQ(pixelsOf(bitmap), before);
}

TEST_F(BitmapColour_, BlendByOneGivesTheColourEverywhere)
{
    bitmap.blendColour(BitmapColour{10, 20, 30, 40}, 1.0f);
    std::vector<uint8_t> expected;
    for (int i = 0; i < kWidth * kHeight; ++i)
        expected.insert(expected.end(), {30, 20, 10, 40});
    EXPECT_EQ(pixelsOf(bitmap), expected);
}

TEST_F(BitmapColour_, BlendTowardsAColourWithoutAlphaEmptiesTransparentPixels)
{
    // Factor 1 and alpha 0: every new alpha is 0, so every pixel becomes 0.
    bitmap.blendColour(BitmapColour{200, 200, 200, 0}, 1.0f);
    EXPECT_EQ(pixelsOf(bitmap), std::vector<uint8_t>(before.size(), 0));
}

TEST_F(BitmapColour_, DisabledLookBlendsAQuarterOfThePicture)
{
    bitmap.blendColour(BitmapColour{127, 127, 127, 127}, 0.75f);
    const std::vector<uint8_t> after = pixelsOf(bitmap);
    // Bottom-up memory: the first bytes are the picture's second row. Black opaque:
    // 95.25 for the colours, 95.25 + 63.75 for alpha, truncated.
    EXPECT_EQ(std::vector<int>(after.begin(), after.begin() + 4), (std::vector<int>{95, 95, 95, 159}));
    // Opaque white (254 stored) in the top row: 95.25 + 63.5.
    const size_t white = size_t(kWidth) * 4;
    EXPECT_EQ(std::vector<int>(after.begin() + white, after.begin() + white + 4),
              (std::vector<int>{158, 158, 158, 159}));
}

TEST_F(BitmapColour_, AdjustByTheMiddleColourOnlyMultipliesAgain)
{
    bitmap.adjustColours(BitmapColour{127, 127, 127, 127});
    const std::vector<uint8_t> after = pixelsOf(bitmap);
    for (size_t i = 0; i < before.size(); i += 4) {
        SCOPED_TRACE(i / 4);
        const int alpha = before[i + 3];
        EXPECT_EQ(after[i + 3], alpha);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(after[i + c], before[i + c] * alpha / 256);
    }
}

TEST_F(BitmapColour_, PressedLookDarkensAndRaisesAlpha)
{
    bitmap.adjustColours(BitmapColour{0x66, 0x66, 0x66, 0x9F});
    const std::vector<uint8_t> after = pixelsOf(bitmap);
    // Opaque white 254: 229 in each colour, alpha 255 + 32 capped at 255, 229 * 255 / 256.
    const size_t white = size_t(kWidth) * 4;
    EXPECT_EQ(std::vector<int>(after.begin() + white, after.begin() + white + 4),
              (std::vector<int>{228, 228, 228, 255}));
    // Transparent (all zero) gains alpha 32; colours 0 - 25 limited to 0.
    const size_t transparent = white + 2 * 4;
    EXPECT_EQ(std::vector<int>(after.begin() + transparent, after.begin() + transparent + 4),
              (std::vector<int>{0, 0, 0, 32}));
}

TEST_F(BitmapColour_, LoweringAlphaBelowZeroEmptiesThePixel)
{
    // Alpha - 127 empties every pixel with alpha up to 127; alpha 128 goes to 1.
    bitmap.adjustColours(BitmapColour{127, 127, 127, 0});
    const std::vector<uint8_t> after = pixelsOf(bitmap);
    const size_t orange = size_t(kWidth) * 4 + 4;  // top row, second pixel: alpha 128
    EXPECT_EQ(after[orange + 3], 1);
    const size_t grey = 4;  // bottom row, second pixel: alpha 64
    EXPECT_EQ(std::vector<int>(after.begin() + grey, after.begin() + grey + 4), (std::vector<int>{0, 0, 0, 0}));
}

TEST(BitmapColourEmpty, OperationsOnAnEmptyBitmapDoNothing)
{
    CBitmap empty;
    empty.blendColour(BitmapColour{1, 2, 3, 4}, 0.5f);
    empty.adjustColours(BitmapColour{1, 2, 3, 4});
    EXPECT_FALSE(empty.isLoaded());
}

}  // namespace
