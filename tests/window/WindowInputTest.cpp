// Input: mouse messages and their parameters, hit-testing past hidden and disabled
// windows, capture, double clicks, activation by click, focus and keys, wheel, cursor
// and mouse-leave tracking.
#include <gtest/gtest.h>

#include <windows.h>

#include "MessageLog.h"
#include "kx/WindowTestAPI.h"

namespace {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dblClass = testClass(L"KxInputDbl", loggingProc, CS_DBLCLKS, nullptr, LoadCursorW(nullptr, IDC_ARROW));
        plainClass = testClass(L"KxInputPlain", loggingProc, 0, nullptr, LoadCursorW(nullptr, IDC_HAND));
        top = CreateWindowExW(0, dblClass, L"top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                              nullptr, nullptr, nullptr);
        // Made first, the hidden window lies over a.
        hiddenOverA = CreateWindowExW(0, dblClass, L"h", WS_CHILD, 60, 60, 40, 20, top, nullptr, nullptr, nullptr);
        a = child(dblClass, 50, 50, 100, 50);
        disabled = child(plainClass, 200, 20, 60, 40);
        EnableWindow(disabled, FALSE);
        plain = child(plainClass, 200, 120, 60, 40);
        kxRunUntilIdle(2000);
        MessageLog::get().clear();
    }
    void TearDown() override
    {
        DestroyWindow(top);
        pump();
    }
    HWND child(const wchar_t* cls, int x, int y, int w, int h)
    {
        return CreateWindowExW(0, cls, L"", WS_CHILD | WS_VISIBLE, x, y, w, h, top, nullptr, nullptr, nullptr);
    }
    std::vector<LoggedMessage> mouse(HWND h)
    {
        std::vector<LoggedMessage> out;
        for (const auto& e : MessageLog::get().entries) {
            if (e.hwnd == h && e.msg >= WM_MOUSEFIRST && e.msg <= WM_MOUSELAST) {
                out.push_back(e);
            }
        }
        return out;
    }
    std::vector<UINT> buttons(HWND h)
    {
        std::vector<UINT> out;
        for (const auto& e : mouse(h)) {
            if (e.msg != WM_MOUSEMOVE) {
                out.push_back(e.msg);
            }
        }
        return out;
    }
    const wchar_t* dblClass = nullptr;
    const wchar_t* plainClass = nullptr;
    HWND top = nullptr;
    HWND a = nullptr;
    HWND hiddenOverA = nullptr;
    HWND disabled = nullptr;
    HWND plain = nullptr;
};

}  // namespace

TEST_F(InputTest, ButtonMessagesCarryClientCoordinatesAndKeyFlags)
{
    kxInjectKey(VK_SHIFT, TRUE, 0);
    kxInjectMouseButton(a, 10, 20, KX_MOUSE_LEFT, TRUE);
    kxInjectMouseButton(a, 11, 21, KX_MOUSE_RIGHT, TRUE);
    kxInjectMouseButton(a, 12, 22, KX_MOUSE_LEFT, FALSE);
    kxInjectKey(VK_SHIFT, FALSE, 0);
    kxInjectMouseButton(a, 13, 23, KX_MOUSE_RIGHT, FALSE);
    kxRunUntilIdle(2000);
    std::vector<LoggedMessage> got;
    for (const auto& e : mouse(a)) {
        if (e.msg != WM_MOUSEMOVE) {
            got.push_back(e);
        }
    }
    ASSERT_EQ(got.size(), 4u);
    struct Expect {
        UINT msg;
        WPARAM keys;
        int x, y;
    };
    const Expect expected[] = {
        {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, 10, 20},
        {WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON | MK_SHIFT, 11, 21},
        {WM_LBUTTONUP, MK_RBUTTON | MK_SHIFT, 12, 22},
        {WM_RBUTTONUP, 0, 13, 23},
    };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(got[i].msg, expected[i].msg) << i;
        EXPECT_EQ(got[i].wParam, expected[i].keys) << i;
        EXPECT_EQ(GET_X_LPARAM(got[i].lParam), expected[i].x) << i;
        EXPECT_EQ(GET_Y_LPARAM(got[i].lParam), expected[i].y) << i;
    }
    // DefWindowProc turned the right button's release into WM_CONTEXTMENU.
    EXPECT_FALSE(MessageLog::get().only(WM_CONTEXTMENU).empty());
}

TEST_F(InputTest, HitTestingSkipsHiddenAndDisabledWindows)
{
    // The hidden window lies over a: the click goes to a.
    kxInjectClick(top, 70, 65);
    // The disabled window's area belongs to its parent.
    kxInjectClick(top, 210, 30);
    kxRunUntilIdle(2000);
    const std::vector<UINT> click = {WM_LBUTTONDOWN, WM_LBUTTONUP};
    EXPECT_EQ(buttons(a), click);
    EXPECT_TRUE(mouse(hiddenOverA).empty());
    EXPECT_TRUE(mouse(disabled).empty());
    const std::vector<LoggedMessage> onTop = mouse(top);
    ASSERT_FALSE(onTop.empty());
    EXPECT_EQ(buttons(top), click);
    EXPECT_EQ(GET_X_LPARAM(onTop.back().lParam), 210);
    EXPECT_EQ(GET_Y_LPARAM(onTop.back().lParam), 30);
    EXPECT_EQ(WindowFromPoint(POINT{100 + 210, 100 + 30}), top);
    EXPECT_EQ(ChildWindowFromPointEx(top, POINT{210, 30}, CWP_ALL), disabled);
    EXPECT_EQ(ChildWindowFromPointEx(top, POINT{210, 30}, CWP_SKIPDISABLED), top);
}

namespace {

// Lets the mouse through to what lies beneath, as a group box does.
LRESULT CALLBACK transparentProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    MessageLog::get().add(h, m, w, l);
    if (m == WM_NCHITTEST) {
        return HTTRANSPARENT;
    }
    return DefWindowProcW(h, m, w, l);
}

}  // namespace

TEST_F(InputTest, ClicksGoToTheTopSiblingOrBeneathATransparentOne)
{
    HWND upper = child(plainClass, 10, 110, 60, 40);   // made first: on top
    HWND lower = child(plainClass, 40, 130, 60, 40);
    HWND frame = child(testClass(L"KxInputTransparent", transparentProc), 110, 105, 80, 90);
    HWND inside = child(plainClass, 120, 120, 50, 30);   // below the frame that surrounds it
    kxRunUntilIdle(2000);
    MessageLog::get().clear();
    const std::vector<UINT> click = {WM_LBUTTONDOWN, WM_LBUTTONUP};
    struct Case {
        int x, y;
        HWND expected;
        const char* what;
    } cases[] = {
        {55, 140, upper, "the overlap belongs to the sibling on top"},
        {90, 160, lower, "the lower sibling where it shows"},
        {130, 130, inside, "through the transparent frame to the sibling beneath"},
        {115, 185, top, "through the frame with nothing beneath: the parent"},
    };
    for (const Case& c : cases) {
        MessageLog::get().clear();
        kxInjectClick(top, c.x, c.y);
        kxRunUntilIdle(2000);
        EXPECT_EQ(buttons(c.expected), click) << c.what;
        for (HWND other : {upper, lower, frame, inside, top}) {
            if (other != c.expected) {
                EXPECT_TRUE(buttons(other).empty()) << c.what;
            }
        }
    }
}

TEST_F(InputTest, CaptureTakesTheMouseWhereverItIs)
{
    EXPECT_EQ(SetCapture(a), nullptr);
    EXPECT_EQ(GetCapture(), a);
    kxInjectMouseMove(a, -30, -40);     // outside a, inside top
    kxRunUntilIdle(2000);               // (moves waiting together are merged)
    kxInjectMouseMove(top, 500, 400);   // outside the top-level window
    kxRunUntilIdle(2000);
    std::vector<LoggedMessage> moves = mouse(a);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), -30);
    EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), -40);
    EXPECT_EQ(GET_X_LPARAM(moves[1].lParam), 500 - 50);
    EXPECT_EQ(GET_Y_LPARAM(moves[1].lParam), 400 - 50);
    EXPECT_TRUE(mouse(top).empty());

    MessageLog::get().clear();
    EXPECT_EQ(SetCapture(plain), a);
    auto changed = MessageLog::get().only(WM_CAPTURECHANGED);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].hwnd, a);
    EXPECT_EQ(changed[0].lParam, reinterpret_cast<LPARAM>(plain));
    ReleaseCapture();
    changed = MessageLog::get().only(WM_CAPTURECHANGED);
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(changed[1].hwnd, plain);
    EXPECT_EQ(changed[1].lParam, 0);
    EXPECT_EQ(GetCapture(), nullptr);

    MessageLog::get().clear();
    kxInjectMouseMove(a, -30, -40);
    kxRunUntilIdle(2000);
    EXPECT_TRUE(mouse(a).empty()) << "without capture the move goes to the window under the pointer";
    EXPECT_EQ(mouse(top).size(), 1u);

    // Destroying the capture window releases the capture.
    SetCapture(plain);
    DestroyWindow(plain);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(InputTest, DoubleClicksNeedTheClassStyleTimeAndPlace)
{
    kxInjectClick(a, 10, 10);
    kxInjectClick(a, 11, 11);
    kxInjectClick(a, 12, 12);   // a third click starts over
    kxInjectClick(plain, 10, 10);
    kxInjectClick(plain, 10, 10);
    kxRunUntilIdle(2000);
    const std::vector<UINT> dbl = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_LBUTTONDOWN,
                                   WM_LBUTTONUP};
    EXPECT_EQ(buttons(a), dbl);
    const std::vector<UINT> noDbl = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP};
    EXPECT_EQ(buttons(plain), noDbl);

    MessageLog::get().clear();
    kxInjectClick(a, 10, 10);
    kxInjectClick(a, 30, 10);   // too far for a double click
    kxRunUntilIdle(2000);
    EXPECT_EQ(buttons(a), noDbl);
    MessageLog::get().clear();
    kxInjectClick(a, 10, 10);
    Sleep(GetDoubleClickTime() + 50);
    kxInjectClick(a, 10, 10);
    kxRunUntilIdle(2000);
    EXPECT_EQ(buttons(a), noDbl);
}

TEST_F(InputTest, ClickActivatesAnInactiveWindowBeforeTheButtonMessage)
{
    HWND second = CreateWindowExW(0, dblClass, L"second", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 100, 200, 100,
                                  nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(GetActiveWindow(), second);
    MessageLog::get().clear();
    kxInjectClick(a, 5, 5);
    kxRunUntilIdle(2000);
    EXPECT_EQ(GetActiveWindow(), top);
    const MessageLog& log = MessageLog::get();
    const int mouseActivate = log.indexOf(a, WM_MOUSEACTIVATE);
    const int activate = log.indexOf(top, WM_ACTIVATE);
    const int deactivate = log.indexOf(second, WM_ACTIVATE);
    const int down = log.indexOf(a, WM_LBUTTONDOWN);
    ASSERT_GE(mouseActivate, 0);
    ASSERT_GE(activate, 0);
    ASSERT_GE(deactivate, 0);
    EXPECT_LT(mouseActivate, activate);
    EXPECT_LT(activate, down);
    EXPECT_EQ(LOWORD(log.entries[static_cast<size_t>(activate)].wParam), WA_CLICKACTIVE);
    EXPECT_EQ(LOWORD(log.entries[static_cast<size_t>(deactivate)].wParam), WA_INACTIVE);
    DestroyWindow(second);
}

TEST_F(InputTest, KeysGoToTheFocusAndTranslateToCharacters)
{
    EXPECT_NE(SetFocus(a), nullptr);
    EXPECT_EQ(GetFocus(), a);
    auto focus = MessageLog::get().only(WM_SETFOCUS);
    ASSERT_FALSE(focus.empty());
    EXPECT_EQ(focus.back().hwnd, a);
    EXPECT_EQ(MessageLog::get().only(WM_KILLFOCUS).back().hwnd, top);
    MessageLog::get().clear();

    kxInjectKey('A', TRUE, L'a');
    kxInjectKey('A', TRUE, L'a');   // held: repeat
    kxInjectKey('A', FALSE, 0);
    kxInjectKey(VK_MENU, TRUE, 0);
    kxInjectKey('F', TRUE, L'f');
    kxInjectKey('F', FALSE, 0);
    kxInjectKey(VK_MENU, FALSE, 0);
    kxRunUntilIdle(2000);
    std::vector<LoggedMessage> keys;
    for (const auto& e : MessageLog::get().entries) {
        if (e.hwnd == a && e.msg >= WM_KEYFIRST && e.msg <= WM_KEYLAST) {
            keys.push_back(e);
        }
    }
    struct Expect {
        UINT msg;
        WPARAM w;
        bool previousDown;
        bool release;
        bool alt;
    };
    const Expect expected[] = {
        {WM_KEYDOWN, 'A', false, false, false}, {WM_CHAR, L'a', false, false, false},
        {WM_KEYDOWN, 'A', true, false, false},  {WM_CHAR, L'a', true, false, false},
        {WM_KEYUP, 'A', true, true, false},     {WM_SYSKEYDOWN, VK_MENU, false, false, true},
        {WM_SYSKEYDOWN, 'F', false, false, true}, {WM_SYSCHAR, L'f', false, false, true},
        {WM_SYSKEYUP, 'F', true, true, true},   {WM_SYSKEYUP, VK_MENU, true, true, false},
    };
    ASSERT_EQ(keys.size(), std::size(expected));
    for (size_t i = 0; i < keys.size(); ++i) {
        const LPARAM l = keys[i].lParam;
        EXPECT_EQ(keys[i].msg, expected[i].msg) << i;
        EXPECT_EQ(keys[i].wParam, expected[i].w) << i;
        EXPECT_EQ((l & 0xFFFF), 1) << i;
        EXPECT_EQ(((l >> 30) & 1) != 0, expected[i].previousDown) << i;
        EXPECT_EQ(((l >> 31) & 1) != 0, expected[i].release) << i;
        EXPECT_EQ(((l >> 29) & 1) != 0, expected[i].alt) << i;
    }
    EXPECT_GE(GetKeyState('A'), 0);

    // Disabling the focus window takes the focus away.
    EnableWindow(a, FALSE);
    EXPECT_EQ(GetFocus(), nullptr);
    EnableWindow(a, TRUE);
}

TEST_F(InputTest, WheelGoesUpTheParentChainWithScreenCoordinates)
{
    kxInjectMouseWheel(a, 10, 10, -WHEEL_DELTA);
    kxRunUntilIdle(2000);
    auto wheel = MessageLog::get().only(WM_MOUSEWHEEL);
    ASSERT_EQ(wheel.size(), 2u);
    EXPECT_EQ(wheel[0].hwnd, a);
    EXPECT_EQ(wheel[1].hwnd, top) << "DefWindowProc passed it to the parent";
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[0].wParam), -WHEEL_DELTA);
    EXPECT_EQ(GET_X_LPARAM(wheel[0].lParam), 100 + 50 + 10);
    EXPECT_EQ(GET_Y_LPARAM(wheel[0].lParam), 100 + 50 + 10);
}

TEST_F(InputTest, CursorFollowsTheClassAndLeaveIsReported)
{
    kxInjectMouseMove(plain, 5, 5);
    kxRunUntilIdle(2000);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
    auto setCursor = MessageLog::get().only(WM_SETCURSOR);
    ASSERT_FALSE(setCursor.empty());
    EXPECT_EQ(setCursor.front().hwnd, plain);
    EXPECT_EQ(LOWORD(setCursor.front().lParam), HTCLIENT);
    EXPECT_EQ(HIWORD(setCursor.front().lParam), WM_MOUSEMOVE);

    TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, plain, 0};
    EXPECT_TRUE(TrackMouseEvent(&tme));
    kxInjectMouseMove(a, 5, 5);
    kxRunUntilIdle(2000);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
    auto leave = MessageLog::get().only(WM_MOUSELEAVE);
    ASSERT_EQ(leave.size(), 1u);
    EXPECT_EQ(leave[0].hwnd, plain);
}

TEST_F(InputTest, DisabledTopLevelWindowTakesNoMouseInput)
{
    EnableWindow(top, FALSE);
    MessageLog::get().clear();
    kxInjectClick(a, 5, 5);
    kxRunUntilIdle(2000);
    EXPECT_TRUE(mouse(a).empty());
    EXPECT_TRUE(mouse(top).empty());
    EnableWindow(top, TRUE);
}
