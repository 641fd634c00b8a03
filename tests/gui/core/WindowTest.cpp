// The toolkit's top-level window: its styles, background painting, listeners and their
// re-entrancy, deletion when the native window goes, the configuration view's window
// with its owner's procedure, and the main window's end.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PngImage.h"
#include "ToolkitTest.h"
#include "gui/MainWindow.h"
#include "gui/TestWindow.h"
#include "gui/Window.h"
#include "kx/WindowPresenter.h"

using korvex::KVX::Application;
using korvex::KVX::DrawContext;
using korvex::KVX::MainWindow;
using korvex::KVX::NativeOwned;
using korvex::KVX::Point;
using korvex::KVX::Size;
using korvex::KVX::TestWindow;
using korvex::KVX::Window;
using korvex::KVX::WindowListener;
using korvex::KVX::WindowPart;

namespace {

// Counts its deletions and notes the user data its native window had at that moment.
struct Deletions {
    int count = 0;
    // Starts at -1, a value no cleared slot gives, so a 0 read later shows that the destructor
    // really noted it. CountedTestWindow leaves it at -1, since that class counts only.
    LONG_PTR userDataThen = -1;
};

// The record is held by reference because the object is gone by the time a test reads the result.
// It has to outlive the window, so the tests declare it first, on their own stack.
class CountedWindow : public Window {
public:
    CountedWindow(Deletions& deletions, int exFlags = 0, int styleFlags = 0)
        : Window(Point{10, 20}, Size{200, 100}, exFlags, styleFlags, L"Counted", L"counted"), _deletions(deletions)
    {
    }
    ~CountedWindow() override
    {
        ++_deletions.count;
        // The base part of the object is still whole while this body runs, so getHWND can still be
        // asked. A 0 here means the native window had lost its link to the object before the
        // deletion began.
        _deletions.userDataThen = GetWindowLongPtrW(getHWND(), GWLP_USERDATA);
    }

private:
    Deletions& _deletions;
};

// Answers canClose as told and notes each question in a shared log; an optional action
// runs inside the question.
class ScriptedListener : public WindowListener {
public:
    ScriptedListener(std::vector<std::string>& log, std::string tag, bool answer = true)
        : _log(log), _tag(std::move(tag)), _answer(answer)
    {
    }
    bool canClose(int userId) override
    {
        // Noted before the action runs, so the question is in the log even when the action
        // destroys the window or changes the listeners.
        _log.push_back(_tag + ":" + std::to_string(userId));
        if (action)
            action();
        // Read after the action, so the listener itself has to survive whatever the action does.
        // The tests keep their listeners outside the window, which gets only a plain pointer.
        return _answer;
    }
    std::function<void()> action;

private:
    std::vector<std::string>& _log;
    std::string _tag;
    bool _answer;
};

using WindowTest = ToolkitTest;

TEST_F(WindowTest, StyleFlagsAndGeometry)
{
    // One row per flag pair: the two flag arguments, the process-wide default extended style in
    // force, and the two style words expected of the native window.
    struct Case {
        int exFlags;
        int styleFlags;
        DWORD defaultExStyle;
        DWORD style;
        DWORD exStyle;
    };
    // Against the 0xC80000 of flags 0, styleFlags 2 adds 0x20000 and 4 adds 0x10000, so 6 gives
    // 0xCB0000. Bit 1 changes neither word, which is why 3 looks like 2. exFlags 1 adds
    // WS_EX_TOOLWINDOW to the default and does not replace it.
    const Case cases[] = {
        {0, 0, WS_EX_COMPOSITED, 0xC80000, WS_EX_COMPOSITED},
        {0, 1, WS_EX_COMPOSITED, 0xC80000, WS_EX_COMPOSITED},
        {0, 2, WS_EX_COMPOSITED, 0xCA0000, WS_EX_COMPOSITED},
        {0, 4, WS_EX_COMPOSITED, 0xC90000, WS_EX_COMPOSITED},
        {0, 6, WS_EX_COMPOSITED, 0xCB0000, WS_EX_COMPOSITED},
        {1, 3, WS_EX_COMPOSITED, 0xCA0000, WS_EX_COMPOSITED | WS_EX_TOOLWINDOW},
        {1, 0, 0, 0xC80000, WS_EX_TOOLWINDOW},
        {0, 3, 0, 0xCA0000, 0},
    };
    // The default is shared by the whole process, so it is put back after the loop. Otherwise
    // later windows would be made with the last row's 0.
    const DWORD savedDefault = Application::getDefaultExStyle();
    for (const Case& c : cases) {
        SCOPED_TRACE("exFlags " + std::to_string(c.exFlags) + " styleFlags " + std::to_string(c.styleFlags) +
                     " default " + std::to_string(c.defaultExStyle));
        // Has to come before the constructor, which makes the native window with the default of
        // that moment.
        Application::setDefaultExStyle(c.defaultExStyle);
        // Fractions are cut, not rounded: 10.9 and 20.7 must become 10 and 20, and 200.9 by 100.5
        // must become 200 by 100. Rounding would give 11, 21 and 201.
        auto* window = new Window(Point{10.9f, 20.7f}, Size{200.9f, 100.5f}, c.exFlags, c.styleFlags, L"Styles",
                                  L"styles");
        HWND hwnd = window->getHWND();
        ASSERT_NE(hwnd, nullptr);
        // The window system adds WS_CLIPSIBLINGS to every top-level window.
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)) & ~DWORD(WS_CLIPSIBLINGS), c.style);
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)), c.exStyle);
        // Construction leaves the window hidden; both the native state and the object's own flag
        // say so until show is called.
        EXPECT_FALSE(IsWindowVisible(hwnd));
        EXPECT_FALSE(window->isVisible());
        RECT rect{};
        GetWindowRect(hwnd, &rect);
        EXPECT_EQ(rect.left, 10);
        EXPECT_EQ(rect.top, 20);
        EXPECT_EQ(rect.right - rect.left, 200);
        EXPECT_EQ(rect.bottom - rect.top, 100);
        wchar_t text[32] = {};
        GetWindowTextW(hwnd, text, 32);
        EXPECT_STREQ(text, L"Styles");
        EXPECT_EQ(window->getName(), L"styles");
        EXPECT_EQ(window->getContainerHWND(), hwnd);
        // Destroying the native window is also what frees the object, so there is no delete here
        // and the pointer must not be used afterwards.
        DestroyWindow(hwnd);
    }
    Application::setDefaultExStyle(savedDefault);
}

TEST_F(WindowTest, ClassPairDiffersOnlyInTheBrushAndAWindowWithoutItStaysNull)
{
    const HINSTANCE instance = Application::getInstance();
    WNDCLASSW plain{};
    WNDCLASSW twin{};
    ASSERT_TRUE(GetClassInfoW(instance, L"KVXWindowClass", &plain));
    ASSERT_TRUE(GetClassInfoW(instance, L"KVXWindowClassBG", &twin));
    EXPECT_EQ(plain.style, UINT(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS));
    EXPECT_EQ(plain.lpfnWndProc, &Window::windowProc);
    // Windows takes a system colour as a class brush in the form of its index plus one, which
    // keeps colour 0 apart from a null brush.
    EXPECT_EQ(plain.hbrBackground, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
    // The predefined cursors are shared, so loading the same one again gives the same handle and
    // the two can be compared directly.
    EXPECT_EQ(plain.hCursor, LoadCursorW(nullptr, IDC_ARROW));
    EXPECT_EQ(twin.style, plain.style);
    EXPECT_EQ(twin.lpfnWndProc, plain.lpfnWndProc);
    EXPECT_EQ(twin.hCursor, plain.hCursor);
    EXPECT_EQ(twin.hbrBackground, nullptr);

    // Without its class the window is not made; nothing reports it, and the object acts
    // on a null handle (no native window owns it, so the test deletes it).
    ASSERT_TRUE(Window::unregisterWindowClass(instance));
    auto* orphan = new Window(Point{0, 0}, Size{50, 50}, 0, 0, L"Orphan", L"orphan");
    EXPECT_EQ(orphan->getHWND(), nullptr);
    // show still records its flag and canClose still answers yes with no listeners, though both
    // work without a native window.
    orphan->show(true);
    EXPECT_TRUE(orphan->isVisible());
    EXPECT_TRUE(orphan->canClose());
    delete orphan;
    // The later tests depend on this: without the class their windows would come up with null
    // handles, as the orphan did.
    EXPECT_TRUE(Window::registerWindowClass(instance));
}

TEST_F(WindowTest, ShowRemembersTheLastFlag)
{
    auto* window = new Window(Point{0, 0}, Size{100, 80}, 0, 0, L"Shown", L"shown");
    HWND hwnd = window->getHWND();
    window->show(true);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(IsWindowVisible(hwnd));
    // The flag is what show was last given, not the native state.
    ShowWindow(hwnd, SW_HIDE);
    EXPECT_TRUE(window->isVisible());
    // The native window is already hidden here, so only the object's own flag is left to change.
    window->show(false);
    EXPECT_FALSE(window->isVisible());
    DestroyWindow(hwnd);
}

// Paints as the window does and notes the size the drawing context was given.
class SizeNotingWindow : public Window {
public:
    SizeNotingWindow() : Window(Point{0, 0}, Size{120, 90}, 0, 0, L"Paint", L"paint") {}
    void paint(DrawContext& context) override
    {
        // Noted before the base class paints, one entry per paint call, so the number of entries
        // also tells how often the window was painted.
        sizes.push_back(context.getSize());
        Window::paint(context);
    }
    std::vector<Size> sizes;
};

TEST_F(WindowTest, BackgroundPaintsTruncatedColourAndIgnoresAlpha)
{
    struct Case {
        float colour[4];
        COLORREF expected;
    };
    // Each part is multiplied by 255 and cut: 0.5 gives 127.5 and so 127, and 0.999 gives 254.7
    // and so 254, where rounding would give 128 and 255. The first two rows differ only in alpha,
    // 128 against 0, and expect the same pixel.
    const Case cases[] = {
        {{1.0f, 0.5f, 0.0f, 128}, RGB(255, 127, 0)},
        {{1.0f, 0.5f, 0.0f, 0}, RGB(255, 127, 0)},
        {{0.2f, 0.999f, 0.5f, 255}, RGB(51, 254, 127)},
    };
    for (const Case& c : cases) {
        auto* window = new SizeNotingWindow();
        HWND hwnd = window->getHWND();
        EXPECT_FALSE(window->hasBackground());
        window->setBackground(c.colour);
        EXPECT_TRUE(window->hasBackground());
        // All four values come back as they were given, alpha included, even though painting makes
        // no use of it.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(window->getBackground()[i], c.colour[i]);
        window->show(true);
        // Painting happens through messages, so the queue has to run before any pixel is read. The
        // check after it makes sure that paint was really called.
        ASSERT_TRUE(kxRunUntilIdle(2000));
        ASSERT_FALSE(window->sizes.empty());
        // The first pixel, the middle and the last pixel of a window 120 by 90, so a fill that
        // stops short at either edge is caught.
        for (POINT p : {POINT{0, 0}, POINT{60, 45}, POINT{119, 89}})
            EXPECT_EQ(kxGetWindowPixel(hwnd, p.x, p.y), c.expected) << p.x << "," << p.y;
        // Only the first row has alpha 128, so the picture is written once and not overwritten by
        // the later colours.
        if (c.colour[3] == 128) {
            EXPECT_TRUE(kxWriteWindowPng(hwnd, testFilePath("window-background.png").c_str()));
        }
        DestroyWindow(hwnd);
    }
}

TEST_F(WindowTest, PaintWithoutBackgroundLeavesTheClassBrushAndGetsTheUpdateSize)
{
    auto* window = new SizeNotingWindow();
    HWND hwnd = window->getHWND();
    window->show(true);
    ASSERT_TRUE(kxRunUntilIdle(2000));
    // With no background set, paint must leave alone what the class brush has already erased,
    // which is the COLOR_BTNFACE brush of the window class.
    EXPECT_EQ(kxGetWindowPixel(hwnd, 60, 45), GetSysColor(COLOR_BTNFACE));
    // The context is sized after the update rectangle, not the client area.
    window->sizes.clear();
    // From 10 to 30 is 20 wide and from 10 to 40 is 30 high. The window is 120 by 90, so a context
    // sized after the client area could not pass. The sizes were cleared first to drop the paint
    // caused by showing the window.
    RECT part{10, 10, 30, 40};
    InvalidateRect(hwnd, &part, TRUE);
    ASSERT_TRUE(kxRunUntilIdle(2000));
    ASSERT_EQ(window->sizes.size(), 1u);
    EXPECT_EQ(window->sizes[0].width, 20);
    EXPECT_EQ(window->sizes[0].height, 30);
    DestroyWindow(hwnd);
}

TEST_F(WindowTest, ListenerIdsCountFromOneAndAreNeverReused)
{
    auto* window = new Window(Point{0, 0}, Size{100, 80}, 0, 0, L"Ids", L"ids");
    std::vector<std::string> log;
    ScriptedListener a(log, "a");
    EXPECT_EQ(window->addListener(&a), 1);
    // Removing the only listener does not turn the numbering back: the next add gives 2, not 1. An
    // old id therefore cannot remove somebody else's listener.
    EXPECT_TRUE(window->removeListener(1));
    EXPECT_FALSE(window->removeListener(1));
    EXPECT_EQ(window->addListener(&a), 2);
    EXPECT_FALSE(window->removeListener(99));
    // Numbering starts at 1, so 0 can never name a listener, and removing it fails like any
    // unknown id.
    EXPECT_FALSE(window->removeListener(0));
    // The same listener twice has two ids and is asked twice.
    EXPECT_EQ(window->addListener(&a), 3);
    window->setUserId(11);
    EXPECT_EQ(window->getUserId(), 11);
    // The user id is the one the window holds when it asks. It was set after both adds, and both
    // questions still carry 11.
    EXPECT_TRUE(window->canClose());
    EXPECT_EQ(log, (std::vector<std::string>{"a:11", "a:11"}));
    DestroyWindow(window->getHWND());
}

TEST_F(WindowTest, CanCloseAsksInIdOrderAndStopsAtTheFirstRefusal)
{
    struct Case {
        std::vector<bool> answers;
        bool result;
        std::vector<std::string> asked;
    };
    // With nobody to ask the answer is yes. In the last row the second listener refuses, so the
    // third is never asked, although it would have agreed.
    const Case cases[] = {
        {{}, true, {}},
        {{true, true, true}, true, {"1:0", "2:0", "3:0"}},
        {{false, true}, false, {"1:0"}},
        {{true, false, true}, false, {"1:0", "2:0"}},
    };
    for (const Case& c : cases) {
        auto* window = new Window(Point{0, 0}, Size{100, 80}, 0, 0, L"Order", L"order");
        std::vector<std::string> log;
        // The window is given plain pointers, so a listener must not move when the vector grows.
        // The unique_ptr keeps each one at a fixed address, and the vector lives until after the
        // window is destroyed.
        std::vector<std::unique_ptr<ScriptedListener>> listeners;
        for (size_t i = 0; i < c.answers.size(); ++i) {
            // The tag is the id the window is expected to give, so "2:0" reads as listener 2 asked
            // with user id 0, the value of a window whose id was never set.
            listeners.push_back(std::make_unique<ScriptedListener>(log, std::to_string(i + 1), c.answers[i]));
            EXPECT_EQ(window->addListener(listeners.back().get()), static_cast<int>(i + 1));
        }
        EXPECT_EQ(window->canClose(), c.result);
        EXPECT_EQ(log, c.asked);
        DestroyWindow(window->getHWND());
    }
}

TEST_F(WindowTest, ListenersAddedOrRemovedDuringTheRound)
{
    auto* window = new Window(Point{0, 0}, Size{100, 80}, 0, 0, L"Round", L"round");
    std::vector<std::string> log;
    ScriptedListener first(log, "first"), second(log, "second"), third(log, "third"), late(log, "late");
    window->addListener(&first);
    const int secondId = window->addListener(&second);
    const int thirdId = window->addListener(&third);
    // The first removes the second and itself and adds another: the second is not asked,
    // the newcomer waits for the next round.
    first.action = [&] {
        window->removeListener(secondId);
        // The first listener added to a new window has id 1, so this is the running listener
        // removing itself.
        window->removeListener(1);
        window->addListener(&late);
        first.action = nullptr;
    };
    // Ids 1, 2 and 3 are present when the round starts. Listener 1 is asked and removes 2 and
    // itself, 3 is still asked, and the newcomer is passed over although it is in the list by
    // then.
    EXPECT_TRUE(window->canClose());
    EXPECT_EQ(log, (std::vector<std::string>{"first:0", "third:0"}));
    log.clear();
    EXPECT_TRUE(window->canClose());
    EXPECT_EQ(log, (std::vector<std::string>{"third:0", "late:0"}));
    EXPECT_TRUE(window->removeListener(thirdId));
    DestroyWindow(window->getHWND());
}

TEST_F(WindowTest, NativeWindowGoingDeletesTheObjectExactlyOnce)
{
    Deletions deletions;
    auto* window = new CountedWindow(deletions);
    HWND hwnd = window->getHWND();
    // The user data slot is the link from the native window to its object. Clearing it is what
    // marks the object as gone for later messages.
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(window));
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&Window::windowProc));
    // A stray WM_DESTROY before the real one: the object goes once, the window stays.
    SendMessageW(hwnd, WM_DESTROY, 0, 0);
    EXPECT_EQ(deletions.count, 1);
    EXPECT_EQ(deletions.userDataThen, 0);
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), 0);
    // Painting a window without its object does nothing harmful.
    ShowWindow(hwnd, SW_SHOW);
    EXPECT_TRUE(kxRunUntilIdle(2000));
    // This brings the real WM_DESTROY. The slot is already 0, so the procedure finds no object and
    // the count stays at 1.
    DestroyWindow(hwnd);
    EXPECT_EQ(deletions.count, 1);
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(WindowTest, ClosingThroughTheDefaultProcedureDeletesTheObject)
{
    Deletions deletions;
    auto* window = new CountedWindow(deletions);
    HWND hwnd = window->getHWND();
    window->show(true);
    // Nothing here handles the request itself: the default procedure answers WM_CLOSE with
    // DestroyWindow, and the WM_DESTROY that follows deletes the object.
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(kxRunUntilIdle(2000));
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(deletions.count, 1);
    EXPECT_EQ(deletions.userDataThen, 0);
}

TEST_F(WindowTest, ListenerDestroyingTheWindowInsideCanCloseDefersTheDeletion)
{
    Deletions deletions;
    auto* window = new CountedWindow(deletions);
    HWND hwnd = window->getHWND();
    std::vector<std::string> log;
    ScriptedListener destroyer(log, "destroyer"), after(log, "after");
    // Starts at -1 so that the expected 0 also proves the action ran.
    int deletionsSeenInside = -1;
    destroyer.action = [&] {
        DestroyWindow(hwnd);
        // Read while canClose is still running on the object. A count of 1 here would mean that
        // canClose returns into freed memory.
        deletionsSeenInside = deletions.count;
    };
    window->addListener(&destroyer);
    window->addListener(&after);
    // The answer was yes, but the window is gone: no, and nobody else is asked.
    EXPECT_FALSE(window->canClose());
    EXPECT_EQ(deletionsSeenInside, 0);
    // The deletion that was put off has taken place by the time canClose is back, so the caller
    // must not touch the window after a call that may have destroyed it.
    EXPECT_EQ(deletions.count, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"destroyer:0"}));
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(WindowTest, CallerScopeKeepsTheObjectPastCanClose)
{
    Deletions deletions;
    auto* window = new CountedWindow(deletions);
    HWND hwnd = window->getHWND();
    std::vector<std::string> log;
    ScriptedListener destroyer(log, "destroyer", false);
    destroyer.action = [&] { DestroyWindow(hwnd); };
    window->addListener(&destroyer);
    {
        // Scopes nest: canClose no longer ends the outermost one, so the deletion waits for the
        // end of this block. That is what lets a caller go on using the object after the call.
        NativeOwned::CallScope scope(*window);
        EXPECT_FALSE(window->canClose());
        EXPECT_EQ(deletions.count, 0);
        // alive answers for the native window and not for the memory: it is already false here,
        // while isGoing can still be called on the object.
        EXPECT_FALSE(scope.alive());
        EXPECT_TRUE(window->isGoing());
    }
    EXPECT_EQ(deletions.count, 1);
}

// The configuration view's side: its window procedure (ANSI) and what it learns.
struct ViewSide {
    std::string lastText;
    int ticks = 0;
    // Set by the timer case to the pointer that getOwner returned, so the test can tell that the
    // procedure reached this very record.
    void* ownerSeen = nullptr;
};

// It takes the place of the toolkit's own procedure, so it has to do that one's duties itself: cut
// the link and delete the object on WM_DESTROY, and ask the listeners on WM_CLOSE.
LRESULT CALLBACK viewWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null once WM_DESTROY has cleared the slot, so the cases that use the object test for it
    // first.
    auto* window = reinterpret_cast<TestWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    switch (message) {
    case WM_DESTROY:
        // Cleared before the deletion, so a message that arrives during or after it finds no
        // object.
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        NativeOwned::destroyFromWindow(window);
        break;
    case WM_CLOSE:
        if (window != nullptr) {
            // A listener may destroy the window inside canClose. The scope keeps the object until
            // this block is left, so the lines below can still ask about it.
            NativeOwned::CallScope scope(*window);
            if (!window->canClose()) {
                // After a refusal the window is only hidden, and only if it still exists; a
                // listener may have refused and destroyed it in the same call.
                if (scope.alive())
                    window->show(false);
                // Returning here keeps the message from the default procedure, which would destroy
                // the window in spite of the refusal.
                return 0;
            }
        }
        break;
    case WM_SETTEXT:
        if (window != nullptr) {
            auto* view = static_cast<ViewSide*>(window->getOwner());
            // The text belongs to the sender and is valid only during the message, so it is
            // copied. The break then lets the default procedure store the title as usual.
            view->lastText = reinterpret_cast<const char*>(lParam);
        }
        break;
    case WM_TIMER:
        // Only timer 1001 counts as a tick; any other timer message is swallowed without being
        // counted.
        if (window != nullptr && wParam == 1001) {
            auto* view = static_cast<ViewSide*>(window->getOwner());
            view->ownerSeen = view;
            ++view->ticks;
        }
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class CountedTestWindow : public TestWindow {
public:
    // The window keeps the address of the view as its owner, so the view has to outlive it.
    CountedTestWindow(Deletions& deletions, ViewSide& view)
        : TestWindow(Point{50, 50}, Size{640, 480}, 1, 1, L"Zef Configuration", L"Zef", &view, &viewWindowProc),
          _deletions(deletions)
    {
    }
    ~CountedTestWindow() override { ++_deletions.count; }

private:
    Deletions& _deletions;
};

TEST_F(WindowTest, TestWindowRunsItsOwnersProcedure)
{
    Deletions deletions;
    ViewSide view;
    auto* window = new CountedTestWindow(deletions, view);
    HWND hwnd = window->getHWND();
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(window->getOwner(), &view);
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(window));
    // Read with the ANSI function to match the way it was installed. Through the wide one Windows
    // may return a conversion handle in place of the address.
    EXPECT_EQ(GetWindowLongPtrA(hwnd, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&viewWindowProc));
    // Only this bit is compared, because the process-wide default may add others to the extended
    // style.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)) & WS_EX_TOOLWINDOW, DWORD(WS_EX_TOOLWINDOW));

    // Installed through the ANSI setter: wide text reaches the procedure as UTF-8.
    SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Zef \u00fc"));
    // The character U+00FC becomes the two bytes C3 BC. A single byte FC would mean the text had
    // been converted to a Western code page.
    EXPECT_EQ(view.lastText, "Zef \xc3\xbc");

    window->show(true);
    SetTimer(hwnd, 1001, 10, nullptr);
    // At 10 ms a tick, 60 ms leaves room for several, but the number depends on the system's
    // timing, so the test asks only for more than none.
    kxRunFor(60);
    KillTimer(hwnd, 1001);
    EXPECT_GT(view.ticks, 0);
    EXPECT_EQ(view.ownerSeen, &view);

    // A refusing listener: the close request hides the window instead.
    std::vector<std::string> log;
    ScriptedListener refusing(log, "view", false);
    window->setUserId(11);
    const int id = window->addListener(&refusing);
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(kxRunUntilIdle(2000));
    EXPECT_EQ(log, (std::vector<std::string>{"view:11"}));
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_FALSE(IsWindowVisible(hwnd));
    // The object's flag is false as well because the procedure hides the window through show and
    // not with ShowWindow, which would leave the flag at true.
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(deletions.count, 0);

    // Without refusal the request destroys it, and the object goes once.
    window->removeListener(id);
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(kxRunUntilIdle(2000));
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(deletions.count, 1);
}

TEST_F(WindowTest, TestWindowListenerDestroyingItInsideACloseRequest)
{
    Deletions deletions;
    ViewSide view;
    auto* window = new CountedTestWindow(deletions, view);
    HWND hwnd = window->getHWND();
    std::vector<std::string> log;
    ScriptedListener destroyer(log, "destroyer", false);
    // The refusal leads into the hiding branch with the window already gone. There alive is false,
    // show is skipped, and the object is deleted as the procedure's scope ends.
    destroyer.action = [&] { DestroyWindow(hwnd); };
    window->addListener(&destroyer);
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(kxRunUntilIdle(2000));
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(deletions.count, 1);
}

// A panel controller of the application, as the main window sees it.
class RecordingPart : public WindowPart {
public:
    RecordingPart(std::vector<std::string>& log, std::string tag) : _log(log), _tag(std::move(tag)) {}
    ~RecordingPart() override
    {
        MSG msg{};
        // PM_NOREMOVE only looks: the quit message has to stay in the queue for the test to take
        // out later.
        const bool quitPending = PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != 0;
        _log.push_back(_tag + (quitPending ? " after quit" : " before quit"));
    }

private:
    std::vector<std::string>& _log;
    std::string _tag;
};

TEST_F(WindowTest, MainWindowDeletesItsPartsThenPostsQuit)
{
    struct Case {
        bool player;
        bool recorder;
        std::vector<std::string> expected;
    };
    // The recorder goes before the player although the player is handed over first, and both go
    // before the quit is posted. A missing part is simply left out.
    const Case cases[] = {
        {true, true, {"recorder before quit", "player before quit"}},
        {false, true, {"recorder before quit"}},
        {false, false, {}},
    };
    for (const Case& c : cases) {
        // A quit left over from the previous row would make the parts note "after quit" and end
        // the run too soon.
        ASSERT_FALSE(takeQuit());
        std::vector<std::string> log;
        // Only its address matters: the window has to hand back the same pointer.
        int owner = 0;
        const DWORD savedDefault = Application::getDefaultExStyle();
        // With a default of 0, and flags that add nothing to it, the extended style can be
        // compared with exactly 0 below.
        Application::setDefaultExStyle(0);
        auto* window = new MainWindow(Point{50, 50}, Size{770, 350}, 0, 3, L"Ovak Zef USB", L"ZUNASA", &owner,
                                      c.player ? new RecordingPart(log, "player") : nullptr);
        Application::setDefaultExStyle(savedDefault);
        // The window takes over both parts, the player through its constructor and the recorder
        // through this setter, so the test never deletes them.
        if (c.recorder)
            window->setRecorderPanel(new RecordingPart(log, "recorder"));
        EXPECT_EQ(window->getOwner(), &owner);
        EXPECT_EQ(GetWindowLongW(window->getHWND(), GWL_EXSTYLE), 0);
        window->show(true);
        PostMessageW(window->getHWND(), WM_CLOSE, 0, 0);
        // The quit request ends the run early (and is put back for the program's loop).
        EXPECT_FALSE(kxRunUntilIdle(2000));
        EXPECT_EQ(log, c.expected);
        // Starts at -1 so that the 0 expected below must have come from the message.
        int exitCode = -1;
        EXPECT_TRUE(takeQuit(&exitCode));
        EXPECT_EQ(exitCode, 0);
    }
}

TEST_F(WindowTest, MainWindowEndsTheApplicationsMessageLoop)
{
    Application application;  // resets the process-wide values, so set them again
    Application::setInstance(GetModuleHandleW(nullptr));
    auto* window = new MainWindow(Point{50, 50}, Size{300, 200}, 0, 3, L"Main", L"main", nullptr);
    // Posted before the loop starts, so run finds the request waiting and does not block.
    PostMessageW(window->getHWND(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(application.run());
    // run has taken the quit message out itself, so none is left for a later loop to stumble over.
    EXPECT_FALSE(takeQuit());
}

}  // namespace
