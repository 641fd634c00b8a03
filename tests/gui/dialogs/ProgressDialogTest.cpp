// The progress window over its owner: placement, the disabled owner, the bar and the
// text line, Cancel clicked as the user clicks it, the quiet 16th calls, and close
// requests that must not take the window away from the work reporting to it.
#include <windows.h>
#include <kx/WindowTestAPI.h>

#include <gtest/gtest.h>

#include <memory>

#include "DialogTestSupport.h"
#include "gui/KxProgressDialog.h"

using korvex::KxProgressDialog;

namespace {

constexpr UINT kProbe = WM_APP + 7;

class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override { owner = makeOwnerWindow(L"Offline render", 100, 80, 640, 420); }
    void TearDown() override
    {
        dialog.reset();
        if (IsWindow(owner)) {
            DestroyWindow(owner);
        }
        kxRunUntilIdle(1000);
    }
    // Makes the dialog; the progress window is the active window then.
    HWND open(HWND ownerArg, bool cancellable, uint16_t range = 100)
    {
        dialog = std::make_unique<KxProgressDialog>(L"Rendering", ownerArg, range, cancellable);
        HWND shown = GetActiveWindow();
        wchar_t cls[64] = {};
        GetClassNameW(shown, cls, 64);
        EXPECT_EQ(std::wstring(cls), L"korvexProgressDialog");
        return shown;
    }
    static HWND barOf(HWND window)
    {
        for (HWND c = GetWindow(window, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
            wchar_t cls[64] = {};
            GetClassNameW(c, cls, 64);
            if (std::wstring(cls) == L"msctls_progress32") {
                return c;
            }
        }
        return nullptr;
    }
    // Centred on the owner as the progress window is: its middle 200 and 75 pixels
    // right of and below its corner.
    static void expectCentredOn(HWND window, HWND on)
    {
        RECT o{};
        RECT w{};
        GetWindowRect(on, &o);
        GetWindowRect(window, &w);
        EXPECT_EQ(w.left, (o.left + o.right) / 2 - 200);
        EXPECT_EQ(w.top, (o.top + o.bottom) / 2 - 75);
        EXPECT_EQ(w.right - w.left, 400);
        EXPECT_EQ(w.bottom - w.top, 150);
    }
    static int childCount(HWND window)
    {
        int n = 0;
        for (HWND c = GetWindow(window, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
            ++n;
        }
        return n;
    }

    HWND owner = nullptr;
    std::unique_ptr<KxProgressDialog> dialog;
};

TEST_F(ProgressTest, CentresOnItsOwnerDisablesItAndFillsTheBar)
{
    HWND window = open(owner, true);
    expectCentredOn(window, owner);
    EXPECT_EQ(GetWindow(window, GW_OWNER), owner);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_FALSE(IsWindowEnabled(owner));
    HWND cancel = childWithText(window, L"Cancel");
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(GetFocus(), cancel);

    HWND bar = barOf(window);
    ASSERT_NE(bar, nullptr);
    for (int i = 1; i <= 100; ++i) {
        ASSERT_TRUE(dialog->step(L"Block " + std::to_wstring(i))) << i;
    }
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 100);
    EXPECT_NE(childWithText(window, L"Block 100"), nullptr);
    EXPECT_TRUE(dialog->setPosition(37));
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 37);

    dialog.reset();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetForegroundWindow(), owner);
}

TEST_F(ProgressTest, EverySixteenthCallHandlesNoMessages)
{
    HWND window = open(owner, false);
    MSG m{};
    for (int call = 1; call <= 48; ++call) {
        ASSERT_TRUE(PostMessageW(window, kProbe, static_cast<WPARAM>(call), 0));
        ASSERT_TRUE(call % 2 ? dialog->step(L"x") : dialog->setPosition(call));
        const bool left = PeekMessageW(&m, window, kProbe, kProbe, PM_REMOVE) != FALSE;
        EXPECT_EQ(left, call % 16 == 0) << "call " << call;
    }
}

// The quit request arrives whatever message range is asked for: the progress calls that
// handle messages leave it for the program's own loop, with its exit code, and still take
// the progress window's input.
TEST_F(ProgressTest, QuitRequestIsLeftForTheProgramsLoop)
{
    HWND window = open(owner, true);
    PostQuitMessage(7);
    ASSERT_TRUE(PostMessageW(window, kProbe, 0, 0));
    for (int call = 1; call <= 3; ++call) {
        ASSERT_TRUE(dialog->step(L"working"));
    }
    MSG m{};
    EXPECT_FALSE(PeekMessageW(&m, window, kProbe, kProbe, PM_NOREMOVE)) << "the window's messages waited";
    ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit request was lost";
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(m.wParam, 7u);
    EXPECT_FALSE(PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(ProgressTest, CancelClickIsSeenByTheCallsThatHandleMessages)
{
    HWND window = open(owner, true);
    HWND cancel = childWithText(window, L"Cancel");
    ASSERT_NE(cancel, nullptr);
    for (int call = 1; call <= 15; ++call) {
        ASSERT_TRUE(dialog->step(L"before"));
    }
    ASSERT_TRUE(kxInjectClick(cancel, 30, 10));
    // Call 16 handles nothing: the click waits.
    EXPECT_TRUE(dialog->step(L"quiet"));
    MSG m{};
    EXPECT_TRUE(PeekMessageW(&m, window, WM_LBUTTONUP, WM_LBUTTONUP, PM_NOREMOVE));
    // The next calls take two of the click's messages each: once its release has been
    // handled they answer false, and every later call too.
    int firstFalse = 0;
    for (int call = 17; call <= 40; ++call) {
        const bool going = call % 2 ? dialog->step(L"after") : dialog->setPosition(call);
        if (!going && firstFalse == 0) {
            firstFalse = call;
        }
        EXPECT_TRUE(going == (firstFalse == 0)) << "call " << call;
    }
    EXPECT_GE(firstFalse, 17);
    EXPECT_LE(firstFalse, 18);
    EXPECT_TRUE(IsWindow(window));
}

TEST_F(ProgressTest, CloseRequestCancelsWithAButtonAndIsIgnoredWithout)
{
    struct Case {
        bool cancellable;
        bool wantResult;
    };
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        HWND window = open(owner, c.cancellable);
        EXPECT_EQ(childCount(window), c.cancellable ? 3 : 2);
        EXPECT_EQ(childWithText(window, L"Cancel") != nullptr, c.cancellable);
        // What the window manager's close button turns into; a command reaching the
        // window cancels only where there is a Cancel button to send it.
        SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), 0);
        EXPECT_TRUE(IsWindow(window)) << c.cancellable;
        for (int i = 0; i < 40; ++i) {
            EXPECT_EQ(dialog->step(L"x"), c.wantResult) << c.cancellable << " call " << i;
        }
        dialog->cancel();
        EXPECT_FALSE(dialog->setPosition(1));
        dialog.reset();
        EXPECT_FALSE(IsWindow(window));
        EXPECT_TRUE(IsWindowEnabled(owner));
    }
}

TEST_F(ProgressTest, WithoutOwnerCentresOnTheActiveWindowAndGivesItBack)
{
    ASSERT_EQ(GetActiveWindow(), owner);
    HWND window = open(nullptr, false);
    expectCentredOn(window, owner);
    EXPECT_FALSE(IsWindowEnabled(owner));
    dialog.reset();
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(ProgressTest, LooksLikeTheReference)
{
    HWND window = open(owner, true);
    dialog->setPosition(50);
    dialog->step(L"Rendering bar 12 of 24");
    ASSERT_TRUE(kxRunUntilIdle(2000));
    std::string why;
    EXPECT_TRUE(matchesReference(window, "progress.png", 2, why)) << why;
}

}  // namespace
