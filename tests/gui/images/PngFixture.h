// PNG files made inside the tests, written with libpng into memory, and the DIB bytes
// a picture decodes to (blue, green, red, alpha; rows bottom-up; premultiplied).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Rgba {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 0;
};

// What to write: the picture as straight RGBA pixels (row by row from the top) and the
// form it is stored in. Grey forms take the red byte as grey level.
struct PngFixture {
    enum class Form {
        Rgba8,       // colour type 6, 8 bits
        Rgb8,        // colour type 2, alpha dropped
        Palette8,    // colour type 3; with a tRNS chunk when any alpha is below 255
        Rgba16,      // colour type 6, 16 bits: each sample's high byte, a different low byte
        Grey8,       // colour type 0
        GreyAlpha8,  // colour type 4
        Grey2,       // colour type 0, 2 bits: red / 85 as level
    };
    Form form = Form::Rgba8;
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;
    bool interlaced = false;
    // Grey2: this level (0 to 3) is marked transparent by a tRNS chunk; -1 for none.
    int transparentGreyLevel = -1;
    // Small IDAT chunks (and no compression), so a cut file still holds whole chunks.
    bool smallChunks = false;
};

std::vector<unsigned char> encodePng(const PngFixture& fixture);

// Rewrites the width and height of the header chunk (and its CRC).
void setHeaderSize(std::vector<unsigned char>& png, uint32_t width, uint32_t height);

// The DIB bytes the pixels should decode to.
std::vector<uint8_t> expectedDib(const std::vector<Rgba>& pixels, int width, int height);

void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes);

// A path under the test's home folder (KX_TEST_HOME), else under /tmp.
std::string testPath(const std::string& name);

// Writes the pixels there as an 8-bit RGBA PNG; returns the path.
std::string writeRgbaPicture(const std::string& name, int width, int height, const std::vector<Rgba>& pixels);

// A 5 x 4 picture with opaque, half-transparent and fully transparent pixels (opaque
// white among them); its rows differ, so a picture turned upside down shows. With
// opaque, every alpha is 255.
std::vector<Rgba> samplePicture(bool opaque = false);
const int kSampleWidth = 5;
const int kSampleHeight = 4;
