#include "gui/DrawContext.h"

#include "gui/Font.h"
#include "gui/Image.h"
#include "gui/SelectedBitmap.h"

namespace korvex::KVX {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

int toInt(float value) { return static_cast<int>(value); }

POINT toPOINT(float x, float y) { return POINT{toInt(x), toInt(y)}; }

}  // namespace

DrawContext::DrawContext() = default;

DrawContext::DrawContext(HDC hdc, Size size) : _hdc(hdc), _size(size) {}

void DrawContext::setColour(float red, float green, float blue, float alpha)
{
    _colour = Colour{red, green, blue, alpha};
}

void DrawContext::setPenColour(float red, float green, float blue)
{
    SetDCPenColor(_hdc, toCOLORREF(red, green, blue));
}

void DrawContext::setBrushColour(float red, float green, float blue)
{
    SetDCBrushColor(_hdc, toCOLORREF(red, green, blue));
}

void DrawContext::copyFrom(Point destination, Size size, DrawContext& source, Point sourcePoint)
{
    BitBlt(_hdc, toInt(destination.x), toInt(destination.y), toInt(size.width), toInt(size.height), source.getHDC(),
           toInt(sourcePoint.x), toInt(sourcePoint.y), SRCCOPY);
}

void DrawContext::beginPath() { BeginPath(_hdc); }

void DrawContext::endPath() { EndPath(_hdc); }

void DrawContext::drawPath(int mode)
{
    if (mode == 0)
        StrokePath(_hdc);
    else if (mode == 1)
        FillPath(_hdc);
}

void DrawContext::moveTo(Point point) { MoveToEx(_hdc, toInt(point.x), toInt(point.y), nullptr); }

void DrawContext::lineTo(Point point) { LineTo(_hdc, toInt(point.x), toInt(point.y)); }

void DrawContext::drawLine(Point from, Point to)
{
    moveTo(from);
    lineTo(to);
}

void DrawContext::drawAngleArc(Point centre, float radius, float startAngle, float sweepAngle)
{
    // Truncated through int first: a float outside the unsigned range has no defined
    // conversion.
    AngleArc(_hdc, toInt(centre.x), toInt(centre.y), static_cast<DWORD>(toInt(radius)),
             static_cast<FLOAT>(startAngle * kDegreesPerRadian), static_cast<FLOAT>(sweepAngle * kDegreesPerRadian));
}

void DrawContext::frameRect(Rect rect)
{
    const float right = rect.x + rect.width;
    const float bottom = rect.y + rect.height;
    const POINT points[5] = {toPOINT(rect.x, rect.y), toPOINT(right, rect.y), toPOINT(right, bottom),
                             toPOINT(rect.x, bottom), toPOINT(rect.x, rect.y)};
    Polyline(_hdc, points, 5);
}

void DrawContext::drawArc(Rect rect)
{
    // Starting and ending at the top of the ellipse: the whole outline.
    const int topX = toInt(rect.x + rect.width / 2);
    const int topY = toInt(rect.y);
    Arc(_hdc, toInt(rect.x), toInt(rect.y), toInt(rect.x + rect.width), toInt(rect.y + rect.height), topX, topY, topX,
        topY);
}

void DrawContext::drawEllipse(Rect rect)
{
    Ellipse(_hdc, toInt(rect.x), toInt(rect.y), toInt(rect.x + rect.width), toInt(rect.y + rect.height));
}

void DrawContext::drawRect(Rect rect)
{
    Rectangle(_hdc, toInt(rect.x), toInt(rect.y), toInt(rect.x + rect.width), toInt(rect.y + rect.height));
}

void DrawContext::drawImage(Point destination, Size size, Image* image, Point sourcePoint, float opacity)
{
    if (image == nullptr)
        return;
    SelectedBitmap picture(_hdc, image->getHBITMAP());
    BLENDFUNCTION blend{};
    blend.BlendOp = AC_SRC_OVER;
    blend.SourceConstantAlpha = static_cast<BYTE>(toInt(opacity * 255.0f));
    blend.AlphaFormat = AC_SRC_ALPHA;
    const int width = toInt(size.width);
    const int height = toInt(size.height);
    AlphaBlend(_hdc, toInt(destination.x), toInt(destination.y), width, height, picture.dc(), toInt(sourcePoint.x),
               toInt(sourcePoint.y), width, height, blend);
}

void DrawContext::drawText(Point position, Font& font, const std::wstring& text)
{
    SelectObject(_hdc, font.getHFONT());
    SetTextColor(_hdc, toCOLORREF(_colour.red, _colour.green, _colour.blue));
    SetBkMode(_hdc, TRANSPARENT);
    // Only the top-left corner is given: the text is drawn unclipped from there.
    RECT bounds{toInt(position.x), toInt(position.y), toInt(position.x), toInt(position.y)};
    std::wstring buffer = text;  // the call takes writable text
    DrawTextExW(_hdc, buffer.data(), -1, &bounds, DT_NOCLIP, nullptr);
}

Size DrawContext::getTextSize(Font& font, const std::wstring& text, Size& size)
{
    SelectObject(_hdc, font.getHFONT());
    SIZE extent{};
    GetTextExtentPoint32W(_hdc, text.c_str(), static_cast<int>(text.size()), &extent);
    size = Size{static_cast<float>(extent.cx), static_cast<float>(extent.cy)};
    return size;
}

void DrawContext::drawPolyline(const std::vector<Point>& points)
{
    std::vector<POINT> converted;
    converted.reserve(points.size());
    for (const Point& point : points)
        converted.push_back(toPOINT(point.x, point.y));
    Polyline(_hdc, converted.data(), static_cast<int>(converted.size()));
}

}  // namespace korvex::KVX
