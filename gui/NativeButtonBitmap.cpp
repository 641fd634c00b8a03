#include "gui/NativeButtonBitmap.h"

namespace korvex::KVX {

namespace {

int truncated(float value) { return static_cast<int>(value); }

BYTE colourByte(float value) { return static_cast<BYTE>(static_cast<int>(value) & 0xFF); }

}  // namespace

NativeButtonBitmap::NativeButtonBitmap(NativeOwned* parent, HWND parentWindow, Point position, Size size,
                                       const std::wstring& text, bool toggle, const std::wstring& name, int id,
                                       const std::wstring& pngPath)
    : NativeButton(parent, parentWindow, position, size, text,
                   WS_CHILD | WS_VISIBLE | BS_BITMAP | (toggle ? BS_AUTOCHECKBOX : 0), false, true, name, id)
{
    _normal = std::make_unique<CBitmap>(pngPath);
    _disabled = std::make_unique<CBitmap>(pngPath);
    _disabled->blendColour(korvex::BitmapColour{127, 127, 127, 127}, 0.75f);
    _pressed = std::make_unique<CBitmap>(pngPath);
    _pressed->adjustColours(korvex::BitmapColour{0x66, 0x66, 0x66, 0x9F});

    const float pictureWidth = static_cast<float>(_normal->getWidth());
    const float pictureHeight = static_cast<float>(_normal->getHeight());
    _imageRect.left = (_size.width - pictureWidth) / 2;
    _imageRect.top = (_size.height - pictureHeight) / 2;
    _imageRect.right = _imageRect.left + pictureWidth;
    _imageRect.bottom = _imageRect.top + pictureHeight;

    subclass();
}

NativeButtonBitmap::~NativeButtonBitmap() = default;

bool NativeButtonBitmap::setBorder(const float colour[4], bool thick)
{
    _border = true;
    _borderWidth = thick ? 3 : 1;
    for (int i = 0; i < 4; ++i)
        _borderColour[i] = colour[i];
    return true;
}

LRESULT NativeButtonBitmap::controlMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT && paintUpdate(_hwnd, [this](DrawContext& context, const RECT&) {
            paintButton(context.getHDC());
        }))
        return 0;
    return NativeButton::controlMessage(message, wParam, lParam);
}

void NativeButtonBitmap::paintButton(HDC hdc)
{
    if (_border) {
        HPEN pen = CreatePen(PS_SOLID, _borderWidth,
                             RGB(colourByte(_borderColour[0]), colourByte(_borderColour[1]),
                                 colourByte(_borderColour[2])));
        HGDIOBJ oldPen = SelectObject(hdc, pen);
        const int inset = _borderWidth / 2;
        const int right = truncated(_size.width - inset - 1);
        const int bottom = truncated(_size.height - inset - 1);
        MoveToEx(hdc, inset, inset, nullptr);
        LineTo(hdc, right, inset);
        LineTo(hdc, right, bottom);
        LineTo(hdc, inset, bottom);
        LineTo(hdc, inset, inset);
        SelectObject(hdc, oldPen);
        DeleteObject(pen);
    }

    CBitmap* picture = _normal.get();
    if (IsWindowEnabled(_hwnd) == 0)
        picture = _disabled.get();
    else if (SendMessageW(_hwnd, BM_GETSTATE, 0, 0) & BST_PUSHED)
        picture = _pressed.get();
    picture->draw(hdc, _imageRect, korvex::BitmapOffset{0, 0});
}

}  // namespace korvex::KVX
