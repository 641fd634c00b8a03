// Window classes, creation, destruction order, deferred freeing, window data and the
// safety of stale and foreign handles.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "MessageLog.h"
#include "kx/DialogTemplate.h"

namespace {

HWND createTop(const wchar_t* cls, DWORD style = WS_OVERLAPPEDWINDOW, HWND owner = nullptr)
{
    return CreateWindowExW(0, cls, L"top", style, 10, 10, 200, 150, owner, nullptr, GetModuleHandleW(nullptr),
                           nullptr);
}

HWND createChild(const wchar_t* cls, HWND parent, int id = 0)
{
    return CreateWindowExW(0, cls, L"child", WS_CHILD | WS_VISIBLE, 5, 5, 50, 40, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { MessageLog::get().clear(); }
    const wchar_t* cls = testClass(L"KxLifecycleClass");
};

}  // namespace

TEST_F(LifecycleTest, DestroyRunsOwnedWindowsFirstThenDestroyParentFirstAndNcDestroyChildrenFirst)
{
    HWND top = createTop(cls);
    HWND a = createChild(cls, top);
    HWND a1 = createChild(cls, a);
    HWND b = createChild(cls, top);
    HWND owned = createTop(cls, WS_POPUP, top);
    ASSERT_TRUE(top && a && a1 && b && owned);
    ASSERT_EQ(GetWindow(owned, GW_OWNER), top);
    MessageLog::get().clear();

    ASSERT_TRUE(DestroyWindow(top));

    const MessageLog& log = MessageLog::get();
    const int dTop = log.indexOf(top, WM_DESTROY);
    const int dA = log.indexOf(a, WM_DESTROY);
    const int dA1 = log.indexOf(a1, WM_DESTROY);
    const int dB = log.indexOf(b, WM_DESTROY);
    const int nTop = log.indexOf(top, WM_NCDESTROY);
    const int nA = log.indexOf(a, WM_NCDESTROY);
    const int nA1 = log.indexOf(a1, WM_NCDESTROY);
    const int nB = log.indexOf(b, WM_NCDESTROY);
    const int nOwned = log.indexOf(owned, WM_NCDESTROY);
    for (int i : {dTop, dA, dA1, dB, nTop, nA, nA1, nB, nOwned}) {
        ASSERT_GE(i, 0);
    }
    EXPECT_LT(nOwned, dTop) << "owned windows go first";
    EXPECT_LT(dTop, dA);
    EXPECT_LT(dA, dA1);
    EXPECT_LT(dTop, dB);
    EXPECT_LT(nA1, nA);
    EXPECT_LT(nA, nTop);
    EXPECT_LT(nB, nTop);
    EXPECT_LT(std::max({dA, dA1, dB}), nA1) << "every WM_DESTROY before the first WM_NCDESTROY";
    EXPECT_EQ(log.only(WM_DESTROY).size(), 5u);
    EXPECT_EQ(log.only(WM_NCDESTROY).size(), 5u);
    for (HWND h : {top, a, a1, b, owned}) {
        EXPECT_FALSE(IsWindow(h));
    }
}

namespace {

// Checks, during WM_DESTROY, that the window and its relations are still usable.
HWND gDestroyParent = nullptr;
bool gParentValidDuringChildDestroy = false;
LRESULT CALLBACK inspectingProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_DESTROY && GetParent(h) != nullptr) {
        gParentValidDuringChildDestroy = IsWindow(h) && GetParent(h) == gDestroyParent && IsWindow(gDestroyParent);
    }
    return DefWindowProcW(h, m, w, l);
}

}  // namespace

TEST_F(LifecycleTest, WindowsStayValidDuringWmDestroy)
{
    const wchar_t* c = testClass(L"KxInspectClass", inspectingProc);
    HWND top = createTop(c);
    gDestroyParent = top;
    createChild(c, top);
    DestroyWindow(top);
    EXPECT_TRUE(gParentValidDuringChildDestroy);
}

namespace {

struct SelfDestroyState {
    bool afterDestroyValid = true;
    LONG_PTR dataAfter = -1;
    DWORD errorAfter = 0;
    int ncDestroys = 0;
} gSelf;

LRESULT CALLBACK selfDestroyingProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_USER) {
        SetWindowLongPtrW(h, GWLP_USERDATA, 77);
        DestroyWindow(h);
        // The procedure is still running on a window that is gone: calls on it fail
        // safely, and returning is fine.
        gSelf.afterDestroyValid = IsWindow(h) != FALSE;
        SetLastError(0);
        gSelf.dataAfter = GetWindowLongPtrW(h, GWLP_USERDATA);
        gSelf.errorAfter = GetLastError();
        SetWindowTextW(h, L"gone");
        InvalidateRect(h, nullptr, TRUE);
        return 123;
    }
    if (m == WM_NCDESTROY) {
        ++gSelf.ncDestroys;
    }
    if (m == WM_USER + 1) {
        // Destroys its own parent from inside the child's procedure.
        DestroyWindow(GetParent(h));
        return IsWindow(h) ? 1 : 2;
    }
    return DefWindowProcW(h, m, w, l);
}

}  // namespace

TEST_F(LifecycleTest, ProcedureMayDestroyItsOwnWindowAndReturn)
{
    const wchar_t* c = testClass(L"KxSelfDestroyClass", selfDestroyingProc);
    HWND w = createTop(c);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(SendMessageW(w, WM_USER, 0, 0), 123);
    EXPECT_FALSE(gSelf.afterDestroyValid);
    EXPECT_EQ(gSelf.dataAfter, 0);
    EXPECT_EQ(gSelf.errorAfter, static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(gSelf.ncDestroys, 1);

    HWND top = createTop(c);
    HWND child = createChild(c, top);
    EXPECT_EQ(SendMessageW(child, WM_USER + 1, 0, 0), 2);
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(child));
}

namespace {

LRESULT gCreateAnswer = 0;
LRESULT CALLBACK refusingProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    MessageLog::get().add(h, m, w, l);
    if (m == WM_NCCREATE && gCreateAnswer == 1) {
        return FALSE;
    }
    if (m == WM_CREATE && gCreateAnswer == 2) {
        return -1;
    }
    return DefWindowProcW(h, m, w, l);
}

}  // namespace

TEST_F(LifecycleTest, RefusedCreationReturnsNullAndLeavesNoWindow)
{
    const wchar_t* c = testClass(L"KxRefusingClass", refusingProc);
    for (LRESULT answer : {1, 2}) {
        gCreateAnswer = answer;
        MessageLog::get().clear();
        EXPECT_EQ(createTop(c), nullptr) << "answer " << answer;
        ASSERT_FALSE(MessageLog::get().entries.empty());
        HWND h = MessageLog::get().entries.front().hwnd;
        EXPECT_FALSE(IsWindow(h));
        EXPECT_GE(MessageLog::get().indexOf(h, WM_NCDESTROY), 0);
    }
    gCreateAnswer = 0;
    // No window of the class is left: it can go.
    EXPECT_TRUE(UnregisterClassW(c, GetModuleHandleW(nullptr)));
}

TEST_F(LifecycleTest, CreationSendsItsMessagesInOrder)
{
    HWND w = CreateWindowExW(0, cls, L"shown", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 150, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(w, nullptr);
    const std::vector<UINT> got = MessageLog::get().messagesOf(w);
    const std::vector<UINT> expected = {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE,
                                        WM_SHOWWINDOW,    WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_ACTIVATE};
    // The expected messages appear in this order (others may come between).
    size_t at = 0;
    for (UINT m : got) {
        if (at < expected.size() && m == expected[at]) {
            ++at;
        }
    }
    EXPECT_EQ(at, expected.size()) << "stopped before message 0x" << std::hex << (at < expected.size() ? expected[at] : 0);
    wchar_t text[32];
    EXPECT_EQ(GetWindowTextW(w, text, 32), 5);
    EXPECT_STREQ(text, L"shown");
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(GetActiveWindow(), w);
    DestroyWindow(w);
}

TEST_F(LifecycleTest, ClassNamesIgnoreCaseAndUnregisterWaitsForTheirWindows)
{
    const HINSTANCE inst = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = loggingProc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursorW(nullptr, IDC_HAND);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"KxCaseClass";
    const ATOM atom = RegisterClassExW(&wc);
    ASSERT_NE(atom, 0);

    wc.lpszClassName = L"KXCASECLASS";
    EXPECT_EQ(RegisterClassExW(&wc), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    wc.cbSize = sizeof(wc) - 8;
    wc.lpszClassName = L"KxOtherClass";
    EXPECT_EQ(RegisterClassExW(&wc), 0) << "a wrong record size is refused";

    HWND w = createTop(L"kxcaseclass");
    ASSERT_NE(w, nullptr);
    HWND byAtom = createTop(MAKEINTATOM(atom));
    ASSERT_NE(byAtom, nullptr);
    wchar_t name[64];
    GetClassNameW(w, name, 64);
    EXPECT_STREQ(name, L"KxCaseClass");
    EXPECT_EQ(GetClassLongPtrW(w, GCL_STYLE), static_cast<ULONG_PTR>(CS_DBLCLKS));
    EXPECT_EQ(GetClassLongPtrW(w, GCLP_HBRBACKGROUND), static_cast<ULONG_PTR>(COLOR_BTNFACE + 1));
    EXPECT_EQ(reinterpret_cast<HCURSOR>(GetClassLongPtrW(w, GCLP_HCURSOR)), LoadCursorW(nullptr, IDC_HAND));
    WNDCLASSW info{};
    EXPECT_TRUE(GetClassInfoW(inst, L"KXCaseCLASS", &info));
    EXPECT_EQ(info.lpfnWndProc, loggingProc);

    EXPECT_FALSE(UnregisterClassW(L"KxCaseClass", inst));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
    DestroyWindow(w);
    DestroyWindow(byAtom);
    EXPECT_TRUE(UnregisterClassW(L"KXcaseclass", inst));
    EXPECT_FALSE(UnregisterClassW(L"KxCaseClass", inst));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));
    EXPECT_EQ(createTop(L"KxCaseClass"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
}

TEST_F(LifecycleTest, ChildWithoutParentIsRefused)
{
    EXPECT_EQ(CreateWindowExW(0, cls, L"", WS_CHILD, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TLW_WITH_WSCHILD));
}

TEST_F(LifecycleTest, ParentOwnerAndSiblingRelations)
{
    HWND top = createTop(cls);
    HWND a = createChild(cls, top, 11);
    HWND b = createChild(cls, top, 12);
    HWND popup = createTop(cls, WS_POPUP, a);   // owned by a's top-level window
    EXPECT_EQ(GetParent(a), top);
    EXPECT_EQ(GetAncestor(a, GA_ROOT), top);
    EXPECT_EQ(GetAncestor(top, GA_PARENT), GetDesktopWindow());
    EXPECT_EQ(GetParent(top), nullptr);
    EXPECT_EQ(GetParent(popup), top) << "a popup's parent is its owner";
    EXPECT_EQ(GetWindow(popup, GW_OWNER), top);
    EXPECT_EQ(GetWindow(top, GW_CHILD), a) << "a new child goes below its siblings";
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_TRUE(IsChild(top, a));
    EXPECT_FALSE(IsChild(a, top));
    EXPECT_EQ(GetDlgItem(top, 12), b);
    EXPECT_EQ(GetDlgCtrlID(a), 11);
    EXPECT_EQ(GetWindowThreadProcessId(a, nullptr), GetCurrentThreadId());
    DestroyWindow(top);
    EXPECT_FALSE(IsWindow(popup));
}

namespace {

std::vector<HWND> stackOf(HWND first)
{
    std::vector<HWND> out;
    for (HWND h = first; h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
        out.push_back(h);
    }
    return out;
}

int stackIndex(const std::vector<HWND>& stack, HWND h)
{
    auto it = std::find(stack.begin(), stack.end(), h);
    return it == stack.end() ? -1 : static_cast<int>(it - stack.begin());
}

INT_PTR CALLBACK quietDialog(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

}  // namespace

TEST_F(LifecycleTest, NewChildrenStackBelowTheirSiblingsAndTopLevelWindowsOnTopOfTheirKind)
{
    HWND top = createTop(cls);
    HWND a = createChild(cls, top);
    HWND b = createChild(cls, top);
    HWND c = createChild(cls, top);
    EXPECT_EQ(stackOf(GetWindow(top, GW_CHILD)), (std::vector<HWND>{a, b, c})) << "creation order from the top";
    EXPECT_EQ(GetWindow(a, GW_HWNDLAST), c);
    SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    HWND d = createChild(cls, top);
    EXPECT_EQ(stackOf(GetWindow(top, GW_CHILD)), (std::vector<HWND>{c, a, b, d}));

    // Top-level windows: a new one goes over the others but stays below the topmost
    // ones; a new owned window so lands above its owner.
    HWND topmost = CreateWindowExW(WS_EX_TOPMOST, cls, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                   nullptr);
    HWND newer = createTop(cls);
    HWND owned = createTop(cls, WS_POPUP, newer);
    const std::vector<HWND> desk = stackOf(GetTopWindow(nullptr));
    const int iTopmost = stackIndex(desk, topmost);
    const int iOwned = stackIndex(desk, owned);
    const int iNewer = stackIndex(desk, newer);
    const int iOlder = stackIndex(desk, top);
    ASSERT_TRUE(iTopmost >= 0 && iOwned >= 0 && iNewer >= 0 && iOlder >= 0);
    EXPECT_LT(iTopmost, iOwned);
    EXPECT_LT(iOwned, iNewer);
    EXPECT_LT(iNewer, iOlder);
    DestroyWindow(owned);
    DestroyWindow(newer);
    DestroyWindow(topmost);
    DestroyWindow(top);
}

TEST_F(LifecycleTest, SizeAndMoveFollowTheClientAreaNotTheWindowRectangle)
{
    HWND w = CreateWindowExW(0, cls, L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 150, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    HMENU bar = CreateMenu();
    AppendMenuW(bar, MF_STRING, 1, L"&File");
    RECT full;
    GetClientRect(w, &full);
    struct Case {
        const char* what;
        std::function<void()> act;
        bool size;   // one WM_SIZE with the client size after the change
        bool move;   // one WM_MOVE with the client origin after the change
    } cases[] = {
        {"a menu bar set", [&] { SetMenu(w, bar); }, true, true},
        {"a plain move", [&] { SetWindowPos(w, nullptr, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }, false, true},
        {"a frame change that changes nothing",
         [&] { SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED); },
         false, false},
        {"the menu bar taken away", [&] { SetMenu(w, nullptr); }, true, true},
    };
    for (const Case& c : cases) {
        MessageLog::get().clear();
        c.act();
        const auto sizes = MessageLog::get().only(WM_SIZE);
        const auto moves = MessageLog::get().only(WM_MOVE);
        ASSERT_EQ(sizes.size(), c.size ? 1u : 0u) << c.what;
        ASSERT_EQ(moves.size(), c.move ? 1u : 0u) << c.what;
        if (c.size) {
            RECT r;
            GetClientRect(w, &r);
            EXPECT_EQ(GET_X_LPARAM(sizes[0].lParam), r.right) << c.what;
            EXPECT_EQ(GET_Y_LPARAM(sizes[0].lParam), r.bottom) << c.what;
        }
        if (c.move) {
            POINT o{0, 0};
            ClientToScreen(w, &o);
            EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), o.x) << c.what;
            EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), o.y) << c.what;
        }
    }
    // The bar took its room from the client area and gave it back.
    RECT now;
    GetClientRect(w, &now);
    EXPECT_EQ(now.bottom, full.bottom);
    DestroyWindow(w);
    DestroyMenu(bar);
}

TEST_F(LifecycleTest, DialogTabOrderIsTemplateOrderThenControlsMadeLater)
{
    kx::DialogTemplate t(WS_POPUP | WS_CAPTION, 0, 0, 0, 120, 60, L"order");
    const DWORD tab = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    t.control(KX_DLG_BUTTON, L"one", 201, 5, 5, 40, 14, tab)
        .control(KX_DLG_BUTTON, L"two", 202, 50, 5, 40, 14, tab)
        .control(KX_DLG_BUTTON, L"three", 203, 5, 25, 40, 14, tab);
    HWND dlg = CreateDialogIndirectParamW(nullptr, t.get(), nullptr, quietDialog, 0);
    ASSERT_NE(dlg, nullptr);
    HWND one = GetDlgItem(dlg, 201);
    HWND two = GetDlgItem(dlg, 202);
    HWND three = GetDlgItem(dlg, 203);
    EXPECT_EQ(stackOf(GetWindow(dlg, GW_CHILD)), (std::vector<HWND>{one, two, three}));
    HWND later = CreateWindowExW(0, L"BUTTON", L"later", WS_CHILD | tab, 50, 25, 40, 14, dlg,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(204)), nullptr, nullptr);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(GetNextDlgTabItem(dlg, one, FALSE), two);
    EXPECT_EQ(GetNextDlgTabItem(dlg, three, FALSE), later) << "made after the template: last";
    EXPECT_EQ(GetNextDlgTabItem(dlg, later, FALSE), one) << "and the order wraps";
    EXPECT_EQ(GetNextDlgTabItem(dlg, one, TRUE), later);
    DestroyWindow(dlg);
}

namespace {

WNDPROC gOriginal = nullptr;
std::string gAnsiText;
LRESULT CALLBACK ansiSubclass(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_SETTEXT) {
        gAnsiText = reinterpret_cast<const char*>(l);
    }
    return DefWindowProcA(h, m, w, l);
}
int gSubclassCalls = 0;
LRESULT CALLBACK wideSubclass(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_USER + 7) {
        ++gSubclassCalls;
    }
    return CallWindowProcW(gOriginal, h, m, w, l);
}

}  // namespace

TEST_F(LifecycleTest, WindowDataAndSubclassing)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = loggingProc;
    wc.cbWndExtra = 16;
    wc.lpszClassName = L"KxExtraClass";
    RegisterClassExW(&wc);
    HWND w = createTop(L"KxExtraClass");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(SetWindowLongPtrW(w, 8, 0x1234), 0);
    EXPECT_EQ(GetWindowLongPtrW(w, 8), 0x1234);
    SetLastError(0);
    EXPECT_EQ(GetWindowLongPtrW(w, 9), 0) << "8 bytes from 9 run past the 16";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
    SetWindowLongPtrW(w, GWLP_USERDATA, 99);
    EXPECT_EQ(GetWindowLongPtrW(w, GWLP_USERDATA), 99);
    EXPECT_EQ(GetWindowLongW(w, GWL_STYLE) & WS_CAPTION, WS_CAPTION);

    gOriginal = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(wideSubclass)));
    EXPECT_EQ(gOriginal, loggingProc);
    MessageLog::get().clear();
    SendMessageW(w, WM_USER + 7, 0, 0);
    EXPECT_EQ(gSubclassCalls, 1);
    EXPECT_EQ(MessageLog::get().only(WM_USER + 7).size(), 1u) << "the subclass passed it on";

    // An ANSI procedure gets UTF-8 text; the wide text comes back unchanged.
    SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ansiSubclass));
    EXPECT_TRUE(SetWindowTextW(w, L"h\u00e9llo \u20ac"));
    EXPECT_EQ(gAnsiText, "h\xc3\xa9llo \xe2\x82\xac");
    wchar_t text[32];
    EXPECT_EQ(GetWindowTextW(w, text, 32), 7);
    EXPECT_STREQ(text, L"h\u00e9llo \u20ac");
    char narrow[32];
    EXPECT_EQ(GetWindowTextA(w, narrow, 32), 10);
    EXPECT_STREQ(narrow, "h\xc3\xa9llo \xe2\x82\xac");
    DestroyWindow(w);
}

TEST_F(LifecycleTest, OnlyTheOwningThreadDestroysAWindowAndAThreadsWindowsEndWithIt)
{
    HWND mine = createTop(cls);
    BOOL destroyedElsewhere = TRUE;
    DWORD error = 0;
    HWND theirs = nullptr;
    std::thread t([&] {
        destroyedElsewhere = DestroyWindow(mine);
        error = GetLastError();
        theirs = createTop(cls);
    });
    t.join();
    EXPECT_FALSE(destroyedElsewhere);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(IsWindow(mine));
    ASSERT_NE(theirs, nullptr);
    EXPECT_FALSE(IsWindow(theirs)) << "the window went with its thread";
    EXPECT_FALSE(PostMessageW(theirs, WM_USER, 0, 0));
    EXPECT_EQ(SendMessageW(theirs, WM_USER, 0, 0), 0);
    DestroyWindow(mine);
}

// Every function refuses a window handle that is stale, of another kind or made up,
// with ERROR_INVALID_WINDOW_HANDLE, and nothing crashes.
TEST_F(LifecycleTest, StaleAndForeignWindowHandlesFailSafely)
{
    HWND dead = createTop(cls);
    DestroyWindow(dead);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    const HWND bad[] = {dead, reinterpret_cast<HWND>(brush), reinterpret_cast<HWND>(0x12345),
                        reinterpret_cast<HWND>(~uintptr_t(0) - 7)};
    RECT r;
    PAINTSTRUCT ps;
    wchar_t text[8];
    const std::pair<const char*, std::function<bool(HWND)>> calls[] = {
        {"IsWindow", [](HWND h) { return !IsWindow(h); }},
        {"GetWindowLongPtrW", [](HWND h) { return GetWindowLongPtrW(h, GWLP_USERDATA) == 0; }},
        {"SetWindowLongPtrW", [](HWND h) { return SetWindowLongPtrW(h, GWLP_USERDATA, 5) == 0; }},
        {"SendMessageW", [](HWND h) { return SendMessageW(h, WM_USER, 1, 2) == 0; }},
        {"PostMessageW", [](HWND h) { return !PostMessageW(h, WM_USER, 1, 2); }},
        {"ShowWindow", [](HWND h) { return !ShowWindow(h, SW_SHOW); }},
        {"MoveWindow", [](HWND h) { return !MoveWindow(h, 0, 0, 5, 5, TRUE); }},
        {"GetWindowRect", [&](HWND h) { return !GetWindowRect(h, &r); }},
        {"GetClientRect", [&](HWND h) { return !GetClientRect(h, &r); }},
        {"SetWindowTextW", [](HWND h) { return !SetWindowTextW(h, L"x"); }},
        {"GetWindowTextW", [&](HWND h) { return GetWindowTextW(h, text, 8) == 0; }},
        {"DestroyWindow", [](HWND h) { return !DestroyWindow(h); }},
        {"InvalidateRect", [](HWND h) { return !InvalidateRect(h, nullptr, TRUE); }},
        {"UpdateWindow", [](HWND h) { return !UpdateWindow(h); }},
        {"BeginPaint", [&](HWND h) { return BeginPaint(h, &ps) == nullptr; }},
        {"GetDC", [](HWND h) { return GetDC(h) == nullptr; }},
        {"SetTimer", [](HWND h) { return SetTimer(h, 1, 10, nullptr) == 0; }},
        {"KillTimer", [](HWND h) { return !KillTimer(h, 1); }},
        {"SetFocus", [](HWND h) { return SetFocus(h) == nullptr; }},
        {"SetCapture", [](HWND h) { return SetCapture(h) == nullptr; }},
        {"EnableWindow", [](HWND h) { return !EnableWindow(h, FALSE); }},
        {"GetParent", [](HWND h) { return GetParent(h) == nullptr; }},
        {"SetParent", [](HWND h) { return SetParent(h, nullptr) == nullptr; }},
        {"SetWindowPos", [](HWND h) { return !SetWindowPos(h, nullptr, 0, 0, 1, 1, 0); }},
        {"ClientToScreen", [](HWND h) { POINT p{}; return !ClientToScreen(h, &p); }},
        {"GetClassNameW", [&](HWND h) { return GetClassNameW(h, text, 8) == 0; }},
    };
    for (HWND h : bad) {
        for (const auto& [name, call] : calls) {
            SetLastError(0);
            EXPECT_TRUE(call(h)) << name << " with " << h;
            if (std::string(name) != "IsWindow") {
                EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE)) << name << " with " << h;
            }
        }
    }
    DeleteObject(brush);
}
