// A picture button: a "BUTTON" (or an automatic check box, as a toggle) that paints
// itself: an optional border and one of three pictures from one PNG file, the normal
// one, a washed-out one while disabled and a darkened one while pushed. Clicks reach
// the listeners as for NativeButton.
//
// The button draws only its border and its picture, blended over what lies beneath
// it; the window system repaints the parent beneath it first (the toolkit's windows
// are composited), so repeated paints give the same pixels.
//
// Owned by its native window (see NativeControl.h); the three pictures are owned by the
// object. Application thread only.
#pragma once

#include <memory>
#include <string>

#include "gui/CBitmap.h"
#include "gui/NativeButton.h"

namespace korvex::KVX {

class NativeButtonBitmap : public NativeButton {
public:
    // Makes the button (WS_CHILD | WS_VISIBLE | BS_BITMAP, with BS_AUTOCHECKBOX when
    // toggle; no font), loads the three pictures from pngPath, centres the picture and
    // sets a grey border of width 1. A file that cannot be loaded leaves empty pictures:
    // the button still works and draws its border.
    NativeButtonBitmap(NativeOwned* parent, HWND parentWindow, Point position, Size size, const std::wstring& text,
                       bool toggle, const std::wstring& name, int id, const std::wstring& pngPath);
    ~NativeButtonBitmap() override;

    // Border on, width 3 when thick (else 1), colour as red, green, blue, alpha in 0 to
    // 255 (alpha unused). True.
    bool setBorder(const float colour[4], bool thick);

    bool hasBorder() const { return _border; }
    int getBorderWidth() const { return _borderWidth; }
    // Where the picture goes, in client coordinates (centred, not rounded).
    const BitmapRect& getImageRect() const { return _imageRect; }

protected:
    // WM_PAINT with a non-empty update rectangle paints the button here; everything else
    // goes to the saved procedure.
    LRESULT controlMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void paintButton(HDC hdc);

    bool _border = true;
    int _borderWidth = 1;
    float _borderColour[4] = {128, 128, 128, 255};
    std::unique_ptr<CBitmap> _normal;
    std::unique_ptr<CBitmap> _disabled;
    std::unique_ptr<CBitmap> _pressed;
    BitmapRect _imageRect;
};

}  // namespace korvex::KVX
