// PNG decoding of both picture classes (CBitmap and KVX::Image), from files written in
// the test: every stored form gives the same premultiplied blue-green-red-alpha
// picture, cut files keep what was decoded, and what is not a picture is refused.
#include <gtest/gtest.h>

#include <windows.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "PngFixture.h"
#include "gui/CBitmap.h"
#include "gui/Image.h"
#include "runtime/TextConversion.h"

using korvex::CBitmap;
using korvex::KVX::Image;

namespace {

// Makes the folder on each call; mkdir failing because it already exists does no harm, so its
// result is not looked at.
std::string testFolder()
{
    const std::string folder = testPath("png-decode");
    mkdir(folder.c_str(), 0755);
    return folder;
}

std::string writeFixture(const std::string& name, const std::vector<unsigned char>& bytes)
{
    const std::string path = testFolder() + "/" + name;
    writeBytes(path, bytes);
    return path;
}

// Copies the bitmap's memory as it lies, bottom row first, four bytes a pixel. A null bitmap gives
// all zeros, which looks like a fully transparent picture, so callers check isLoaded() first.
std::vector<uint8_t> pixelsOf(HBITMAP bitmap, int width, int height)
{
    std::vector<uint8_t> bytes(size_t(width) * height * 4);
    if (bitmap != nullptr)
        GetBitmapBits(bitmap, static_cast<LONG>(bytes.size()), bytes.data());
    return bytes;
}

// Blue, green, red, alpha of the pixel (x, y), y counted from the top of the picture.
std::vector<int> pixelAt(const std::vector<uint8_t>& dib, int width, int height, int x, int y)
{
    // Turns the row round, as the memory starts with the bottom row. In a 5 x 4 picture, pixel (2,
    // 0) lies at (3 * 5 + 2) * 4 = byte 68.
    const uint8_t* p = &dib[(size_t(height - 1 - y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Greys that change from pixel to pixel. With 4 levels and step 85 they run 0, 255, 170, 85 and
// repeat, exactly the values two bits can hold. With 256 levels and step 37 the product wraps in
// the cast: pixel 1 gives 259, stored as 3. Alpha falls by 13 a pixel, down to 34 at the last of
// the 18 pixels used here.
std::vector<Rgba> greyLevels(int width, int height, int levels, int step, bool withAlpha)
{
    std::vector<Rgba> pixels;
    for (int i = 0; i < width * height; ++i) {
        const uint8_t grey = static_cast<uint8_t>((i * 7 % levels) * step);
        const uint8_t alpha = withAlpha ? static_cast<uint8_t>(255 - i * 13) : 255;
        pixels.push_back({grey, grey, grey, alpha});
    }
    return pixels;
}

// A picture that extends beyond one 8 x 8 interlacing block. The colours wrap at 256, every fifth
// pixel is transparent, and for the 143 pixels used here the other alphas lie between 113 and 254.
std::vector<Rgba> larger(int width, int height)
{
    std::vector<Rgba> pixels;
    for (int i = 0; i < width * height; ++i)
        pixels.push_back({static_cast<uint8_t>(i * 3), static_cast<uint8_t>(i * 5 + 7), static_cast<uint8_t>(i * 11),
                          static_cast<uint8_t>(i % 5 == 0 ? 0 : 255 - i % 200)});
    return pixels;
}

// One file to encode and the picture it must give. The two differ only where the file carries
// transparency that is not in the fixture's own pixels.
struct DecodeCase {
    const char* name;
    PngFixture png;
    // The straight pixels the file should decode to (the file's own unless given).
    std::vector<Rgba> expected;
};

PngFixture fixture(PngFixture::Form form, int width, int height, std::vector<Rgba> pixels)
{
    PngFixture f;
    f.form = form;
    f.width = width;
    f.height = height;
    f.pixels = std::move(pixels);
    return f;
}

// A 2-bit grey case whose level is marked transparent by a tRNS chunk.
DecodeCase withTransparentLevel(DecodeCase c, int level)
{
    c.png.transparentGreyLevel = level;
    // The fixture's pixels stay opaque, since a grey form has no alpha to store; only the expected
    // copy becomes transparent. A 2-bit level stands for level * 85, so level 1 matches grey 85
    // and level 3 matches 255.
    c.expected = c.png.pixels;
    for (Rgba& p : c.expected)
        if (p.red == level * 85)
            p.alpha = 0;
    return c;
}

std::vector<DecodeCase> decodeCases()
{
    using Form = PngFixture::Form;
    std::vector<DecodeCase> cases;
    // An empty last member means that the file's own pixels are expected; the loop at the end
    // fills it in.
    cases.push_back({"rgba", fixture(Form::Rgba8, 5, 4, samplePicture(false)), {}});
    cases.push_back({"palette_with_alpha", fixture(Form::Palette8, 5, 4, samplePicture(false)), {}});
    cases.push_back({"rgb", fixture(Form::Rgb8, 5, 4, samplePicture(true)), {}});
    cases.push_back({"palette_opaque", fixture(Form::Palette8, 5, 4, samplePicture(true)), {}});
    // The decoder keeps the high byte of each 16-bit sample; the low bytes differ.
    cases.push_back({"rgba16", fixture(Form::Rgba16, 5, 4, samplePicture(false)), {}});
    cases.push_back({"grey8", fixture(Form::Grey8, 6, 3, greyLevels(6, 3, 256, 37, false)), {}});
    cases.push_back({"grey_alpha8", fixture(Form::GreyAlpha8, 6, 3, greyLevels(6, 3, 256, 37, true)), {}});
    cases.push_back({"grey2", fixture(Form::Grey2, 7, 3, greyLevels(7, 3, 4, 85, false)), {}});
    // Level 1 (grey 85) is transparent: a real alpha channel.
    cases.push_back(withTransparentLevel(
        {"grey2_transparent_level", fixture(Form::Grey2, 7, 3, greyLevels(7, 3, 4, 85, false)), {}}, 1));
    {
        // Neither 13 nor 11 is a multiple of 8, so the interlacing passes end in incomplete blocks
        // at the right and bottom edges.
        DecodeCase c{"rgba_interlaced", fixture(Form::Rgba8, 13, 11, larger(13, 11)), {}};
        c.png.interlaced = true;
        cases.push_back(c);
    }
    {
        // Interlacing with four pixels to a byte: the passes have rows that do not fill their last
        // byte. Level 3, white, is the transparent one.
        DecodeCase c{"grey2_interlaced", fixture(Form::Grey2, 9, 10, greyLevels(9, 10, 4, 85, false)), {}};
        c.png.interlaced = true;
        cases.push_back(withTransparentLevel(c, 3));
    }
    // Runs last, after withTransparentLevel has set its own expectation, which must not be
    // overwritten.
    for (DecodeCase& c : cases)
        if (c.expected.empty())
            c.expected = c.png.pixels;
    return cases;
}

// Each case is written to disk once and loaded by both classes, and the memory of both is compared
// byte for byte with expectedDib. That covers row order, channel order, premultiplication and
// truncation at once.
TEST(PngDecode, EveryFormDecodesToThePremultipliedPicture)
{
    for (const DecodeCase& c : decodeCases()) {
        SCOPED_TRACE(c.name);
        const std::string path = writeFixture(std::string(c.name) + ".png", encodePng(c.png));
        const std::vector<uint8_t> expected = expectedDib(c.expected, c.png.width, c.png.height);

        CBitmap bitmap(korvex::toWide(path));
        ASSERT_TRUE(bitmap.isLoaded());
        EXPECT_EQ(bitmap.getWidth(), c.png.width);
        EXPECT_EQ(bitmap.getHeight(), c.png.height);
        EXPECT_EQ(pixelsOf(bitmap.getHandle(), c.png.width, c.png.height), expected);

        Image image(korvex::toWide(path));
        ASSERT_TRUE(image.isLoaded());
        EXPECT_EQ(image.getWidth(), float(c.png.width));
        EXPECT_EQ(image.getHeight(), float(c.png.height));
        EXPECT_EQ(image.getPath(), korvex::toWide(path));
        EXPECT_EQ(pixelsOf(image.getHBITMAP(), c.png.width, c.png.height), expected);
    }
}

// The stored values the rules give, spelt out once: transparent is all zero whatever
// its colour, opaque white loses one step, the rest is scaled by alpha / 256.
TEST(PngDecode, StoredPixelValues)
{
    const std::string path =
        writeFixture("values.png", encodePng(fixture(PngFixture::Form::Palette8, 5, 4, samplePicture(false))));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.loadFromFile(path));
    const std::vector<uint8_t> dib = pixelsOf(bitmap.getHandle(), 5, 4);
    EXPECT_EQ(pixelAt(dib, 5, 4, 0, 0), (std::vector<int>{254, 254, 254, 255}));
    EXPECT_EQ(pixelAt(dib, 5, 4, 1, 0), (std::vector<int>{0, 0, 0, 255}));
    // Red 200, green 100, blue 50 at alpha 128: each is halved by 128 / 256, and blue comes first.
    // Opaque white above is 255 * 255 / 256 = 254.
    EXPECT_EQ(pixelAt(dib, 5, 4, 2, 0), (std::vector<int>{25, 50, 100, 128}));
    EXPECT_EQ(pixelAt(dib, 5, 4, 3, 0), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(pixelAt(dib, 5, 4, 4, 0), (std::vector<int>{0, 0, 254, 255}));
    // The ninth pixel of the sample is white with alpha 0; its colour must not survive in the
    // stored bytes.
    EXPECT_EQ(pixelAt(dib, 5, 4, 3, 1), (std::vector<int>{0, 0, 0, 0}));
}

TEST(PngDecode, CutFileKeepsTheRowsDecodedBeforeTheEnd)
{
    // At least one of any three neighbouring pixels is opaque white, so no row of the picture is
    // all zero. A row that was never decoded therefore cannot be counted as a decoded one.
    PngFixture f = fixture(PngFixture::Form::Rgba8, 16, 16, {});
    for (int i = 0; i < 16 * 16; ++i)
        f.pixels.push_back(i % 3 == 0 ? Rgba{255, 255, 255, 255}
                                      : Rgba{200, 100, 50, static_cast<uint8_t>(i % 7 ? 128 : 0)});
    // Uncompressed data in small chunks spreads the rows evenly through the file, so cutting it in
    // half leaves complete chunks with several rows in them. One compressed chunk could hold the
    // whole picture in a few bytes.
    f.smallChunks = true;
    std::vector<unsigned char> png = encodePng(f);
    png.resize(png.size() / 2);
    const std::string path = writeFixture("cut.png", png);
    const std::vector<uint8_t> whole = expectedDib(f.pixels, 16, 16);
    const size_t stride = 16 * 4;

    for (int decoder = 0; decoder < 2; ++decoder) {
        SCOPED_TRACE(decoder == 0 ? "CBitmap" : "Image");
        CBitmap bitmap;
        Image image(L"");
        std::vector<uint8_t> dib;
        if (decoder == 0) {
            ASSERT_TRUE(bitmap.loadFromFile(path));
            ASSERT_EQ(bitmap.getWidth(), 16);
            dib = pixelsOf(bitmap.getHandle(), 16, 16);
        } else {
            ASSERT_TRUE(image.load(korvex::toWide(path)));
            ASSERT_EQ(image.getHeight(), 16.0f);
            dib = pixelsOf(image.getHBITMAP(), 16, 16);
        }
        // From the top (the end of the bottom-up memory): whole premultiplied rows,
        // then nothing but zero.
        int decodedRows = 0;
        // Counts matching rows from the top of the picture: row 0 is at byte 15 * 64 = 960, row 1
        // at 896, and so on. It stops at the first row that differs.
        while (decodedRows < 16) {
            const size_t at = (15 - decodedRows) * stride;
            if (!std::equal(dib.begin() + at, dib.begin() + at + stride, whole.begin() + at))
                break;
            ++decodedRows;
        }
        // The lower bound fails a decoder that throws everything away; the upper one proves that
        // the cut really reached the pixel data.
        EXPECT_GT(decodedRows, 2);
        EXPECT_LT(decodedRows, 16);
        // All the memory below the decoded rows. With 7 rows decoded it is 9 * 64 = 576 bytes, and
        // a half-filled row among them would fail the comparison.
        const size_t zeroBytes = (16 - decodedRows) * stride;
        EXPECT_EQ(std::vector<uint8_t>(dib.begin(), dib.begin() + zeroBytes), std::vector<uint8_t>(zeroBytes, 0));
    }
}

struct RefusedCase {
    const char* name;
    std::string path;
};

// A sound 1 x 1 file whose header is rewritten with a matching checksum, so the claimed size is
// what a decoder meets, not a damaged chunk. The pixel data stays that of one pixel.
std::vector<unsigned char> headerClaiming(uint32_t width, uint32_t height)
{
    std::vector<unsigned char> png = encodePng(fixture(PngFixture::Form::Rgba8, 1, 1, {{1, 2, 3, 4}}));
    setHeaderSize(png, width, height);
    return png;
}

std::vector<RefusedCase> refusedCases()
{
    const std::string folder = testFolder();
    // At four bytes a pixel, 4097 x 4097 needs 67,141,636 bytes, a little over 64 MiB, while 4096
    // x 4096 would be exactly that. The width of 2,000,000 exceeds libpng's default limit of one
    // million.
    std::vector<RefusedCase> cases = {
        {"missing", folder + "/no-such-file.png"},
        {"folder", folder},
        {"text", writeFixture("text.png", {'n', 'o', 't', ' ', 'a', ' ', 'P', 'N', 'G', '\n'})},
        {"empty", writeFixture("empty.png", {})},
        {"only_the_signature", writeFixture("signature.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})},
        // Within libpng's own limits, but gigabytes of picture memory.
        {"huge_header", writeFixture("huge.png", headerClaiming(100000, 100000))},
        {"just_over_the_memory_cap", writeFixture("over.png", headerClaiming(4097, 4097))},
        {"beyond_libpng_limits", writeFixture("wide.png", headerClaiming(2000000, 1))},
        {"zero_width", writeFixture("zero.png", headerClaiming(0, 5))},
    };
    // A file longer than any picture file is read: made sparse, it costs no disk.
    const std::string longFile = folder + "/long.png";
    // The file starts with a complete, valid picture, so its length of 65 MiB is the only ground
    // for refusing it. If it cannot be extended, the case is left out.
    writeBytes(longFile, encodePng(fixture(PngFixture::Form::Rgba8, 1, 1, {{1, 2, 3, 4}})));
    if (truncate(longFile.c_str(), off_t(65) << 20) == 0)
        cases.push_back({"longer_than_the_file_cap", longFile});
    // Nobody writes to it: opening it must not wait.
    const std::string pipe = folder + "/pipe.png";
    // A pipe left by an earlier run would make mkfifo fail, and the case would then drop out
    // unnoticed.
    unlink(pipe.c_str());
    if (mkfifo(pipe.c_str(), 0644) == 0)
        cases.push_back({"named_pipe", pipe});
    return cases;
}

TEST(PngDecode, WhatIsNotAPictureIsRefusedAndLeavesTheObjectEmpty)
{
    const std::string good =
        writeFixture("good.png", encodePng(fixture(PngFixture::Form::Rgba8, 5, 4, samplePicture(false))));
    for (const RefusedCase& c : refusedCases()) {
        SCOPED_TRACE(c.name);
        // Loaded first, so the refusal must also drop the earlier picture.
        CBitmap bitmap(good);
        ASSERT_TRUE(bitmap.isLoaded());
        EXPECT_FALSE(bitmap.loadFromFile(korvex::toWide(c.path)));
        EXPECT_FALSE(bitmap.isLoaded());
        EXPECT_EQ(bitmap.getWidth(), 0);
        EXPECT_EQ(bitmap.getHeight(), 0);

        Image image(korvex::toWide(good));
        ASSERT_TRUE(image.isLoaded());
        EXPECT_FALSE(image.load(korvex::toWide(c.path)));
        EXPECT_FALSE(image.isLoaded());
        EXPECT_EQ(image.getWidth(), 0.0f);
        EXPECT_EQ(image.getHeight(), 0.0f);
    }
    // These two were made by refusedCases, and the names must match the ones used there.
    unlink((testFolder() + "/long.png").c_str());
    unlink((testFolder() + "/pipe.png").c_str());
}

// The name has a letter outside ASCII, so its narrow and wide forms differ by more than the width
// of their characters.
TEST(PngDecode, NarrowAndWidePathsLoadTheSameFile)
{
    const std::string path =
        writeFixture("näme.png", encodePng(fixture(PngFixture::Form::Rgb8, 5, 4, samplePicture(true))));
    CBitmap narrow(path);
    CBitmap wide(korvex::toWide(path));
    // Checked before the comparison: two bitmaps that failed to load would both read as zeros and
    // compare equal.
    ASSERT_TRUE(narrow.isLoaded());
    ASSERT_TRUE(wide.isLoaded());
    EXPECT_EQ(pixelsOf(narrow.getHandle(), 5, 4), pixelsOf(wide.getHandle(), 5, 4));
}

}  // namespace
