// The drawing object every toolkit paint operation receives: a device context (not
// owned), the size of the area being painted and a current colour, with GDI drawing in
// float coordinates (truncated toward zero for every GDI call).
//
// A context lives for one paint, made on the stack around the paint call; it owns
// nothing and releases nothing. Application thread only.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace korvex::KVX {

class Font;
class Image;

struct Point {
    float x = 0;
    float y = 0;
};

struct Size {
    float width = 0;
    float height = 0;
};

// x, y, width, height.
struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

struct Colour {
    float red = 0;    // 0 to 1
    float green = 0;  // 0 to 1
    float blue = 0;   // 0 to 1
    float alpha = 255;  // 0 to 255, stored but not used for painting
};

// The GDI colour of red, green and blue in 0 to 1: each times 255, truncated toward zero
// and cut to 8 bits.
inline COLORREF toCOLORREF(float red, float green, float blue)
{
    auto byte = [](float value) { return static_cast<BYTE>(static_cast<int>(value * 255.0f) & 0xFF); };
    return RGB(byte(red), byte(green), byte(blue));
}

class DrawContext {
public:
    // No device context; size (-1, -1).
    DrawContext();
    DrawContext(HDC hdc, Size size);
    virtual ~DrawContext() = default;

    HDC getHDC() const { return _hdc; }
    Size getSize() const { return _size; }
    const Colour& getColour() const { return _colour; }

    void setColour(float red, float green, float blue, float alpha);
    void setPenColour(float red, float green, float blue);
    void setBrushColour(float red, float green, float blue);
    void copyFrom(Point destination, Size size, DrawContext& source, Point sourcePoint);
    void beginPath();
    void endPath();
    // 0 strokes the path, 1 fills it, anything else does nothing.
    void drawPath(int mode);
    void moveTo(Point point);
    void lineTo(Point point);
    void drawLine(Point from, Point to);
    // Angles in radians, GDI's convention (counter-clockwise from the positive x axis).
    void drawAngleArc(Point centre, float radius, float startAngle, float sweepAngle);
    void frameRect(Rect rect);
    void drawArc(Rect rect);
    void drawEllipse(Rect rect);
    void drawRect(Rect rect);
    // Blends the image's picture (per-pixel alpha) at opacity 0 to 1; nothing for null.
    void drawImage(Point destination, Size size, Image* image, Point sourcePoint, float opacity);
    // The whole text with its top-left corner at the position, in the current colour,
    // transparent background. The font stays selected afterwards.
    void drawText(Point position, Font& font, const std::wstring& text);
    Size getTextSize(Font& font, const std::wstring& text, Size& size);
    void drawPolyline(const std::vector<Point>& points);
    // An operation with three arguments that draws nothing.
    void unusedDraw(int, int, int) {}

private:
    HDC _hdc = nullptr;
    Size _size{-1, -1};
    Colour _colour;
};

// A drawing context for drawing into memory.
class DrawContextMemory : public DrawContext {
public:
    DrawContextMemory() = default;
};

}  // namespace korvex::KVX
