/*
 * Holds a picture decoded from PNG, draws it and changes its colours in place. Loading reads the
 * file into memory, wraps it in a stream and takes the bitmap and its size from the decoder.
 * Drawing selects the bitmap into a source context and then blends it by alpha, or leaves out a
 * transparent colour or masked area when _noAlpha is set. The colour changes copy the pixels out,
 * edit them and write them back, relying on _width and _height matching the bitmap.
 */
#include "gui/CBitmap.h"

#include <algorithm>
#include <vector>

#include "gui/PngDecoder.h"
#include "gui/SelectedBitmap.h"
#include "runtime/TextConversion.h"

namespace korvex {

namespace {

int truncated(float value) { return static_cast<int>(value); }

// Drops the fraction and keeps the low eight bits, so 138.75 gives 138, while 256 wraps to 0
// instead of stopping at 255.
uint8_t cutToByte(float value) { return static_cast<uint8_t>(static_cast<int>(value) & 0xFF); }

}  // namespace

CBitmap::CBitmap() = default;

CBitmap::CBitmap(const std::string& path) { loadFromFile(path); }

CBitmap::CBitmap(const std::wstring& path) { loadFromFile(path); }

CBitmap::~CBitmap() { deletePicture(_bitmap, _mask); }

void CBitmap::draw(HDC hdc, BitmapRect rect, BitmapOffset offset)
{
    if (_bitmap == nullptr)
        return;
    // A picture with its own alpha channel is blended at full strength, 255, so only the alpha of
    // its pixels decides what shows through.
    if (!_noAlpha) {
        drawAlphaBlend(hdc, rect, offset, 255);
        return;
    }
    SelectedBitmap source(hdc, _bitmap);
    BITMAP info{};
    GetObject(_bitmap, sizeof(info), &info);
    POINT size{info.bmWidth, info.bmHeight};
    DPtoLP(hdc, &size, 1);
    drawTransparent(hdc, rect, offset, source.dc(), size.x, size.y, _mask,
                    RGB(_transparentColour.red, _transparentColour.green, _transparentColour.blue));
}

void CBitmap::drawAlphaBlend(HDC hdc, BitmapRect rect, BitmapOffset offset, uint8_t alpha)
{
    if (_bitmap == nullptr)
        return;
    SelectedBitmap source(hdc, _bitmap);
    // The difference is truncated, not the two edges: from 0.5 to 10.4 the width is 9.9, cut to 9,
    // although the edges alone would give 10.
    const int width = truncated(rect.right - rect.left);
    const int height = truncated(rect.bottom - rect.top);
    // With AC_SRC_ALPHA each pixel's alpha is combined with the constant one, and the colours must
    // already be multiplied by alpha. Without it only the constant alpha counts.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha, static_cast<BYTE>(_noAlpha ? 0 : AC_SRC_ALPHA)};
    // Source and target share one size, so the picture is cut to the rectangle and never scaled.
    AlphaBlend(hdc, truncated(rect.left), truncated(rect.top), width, height, source.dc(), truncated(offset.x),
               truncated(offset.y), width, height, blend);
}

// The transparent colour survives this and still applies to the next picture loaded.
void CBitmap::dispose()
{
    deletePicture(_bitmap, _mask);
    _width = 0;
    _height = 0;
    _noAlpha = false;
}

bool CBitmap::loadPNG(PngStream& stream)
{
    // A picture decoded over another replaces it.
    dispose();
    PngPicture picture;
    const bool decoded = PngDecoder::decode(stream, picture);
    // The decoder's output is taken over whether or not decoding succeeded; callers learn of a
    // failure from the return value.
    _bitmap = picture.bitmap;
    _width = picture.width;
    _height = picture.height;
    _noAlpha = false;
    return decoded;
}

bool CBitmap::loadFromFile(const std::string& path)
{
    // The old picture goes before the file is read, so a file that can't be read leaves the object
    // empty instead of showing the previous picture.
    dispose();
    std::vector<unsigned char> data;
    if (!readFile(path, data))
        return false;
    PngStream stream = PngDecoder::streamOver(data);
    return loadPNG(stream);
}

bool CBitmap::loadFromFile(const std::wstring& path) { return loadFromFile(toNarrow(path)); }

// Red is in the lowest byte, as in a COLORREF: 0x00FF8040 gives red 64, green 128 and blue 255.
void CBitmap::setTransparentColor(uint32_t colour)
{
    _transparentColour.red = static_cast<uint8_t>(colour & 0xFF);
    _transparentColour.green = static_cast<uint8_t>((colour >> 8) & 0xFF);
    _transparentColour.blue = static_cast<uint8_t>((colour >> 16) & 0xFF);
    _transparentColour.alpha = static_cast<uint8_t>((colour >> 24) & 0xFF);
}

void CBitmap::drawTransparent(HDC hdc, BitmapRect rect, BitmapOffset offset, HDC source, int /*width*/,
                              int /*height*/, HBITMAP mask, COLORREF colour)
{
    const int x = truncated(rect.left);
    const int y = truncated(rect.top);
    const int width = truncated(rect.right - rect.left);
    const int height = truncated(rect.bottom - rect.top);
    const int sourceX = truncated(offset.x);
    const int sourceY = truncated(offset.y);
    // Without a mask, pixels of the given colour are left out. With one, the mask alone decides
    // and the colour is not used.
    if (mask == nullptr) {
        TransparentBlt(hdc, x, y, width, height, source, sourceX, sourceY, width, height, colour);
        return;
    }
    drawThroughMask(hdc, x, y, width, height, source, sourceX, sourceY, mask);
}

// Mixes every pixel with the colour: factor 0 keeps the picture and 1 replaces it. A channel of
// 100 mixed with 255 at 0.25 gives 63.75 + 75 = 138.75, stored as 138. Factors outside 0 to 1 can
// wrap in cutToByte.
void CBitmap::blendColour(BitmapColour colour, float factor)
{
    if (_bitmap == nullptr)
        return;
    // Four bytes per pixel without row padding: 10 by 20 pixels take 800 bytes.
    std::vector<uint8_t> pixels(size_t(_width) * size_t(_height) * 4u);
    GetBitmapBits(_bitmap, static_cast<LONG>(pixels.size()), pixels.data());
    const float keep = 1.0f - factor;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        uint8_t* pixel = &pixels[i];  // blue, green, red, alpha
        const uint8_t alpha = cutToByte(colour.alpha * factor + pixel[3] * keep);
        // A pixel that ends fully transparent must lose its colour too, because alpha blending
        // would otherwise still add that colour to the target.
        if (alpha == 0) {
            pixel[0] = pixel[1] = pixel[2] = pixel[3] = 0;
            continue;
        }
        pixel[0] = cutToByte(colour.blue * factor + pixel[0] * keep);
        pixel[1] = cutToByte(colour.green * factor + pixel[1] * keep);
        pixel[2] = cutToByte(colour.red * factor + pixel[2] * keep);
        pixel[3] = alpha;
    }
    // The edits so far were made to a copy; this puts them into the bitmap.
    SetBitmapBits(_bitmap, static_cast<DWORD>(pixels.size()), pixels.data());
}

void CBitmap::adjustColours(BitmapColour colour)
{
    if (_bitmap == nullptr)
        return;
    // 127 means no change, 0 takes 127 away, and 255 would add 128 but is limited to 127.
    auto change = [](uint8_t channel) { return std::min(int(channel) - 127, 127); };
    const int blueChange = change(colour.blue);
    const int greenChange = change(colour.green);
    const int redChange = change(colour.red);
    const int alphaChange = change(colour.alpha);
    std::vector<uint8_t> pixels(size_t(_width) * size_t(_height) * 4u);
    GetBitmapBits(_bitmap, static_cast<LONG>(pixels.size()), pixels.data());
    for (size_t i = 0; i < pixels.size(); i += 4) {
        uint8_t* pixel = &pixels[i];  // blue, green, red, alpha
        // Only the upper end is limited here; zero and below are handled by the clearing branch
        // that follows.
        const int alpha = std::min(pixel[3] + alphaChange, 255);
        if (alpha <= 0) {
            pixel[0] = pixel[1] = pixel[2] = pixel[3] = 0;
            continue;
        }
        // Limits the shifted channel to a byte, then scales it by the new alpha: 200 at alpha 128
        // becomes 100. Dividing by 256 keeps the result below alpha, as blending with
        // premultiplied colours requires.
        auto remultiplied = [alpha](int sum) {
            return static_cast<uint8_t>(std::clamp(sum, 0, 255) * alpha / 256);
        };
        pixel[0] = remultiplied(pixel[0] + blueChange);
        pixel[1] = remultiplied(pixel[1] + greenChange);
        pixel[2] = remultiplied(pixel[2] + redChange);
        pixel[3] = static_cast<uint8_t>(alpha);
    }
    SetBitmapBits(_bitmap, static_cast<DWORD>(pixels.size()), pixels.data());
}

bool CBitmap::readFile(const std::string& path, std::vector<unsigned char>& data)
{
    return PngDecoder::readFile(path, data);
}

// The decoder is given a narrow path, so a wide one is converted first.
bool CBitmap::readFile(const std::wstring& path, std::vector<unsigned char>& data)
{
    return PngDecoder::readFile(toNarrow(path), data);
}

}  // namespace korvex
