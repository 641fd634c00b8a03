// A picture from a PNG file: decoded into a 32-bit DIB section (bytes blue, green,
// red, alpha; rows bottom-up; colours premultiplied by alpha) and drawn with
// AlphaBlend. Also the two whole-picture colour operations that derive a picture
// button's disabled and pressed looks from its normal picture.
//
// Application thread only. The object owns its bitmap (and an optional mask); it is
// reference counted (CBaseObject) and also simply deleted by its owner.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gui/CBaseObject.h"
#include "gui/PngStream.h"

namespace korvex {

// Where a picture goes, in the destination's coordinates; truncated toward zero for GDI.
struct BitmapRect {
    float top = 0;
    float left = 0;
    float bottom = 0;
    float right = 0;
};

// A source position inside the picture; truncated toward zero for GDI.
struct BitmapOffset {
    float x = 0;
    float y = 0;
};

struct BitmapColour {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 0;
};

class CBitmap : public CBaseObject {
public:
    // Empty: no picture.
    CBitmap();
    // Both load the file at once; a file that cannot be loaded leaves an empty picture.
    explicit CBitmap(const std::string& path);
    explicit CBitmap(const std::wstring& path);
    // Deletes the bitmap and the mask.
    ~CBitmap() override;

    // Draws the picture into the rectangle from the offset: blended with its alpha, or
    // by the transparent colour when the picture has no alpha. Nothing when empty.
    virtual void draw(HDC hdc, BitmapRect rect, BitmapOffset offset);
    // Blends the picture (per-pixel alpha when it has alpha) at a constant alpha.
    virtual void drawAlphaBlend(HDC hdc, BitmapRect rect, BitmapOffset offset, uint8_t alpha);
    // Deletes the bitmap and the mask; width and height 0.
    virtual void dispose();
    // Decodes a PNG from the stream. False (and the object empty) when the decoder,
    // the header or the bitmap cannot be made; data that ends early or is corrupt later
    // keeps the rows decoded so far and still gives true.
    virtual bool loadPNG(PngStream& stream);
    // Replaces the picture by the file's. False (and the object empty) when the file
    // cannot be read or its picture cannot be decoded.
    virtual bool loadFromFile(const std::string& path);
    virtual bool loadFromFile(const std::wstring& path);

    // Red in the lowest byte, then green, blue, alpha.
    void setTransparentColor(uint32_t colour);
    bool isLoaded() const { return _bitmap != nullptr; }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    HBITMAP getHandle() const { return _bitmap; }

    // Copies the source's pixels that are not the colour: through the mask when there
    // is one, else with TransparentBlt.
    void drawTransparent(HDC hdc, BitmapRect rect, BitmapOffset offset, HDC source, int width, int height,
                         HBITMAP mask, COLORREF colour);
    // Every pixel moves towards the colour by the factor (0: unchanged, 1: the colour);
    // a pixel whose new alpha is 0 becomes 0.
    void blendColour(BitmapColour colour, float factor);
    // Adds (channel - 127, at most 127) to each channel and multiplies the colours by
    // the new alpha again; (127, 127, 127, 127) only re-multiplies.
    void adjustColours(BitmapColour colour);

    // The whole file, when it is a regular file of at most PngDecoder::kMaxFileBytes bytes.
    static bool readFile(const std::string& path, std::vector<unsigned char>& data);
    static bool readFile(const std::wstring& path, std::vector<unsigned char>& data);

private:
    int _width = 0;
    int _height = 0;
    BitmapColour _transparentColour{255, 255, 255, 0};
    bool _noAlpha = true;
    HBITMAP _bitmap = nullptr;
    HBITMAP _mask = nullptr;
};

}  // namespace korvex
