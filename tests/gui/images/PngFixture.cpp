/*
 * Turns straight RGBA pixels into PNG files and into the bitmap memory that a correct decoder
 * should make of them. encodePng packs the pixels into rows of the chosen form and passes them to
 * libpng, which appends the file to a byte vector; writeBytes puts it on disk. setHeaderSize
 * alters such a vector afterwards to claim another size. expectedDib works out the premultiplied
 * picture from the pixels alone, without libpng, so that a decoder is compared with an independent
 * result.
 */
#include "PngFixture.h"

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <stdexcept>

namespace {

void appendBytes(png_structp png, png_bytep data, size_t length)
{
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// The output is memory, so there is nothing to flush. It is passed all the same because, given a
// null pointer, libpng falls back to a flush that expects a stdio file.
void noFlush(png_structp) {}

// Everything the libpng part needs, borrowed from encodePng. The vectors live in the caller's
// frame, so an error jump passes over no destructor.
struct WriteJob {
    const PngFixture* fixture;
    int colourType;
    int bitDepth;
    std::vector<png_color>* palette;
    std::vector<png_byte>* paletteAlpha;
    png_bytep* rows;
    std::vector<unsigned char>* out;
};

// Plain on purpose: libpng's errors jump back here past everything in between.
bool writeWithLibpng(const WriteJob* job)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Returns 0 when set; a later libpng error comes back here with another value. It must stand
    // before the calls that can fail, or they would have nowhere to jump to.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    const PngFixture& f = *job->fixture;
    png_set_write_fn(png, job->out, appendBytes, noFlush);
    if (f.smallChunks) {
        // Level 0 stores the data uncompressed, and the buffer size limits each image data chunk
        // to 64 bytes.
        png_set_compression_level(png, 0);
        png_set_compression_buffer_size(png, 64);
    }
    png_set_IHDR(png, info, f.width, f.height, job->bitDepth, job->colourType,
                 f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (job->colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(png, info, job->palette->data(), static_cast<int>(job->palette->size()));
        if (!job->paletteAlpha->empty())
            png_set_tRNS(png, info, job->paletteAlpha->data(), static_cast<int>(job->paletteAlpha->size()),
                         nullptr);
    }
    // The level is given at the file's own depth, 0 to 3 for two bits, not as a grey of 0 to 255.
    // A negative level means no transparency chunk.
    if (f.form == PngFixture::Form::Grey2 && f.transparentGreyLevel >= 0) {
        png_color_16 grey{};
        grey.gray = static_cast<png_uint_16>(f.transparentGreyLevel);
        png_set_tRNS(png, info, nullptr, 0, &grey);
    }
    png_write_info(png, info);
    // Takes full rows even for an interlaced file; libpng picks each pass's pixels out of them
    // itself.
    png_write_image(png, job->rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The CRC-32 that PNG chunks end with, worked out bit by bit. Subtracting the low bit from 0 gives
// all ones or zero, so the polynomial is applied only when that bit is set.
uint32_t crc32Of(const unsigned char* data, size_t length)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

// PNG stores numbers high byte first: 4097 becomes 0, 0, 16, 1.
void putBigEndian(unsigned char* at, uint32_t value)
{
    at[0] = static_cast<unsigned char>(value >> 24);
    at[1] = static_cast<unsigned char>(value >> 16);
    at[2] = static_cast<unsigned char>(value >> 8);
    at[3] = static_cast<unsigned char>(value);
}

}  // namespace

// Needs width * height pixels, rows from the top, and throws if libpng fails. Forms without alpha
// ignore it, and the grey forms take red as the grey.
std::vector<unsigned char> encodePng(const PngFixture& f)
{
    using Form = PngFixture::Form;
    int colourType = PNG_COLOR_TYPE_RGBA;
    int bitDepth = 8;
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha;
    std::vector<std::vector<png_byte>> rowBytes(f.height);
    std::map<uint32_t, png_byte> paletteIndex;
    bool anyTranslucent = false;
    for (const Rgba& p : f.pixels)
        anyTranslucent = anyTranslucent || p.alpha != 255;

    for (int y = 0; y < f.height; ++y) {
        std::vector<png_byte>& row = rowBytes[y];
        for (int x = 0; x < f.width; ++x) {
            const Rgba& p = f.pixels[size_t(y) * f.width + x];
            switch (f.form) {
            case Form::Rgba8:
                row.insert(row.end(), {p.red, p.green, p.blue, p.alpha});
                break;
            case Form::Rgb8:
                colourType = PNG_COLOR_TYPE_RGB;
                row.insert(row.end(), {p.red, p.green, p.blue});
                break;
            case Form::Palette8: {
                colourType = PNG_COLOR_TYPE_PALETTE;
                // Alpha is part of the key, so opaque white and transparent white get separate
                // palette entries. Red 200, green 100, blue 50, alpha 128 gives 0x803264C8.
                const uint32_t key = p.red | p.green << 8 | p.blue << 16 | uint32_t(p.alpha) << 24;
                auto found = paletteIndex.find(key);
                if (found == paletteIndex.end()) {
                    // The index is the palette's size before the new entry is added. It is one
                    // byte, so a picture may have at most 256 distinct colours.
                    found = paletteIndex.emplace(key, static_cast<png_byte>(palette.size())).first;
                    palette.push_back(png_color{p.red, p.green, p.blue});
                    paletteAlpha.push_back(p.alpha);
                }
                row.push_back(found->second);
                break;
            }
            case Form::Rgba16:
                bitDepth = 16;
                // The low byte is made different from the high one: 200 is stored as 0xC8, 0x92. A
                // decoder that took the wrong byte would show it.
                for (uint8_t sample : {p.red, p.green, p.blue, p.alpha})
                    row.insert(row.end(), {sample, static_cast<png_byte>(sample ^ 0x5A)});
                break;
            case Form::Grey8:
                colourType = PNG_COLOR_TYPE_GRAY;
                row.push_back(p.red);
                break;
            case Form::GreyAlpha8:
                colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
                row.insert(row.end(), {p.red, p.alpha});
                break;
            case Form::Grey2:
                colourType = PNG_COLOR_TYPE_GRAY;
                bitDepth = 2;
                if (x % 4 == 0)
                    row.push_back(0);
                // Four pixels to a byte, the leftmost in the top bits. Grey 170 is level 2; as the
                // second pixel it is shifted by 4 and adds 0x20.
                row.back() |= static_cast<png_byte>((p.red / 85) << (6 - 2 * (x % 4)));
                break;
            }
        }
    }
    // An empty list makes writeWithLibpng leave out the transparency chunk, so an opaque palette
    // is tested without one.
    if (!anyTranslucent)
        paletteAlpha.clear();
    // Collected only when all rows are complete, because a growing row can move its bytes.
    std::vector<png_bytep> rows;
    for (auto& row : rowBytes)
        rows.push_back(row.data());

    std::vector<unsigned char> out;
    WriteJob job{&f, colourType, bitDepth, &palette, &paletteAlpha, rows.data(), &out};
    if (!writeWithLibpng(&job))
        throw std::runtime_error("libpng could not write the fixture");
    return out;
}

void setHeaderSize(std::vector<unsigned char>& png, uint32_t width, uint32_t height)
{
    // Signature (8), chunk length (4), "IHDR" (4), width, height, 5 more bytes, CRC.
    putBigEndian(&png[16], width);
    putBigEndian(&png[20], height);
    // Comes after both sizes are in place, since the checksum covers them: 4 bytes of chunk type
    // and 13 of data from byte 12, with the result at byte 29.
    putBigEndian(&png[29], crc32Of(&png[12], 17));
}

std::vector<uint8_t> expectedDib(const std::vector<Rgba>& pixels, int width, int height)
{
    std::vector<uint8_t> dib(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba& p = pixels[size_t(y) * width + x];
            uint8_t* out = &dib[(size_t(height - 1 - y) * width + x) * 4];
            // The memory starts as zeros, so a transparent pixel loses its colour by being
            // skipped.
            if (p.alpha == 0)
                continue;
            out[0] = static_cast<uint8_t>(p.blue * p.alpha / 256);
            out[1] = static_cast<uint8_t>(p.green * p.alpha / 256);
            out[2] = static_cast<uint8_t>(p.red * p.alpha / 256);
            out[3] = p.alpha;
        }
    }
    return dib;
}

void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        throw std::runtime_error("cannot write " + path);
    // An empty vector may have a null data pointer; the file is still created, with length 0.
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

std::string testPath(const std::string& name)
{
    const char* home = std::getenv("KX_TEST_HOME");
    return std::string(home != nullptr ? home : "/tmp") + "/" + name;
}

std::string writeRgbaPicture(const std::string& name, int width, int height, const std::vector<Rgba>& pixels)
{
    PngFixture f;
    f.width = width;
    f.height = height;
    f.pixels = pixels;
    const std::string path = testPath(name);
    writeBytes(path, encodePng(f));
    return path;
}

// Twenty pixels, five to a row. Among them are alphas at and near both ends: at alpha 1, blue 99
// premultiplies to 99 / 256, which truncates to 0 while the alpha stays 1.
std::vector<Rgba> samplePicture(bool opaque)
{
    std::vector<Rgba> pixels = {
        {255, 255, 255, 255}, {0, 0, 0, 255},       {200, 100, 50, 128}, {10, 20, 30, 0},    {255, 0, 0, 255},
        {0, 255, 0, 255},     {0, 0, 255, 255},     {128, 128, 128, 64}, {255, 255, 255, 0}, {1, 2, 3, 255},
        {40, 80, 120, 255},   {250, 5, 128, 200},   {33, 66, 99, 1},     {77, 0, 77, 255},   {9, 9, 9, 9},
        {100, 150, 200, 255}, {255, 255, 255, 254}, {0, 0, 0, 0},        {12, 34, 56, 255},  {90, 60, 30, 255},
    };
    // Only alpha changes, so colours hidden under alpha 0, such as 10, 20, 30, become visible in
    // the opaque picture.
    if (opaque)
        for (Rgba& p : pixels)
            p.alpha = 255;
    return pixels;
}
