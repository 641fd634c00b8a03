// The demo window shown by the X11 presenter on a real X server (Xvfb): the screen
// shows the same pixels as the window's picture, and X input, exposure and the close
// request reach the window as messages.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "MessageLog.h"
#include "PngImage.h"
#include "ThreadCpuTime.h"
#include "WindowDemo.h"
#include "XPeer.h"
#include "kx/WindowPresenter.h"
#include "kx/WindowTestAPI.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

using namespace korvex::demo;

namespace {

// A screenshot of the whole X screen, through the X tools.
bool screenshot(const std::string& png)
{
    const std::string xwd = testFilePath("screen.xwd");
    const std::string cmd = "xwd -root -silent -out '" + xwd + "' && convert 'xwd:" + xwd + "' 'png:" + png + "'";
    return std::system(cmd.c_str()) == 0;
}

int differencesOnScreen(HWND hwnd, const char* name)
{
    const std::string winPng = testFilePath(std::string(name) + "-window.png");
    const std::string screenPng = testFilePath(std::string(name) + "-screen.png");
    if (!kxWriteWindowPng(hwnd, winPng.c_str()) || !screenshot(screenPng)) {
        return -1;
    }
    PngImage win;
    PngImage screen;
    if (!win.load(winPng) || !screen.load(screenPng)) {
        return -1;
    }
    RECT r;
    GetWindowRect(hwnd, &r);
    int differences = 0;
    for (int y = 0; y < win.height(); ++y) {
        for (int x = 0; x < win.width(); ++x) {
            differences += win.at(x, y) != screen.at(r.left + x, r.top + y);
        }
    }
    return differences;
}

void runFor(int ms)
{
    kxRunFor(static_cast<DWORD>(ms));
    kxRunUntilIdle(5000);
}

}  // namespace

TEST(WindowDemoX11, ShowsARealXWindowThatMatchesItsPicture)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    ASSERT_STREQ(kxGetPresenterName(), "x11");
    WindowDemo demo;
    demo.show();
    ASSERT_TRUE(kxRunUntilIdle(5000));
    RECT r;
    GetWindowRect(demo.window(), &r);
    EXPECT_EQ(r.right - r.left, DemoLayout::kWindowWidth);
    EXPECT_EQ(r.bottom - r.top, DemoLayout::kWindowHeight);
    EXPECT_EQ(differencesOnScreen(demo.window(), "shown"), 0);

    XPeer peer;
    ASSERT_NE(peer.display(), nullptr);
    const ::Window xid = peer.findByTitle("Window system demo");
    ASSERT_NE(xid, 0u);

    // Exposure is answered from the window's picture.
    peer.scribbleAndExpose(xid);
    runFor(200);
    EXPECT_EQ(differencesOnScreen(demo.window(), "exposed"), 0);

    // A click from X reaches the button.
    const int bx = DemoLayout::kPanelX + DemoLayout::kButtonX + 30;
    const int by = DemoLayout::kPanelY + DemoLayout::kButtonY + 20;
    peer.button(xid, bx, by, true);
    runFor(200);
    EXPECT_EQ(kxGetWindowPixel(demo.window(), bx, by), kButtonPressed);
    EXPECT_EQ(differencesOnScreen(demo.window(), "pressed"), 0);
    peer.button(xid, bx, by, false);
    runFor(200);
    EXPECT_EQ(demo.clicks(), 1);
    EXPECT_EQ(differencesOnScreen(demo.window(), "released"), 0);

    // The window manager's close request destroys the window and ends the loop.
    peer.closeRequest(xid);
    EXPECT_FALSE(kxRunFor(2000));
    EXPECT_TRUE(demo.closed());
    MSG m;
    EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), FALSE) << "the quit request was put back for the program's loop";
}

TEST(WindowDemoX11, KeysPointerAndWheelFromXBecomeMessages)
{
    ASSERT_STREQ(kxGetPresenterName(), "x11");
    HWND w = CreateWindowExW(0, testClass(L"KxX11Logging"), L"X input", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 100,
                             200, 150, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    SetFocus(w);
    ASSERT_TRUE(kxRunUntilIdle(5000));
    XPeer peer;
    const ::Window xid = peer.findByTitle("X input");
    ASSERT_NE(xid, 0u);
    MessageLog::get().clear();
    peer.key(xid, XK_Shift_L, 0, true);
    peer.key(xid, XK_a, ShiftMask, true);
    peer.key(xid, XK_a, ShiftMask, false);
    peer.key(xid, XK_Shift_L, ShiftMask, false);
    peer.key(xid, XK_Return, 0, true);
    peer.motion(xid, 30, 40);
    peer.wheel(xid, 30, 40, Button5);
    runFor(200);
    const MessageLog& log = MessageLog::get();
    auto downs = log.only(WM_KEYDOWN);
    ASSERT_GE(downs.size(), 3u);
    EXPECT_EQ(downs[0].wParam, static_cast<WPARAM>(VK_SHIFT));
    EXPECT_EQ(downs[1].wParam, static_cast<WPARAM>('A'));
    EXPECT_EQ(downs[2].wParam, static_cast<WPARAM>(VK_RETURN));
    auto chars = log.only(WM_CHAR);
    ASSERT_EQ(chars.size(), 2u);
    EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>(L'A'));
    EXPECT_EQ(chars[1].wParam, static_cast<WPARAM>(L'\r'));
    auto moves = log.only(WM_MOUSEMOVE);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(GET_X_LPARAM(moves.back().lParam), 30);
    EXPECT_EQ(GET_Y_LPARAM(moves.back().lParam), 40);
    auto wheel = log.only(WM_MOUSEWHEEL);
    ASSERT_EQ(wheel.size(), 1u);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[0].wParam), -WHEEL_DELTA);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(GET_X_LPARAM(wheel[0].lParam), r.left + 30);
    DestroyWindow(w);
}

TEST(WindowDemoX11, WaitingForATimerWithAnXWindowShownUsesNoProcessor)
{
    ASSERT_STREQ(kxGetPresenterName(), "x11");
    HWND w = CreateWindowExW(0, testClass(L"KxX11Idle"), L"X idle", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200,
                             150, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(kxRunUntilIdle(5000));
    using korvex::test::threadCpuMs;
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = threadCpuMs();
    ASSERT_NE(SetTimer(w, 7, 400, nullptr), 0u);
    MSG m{};
    while (GetMessageW(&m, nullptr, 0, 0) && !(m.message == WM_TIMER && m.hwnd == w)) {
        DispatchMessageW(&m);
    }
    const double cpu = threadCpuMs() - cpu0;
    const double waited = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    KillTimer(w, 7);
    DestroyWindow(w);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
    EXPECT_GE(waited, 350.0);
    EXPECT_LT(cpu, 50.0) << "the loop must block on the X connection and the timer, not spin";
}
