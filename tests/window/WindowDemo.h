// A small program of the window system's own: a top-level window with a painted
// background and a title text, a child panel with an alpha-blended picture and a
// label, and a button-like child that reports its clicks to the top-level window.
// Used by the demo program and by the tests that check its pixels.
#pragma once

#include <windows.h>

namespace korvex::demo {

// Where things are, in the top-level window's coordinates (its client area starts at
// its top-left corner: top-level windows have no frame of their own here).
struct DemoLayout {
    static constexpr int kWindowX = 40;
    static constexpr int kWindowY = 40;
    static constexpr int kWindowWidth = 400;
    static constexpr int kWindowHeight = 300;
    static constexpr int kPanelX = 20;
    static constexpr int kPanelY = 60;
    static constexpr int kPanelWidth = 360;
    static constexpr int kPanelHeight = 210;
    static constexpr int kPictureX = 20;   // in the panel
    static constexpr int kPictureY = 20;
    static constexpr int kPictureSize = 64;
    static constexpr int kButtonX = 200;   // in the panel
    static constexpr int kButtonY = 120;
    static constexpr int kButtonWidth = 120;
    static constexpr int kButtonHeight = 40;
    static constexpr int kButtonId = 1005;
};

// Colours the demo paints with.
constexpr COLORREF kBackground = RGB(40, 60, 90);
constexpr COLORREF kPanelBackground = RGB(230, 230, 210);
constexpr COLORREF kButtonFace = RGB(0, 120, 215);
constexpr COLORREF kButtonPressed = RGB(0, 70, 140);
constexpr COLORREF kTitleText = RGB(255, 255, 255);
// The picture: a disc of premultiplied red with alpha 128 on a transparent square.
constexpr BYTE kPictureAlpha = 128;

class WindowDemo {
public:
    // Registers the classes and creates the windows (hidden until show()).
    WindowDemo();
    ~WindowDemo();
    WindowDemo(const WindowDemo&) = delete;
    WindowDemo& operator=(const WindowDemo&) = delete;

    void show();
    HWND window() const { return _window; }
    HWND panel() const { return _panel; }
    HWND button() const { return _button; }
    int clicks() const { return _clicks; }
    bool closed() const { return _window == nullptr; }

private:
    static LRESULT CALLBACK windowProc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK panelProc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK buttonProc(HWND, UINT, WPARAM, LPARAM);
    void paintWindow(HDC hdc);
    void paintPanel(HDC hdc);

    HWND _window = nullptr;
    HWND _panel = nullptr;
    HWND _button = nullptr;
    HBITMAP _picture = nullptr;
    HFONT _titleFont = nullptr;
    int _clicks = 0;
};

}  // namespace korvex::demo
