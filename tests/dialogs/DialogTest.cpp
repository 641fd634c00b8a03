// The dialog manager: dialogs from in-memory templates, WM_INITDIALOG, the user data,
// the owner disabled while modal, EndDialog's result, default and cancel buttons, Tab
// and arrow navigation, modeless and child dialogs, the extended template layout.
// Modal loops are driven by injected input from the idle hook.
#include <gtest/gtest.h>

#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

#include "DialogScript.h"
#include "kx/DialogTemplate.h"

namespace {

constexpr int kEdit = 101;
constexpr int kCheck = 102;
constexpr int kRadio1 = 103;
constexpr int kRadio2 = 104;
constexpr int kLabel = 105;

struct Seen {
    HWND dlg = nullptr;
    WPARAM initFocus = 0;
    LPARAM initParam = 0;
    int inits = 0;
    std::vector<std::pair<WORD, WORD>> commands;   // id, code
    LRESULT userOnInit = 0;
};

Seen* g_seen = nullptr;

// Records what arrives; ends the dialog on IDOK and IDCANCEL as most dialogs do.
INT_PTR CALLBACK recordingProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG:
        g_seen->dlg = dlg;
        g_seen->initFocus = wParam;
        g_seen->initParam = lParam;
        ++g_seen->inits;
        SetWindowLongPtrW(dlg, DWLP_USER, lParam);
        return TRUE;
    case WM_COMMAND:
        g_seen->commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dlg, LOWORD(wParam) == IDOK ? 100 + IDOK : 100 + IDCANCEL);
        }
        return TRUE;
    default:
        return FALSE;
    }
}

kx::DialogTemplate formTemplate()
{
    kx::DialogTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 10, 10, 200, 100, L"Form");
    t.control(KX_DLG_STATIC, L"Name:", kLabel, 7, 9, 30, 8, WS_VISIBLE | SS_LEFT)
        .control(KX_DLG_EDIT, L"abc", kEdit, 40, 7, 100, 12, WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP)
        .control(KX_DLG_BUTTON, L"Loud", kCheck, 40, 24, 60, 10, WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP)
        .control(KX_DLG_BUTTON, L"One", kRadio1, 40, 38, 40, 10, WS_VISIBLE | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP)
        .control(KX_DLG_BUTTON, L"Two", kRadio2, 90, 38, 40, 10, WS_VISIBLE | BS_AUTORADIOBUTTON)
        .control(KX_DLG_BUTTON, L"OK", IDOK, 90, 80, 50, 14, WS_VISIBLE | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP)
        .control(KX_DLG_BUTTON, L"Cancel", IDCANCEL, 145, 80, 50, 14, WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP);
    return t;
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_seen = &seen;
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"KxDialogTestOwner";
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        RegisterClassExW(&wc);
        owner = CreateWindowExW(0, L"KxDialogTestOwner", L"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 500,
                                400, nullptr, nullptr, nullptr, nullptr);
        kxRunUntilIdle(2000);
    }
    void TearDown() override
    {
        DestroyWindow(owner);
        kxRunUntilIdle(2000);
        dropQuit();
        g_seen = nullptr;
    }
    HWND item(int id) const { return GetDlgItem(seen.dlg, id); }
    // The form as a modal dialog of the owner, run by recordingProc.
    INT_PTR runForm(LPARAM param = 0)
    {
        kx::DialogTemplate t = formTemplate();
        return DialogBoxIndirectParamW(nullptr, t.get(), owner, recordingProc, param);
    }

    Seen seen;
    HWND owner = nullptr;
};

}  // namespace

TEST_F(DialogTest, ModalDialogEndsWithTheUsersChoice)
{
    struct Case {
        const char* name;
        void (*act)(HWND dlg);
        INT_PTR result;
        WORD command;
    } cases[] = {
        {"click OK", [](HWND d) { clickCentre(GetDlgItem(d, IDOK)); }, 100 + IDOK, IDOK},
        {"click Cancel", [](HWND d) { clickCentre(GetDlgItem(d, IDCANCEL)); }, 100 + IDCANCEL, IDCANCEL},
        // The focus is in the edit box: Enter goes to the default button.
        {"Enter", [](HWND) { pressKey(VK_RETURN, L'\r'); }, 100 + IDOK, IDOK},
        {"Escape", [](HWND) { pressKey(VK_ESCAPE, 0x1B); }, 100 + IDCANCEL, IDCANCEL},
        {"close request", [](HWND d) { PostMessageW(d, WM_CLOSE, 0, 0); }, 100 + IDCANCEL, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen = Seen{};
        bool ownerDisabled = false, shown = false;
        LONG_PTR user = 0;
        HWND focus = nullptr;
        DialogScript script({[&] {
            ownerDisabled = !IsWindowEnabled(owner);
            shown = IsWindowVisible(seen.dlg) && GetActiveWindow() == seen.dlg;
            user = GetWindowLongPtrW(seen.dlg, DWLP_USER);
            focus = GetFocus();
            c.act(seen.dlg);
        }});
        const INT_PTR r = runForm(0x5150);
        EXPECT_EQ(r, c.result);
        EXPECT_TRUE(script.finished());
        EXPECT_FALSE(script.stuck());
        EXPECT_TRUE(ownerDisabled);
        EXPECT_TRUE(shown);
        EXPECT_EQ(user, 0x5150);
        EXPECT_EQ(seen.inits, 1);
        EXPECT_EQ(seen.initParam, 0x5150);
        EXPECT_EQ(focus, reinterpret_cast<HWND>(seen.initFocus)) << "WM_INITDIALOG TRUE focuses its wParam";
        // One click of the button, whatever focus notifications came beside it.
        int clicks = 0;
        for (auto [id, code] : seen.commands) {
            if (id == IDOK || id == IDCANCEL) {
                EXPECT_EQ(id, c.command);
                EXPECT_EQ(code, BN_CLICKED);
                ++clicks;
            }
        }
        EXPECT_EQ(clicks, 1);
        EXPECT_TRUE(IsWindowEnabled(owner)) << "owner enabled again";
        EXPECT_FALSE(IsWindow(seen.dlg)) << "dialog destroyed";
    }
}

TEST_F(DialogTest, TemplateGivesControlsTheirClassIdTextAndDialogUnitRectangles)
{
    HWND dlg = nullptr;
    kx::DialogTemplate t = formTemplate();
    dlg = CreateDialogIndirectParamW(nullptr, t.get(), owner, recordingProc, 7);
    ASSERT_NE(dlg, nullptr);
    EXPECT_FALSE(IsWindowVisible(dlg)) << "no WS_VISIBLE in the template";
    EXPECT_EQ(GetWindow(dlg, GW_OWNER), owner);
    wchar_t text[64];
    GetWindowTextW(dlg, text, 64);
    EXPECT_STREQ(text, L"Form");
    struct Expect {
        int id;
        const wchar_t* cls;
        const wchar_t* text;
        RECT du;
    } expect[] = {
        {kLabel, L"Static", L"Name:", {7, 9, 37, 17}},
        {kEdit, L"Edit", L"abc", {40, 7, 140, 19}},
        {kCheck, L"Button", L"Loud", {40, 24, 100, 34}},
        {IDCANCEL, L"Button", L"Cancel", {145, 80, 195, 94}},
    };
    for (const Expect& e : expect) {
        HWND c = GetDlgItem(dlg, e.id);
        ASSERT_NE(c, nullptr) << e.id;
        GetClassNameW(c, text, 64);
        EXPECT_EQ(wcscasecmp(text, e.cls), 0) << e.id;
        GetDlgItemTextW(dlg, e.id, text, 64);
        EXPECT_STREQ(text, e.text);
        // Position and size are each converted from dialog units.
        RECT pos{e.du.left, e.du.top, e.du.right - e.du.left, e.du.bottom - e.du.top};
        ASSERT_TRUE(MapDialogRect(dlg, &pos));
        RECT wr;
        GetWindowRect(c, &wr);
        POINT tl{wr.left, wr.top};
        ScreenToClient(dlg, &tl);
        EXPECT_EQ(tl.x, pos.left) << e.id;
        EXPECT_EQ(tl.y, pos.top) << e.id;
        EXPECT_EQ(wr.right - wr.left, pos.right) << e.id;
        EXPECT_EQ(wr.bottom - wr.top, pos.bottom) << e.id;
        EXPECT_EQ(SendMessageW(c, WM_GETFONT, 0, 0), SendMessageW(dlg, WM_GETFONT, 0, 0)) << "the dialog's font";
    }
    // The client area is the template's size in the dialog's units.
    RECT size{0, 0, 200, 100};
    MapDialogRect(dlg, &size);
    RECT client;
    GetClientRect(dlg, &client);
    EXPECT_EQ(client.right, size.right);
    EXPECT_EQ(client.bottom, size.bottom);
    // A bigger face makes bigger units.
    kx::DialogTemplate big(WS_POPUP, 0, 0, 0, 100, 50, L"Big", L"MS Shell Dlg", 16);
    HWND dlg2 = CreateDialogIndirectParamW(nullptr, big.get(), nullptr, recordingProc, 0);
    ASSERT_NE(dlg2, nullptr);
    RECT unit2{0, 0, 100, 100}, unit1{0, 0, 100, 100};
    MapDialogRect(dlg2, &unit2);
    MapDialogRect(dlg, &unit1);
    EXPECT_GT(unit2.right, unit1.right);
    EXPECT_GT(unit2.bottom, unit1.bottom);
    DestroyWindow(dlg2);
    DestroyWindow(dlg);
    // A system-modal dialog with a modal frame (as the preferences template asks).
    kx::DialogTemplate sys(WS_POPUP | WS_CAPTION | DS_CENTER | DS_SYSMODAL | DS_MODALFRAME, 0, 0, 0, 100, 50,
                           L"Preferences", L"MS Sans Serif", 8);
    HWND dlg3 = CreateDialogIndirectParamW(nullptr, sys.get(), owner, recordingProc, 0);
    ASSERT_NE(dlg3, nullptr);
    const LONG ex = GetWindowLongW(dlg3, GWL_EXSTYLE);
    EXPECT_TRUE(ex & WS_EX_TOPMOST);
    EXPECT_TRUE(ex & WS_EX_DLGMODALFRAME);
    RECT wr;
    GetWindowRect(dlg3, &wr);
    EXPECT_NEAR((wr.left + wr.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 1) << "centred";
    DestroyWindow(dlg3);
}

TEST_F(DialogTest, TabMovesAlongTabStopsAndArrowsWithinAGroup)
{
    // Each step presses a key and the next step notes where the focus went.
    std::vector<int> got;
    auto key = [](UINT vk, bool shift) {
        return [vk, shift] {
            if (shift) {
                kxInjectKey(VK_SHIFT, TRUE, 0);
            }
            pressKey(vk, vk == VK_TAB ? L'\t' : 0);
            if (shift) {
                kxInjectKey(VK_SHIFT, FALSE, 0);
            }
        };
    };
    auto note = [&] { got.push_back(GetDlgCtrlID(GetFocus())); };
    std::vector<std::function<void()>> steps;
    steps.push_back(note);
    const std::pair<UINT, bool> keys[] = {{VK_TAB, false}, {VK_TAB, false}, {VK_TAB, false}, {VK_TAB, false},
                                          {VK_TAB, false}, {VK_TAB, true},  {VK_TAB, true},  {VK_RIGHT, false},
                                          {VK_LEFT, false}};
    for (auto [vk, shift] : keys) {
        steps.push_back(key(vk, shift));
        steps.push_back(note);
    }
    steps.push_back([] { kxInjectKey(VK_ESCAPE, TRUE, 0x1B); });
    DialogScript script(std::move(steps));
    EXPECT_EQ(runForm(), 100 + IDCANCEL);
    // Tab: edit, check, first radio of the group, OK, Cancel, back to the edit box
    // (wrapping); Shift+Tab goes back. Arrows move to the next control of the group
    // and check a radio button.
    const std::vector<int> expect = {kEdit, kCheck, kRadio1, IDOK, IDCANCEL, kEdit, IDCANCEL, IDOK, IDCANCEL, IDOK};
    EXPECT_EQ(got, expect);
    EXPECT_FALSE(script.stuck());
}

TEST_F(DialogTest, ArrowsInARadioGroupMoveTheCheck)
{
    UINT one = 9, two = 9;
    DialogScript script({[&] { clickCentre(GetDlgItem(seen.dlg, kRadio1)); },
                         [] { pressKey(VK_RIGHT); },
                         [&] {
                             one = IsDlgButtonChecked(seen.dlg, kRadio1);
                             two = IsDlgButtonChecked(seen.dlg, kRadio2);
                             clickCentre(GetDlgItem(seen.dlg, IDOK));
                         }});
    EXPECT_EQ(runForm(), 100 + IDOK);
    EXPECT_EQ(one, static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(two, static_cast<UINT>(BST_CHECKED));
    EXPECT_GE(GetDlgCtrlID(GetFocus()), 0);
}

TEST_F(DialogTest, EnterOnAFocusedPushButtonPressesThatButton)
{
    DialogScript script({[&] { SetFocus(GetDlgItem(seen.dlg, IDCANCEL)); },
                         [] { pressKey(VK_RETURN, L'\r'); }});
    EXPECT_EQ(runForm(), 100 + IDCANCEL);
}

TEST_F(DialogTest, DefaultButtonFollowsDmSetDefId)
{
    DialogScript script({[&] {
                             EXPECT_EQ(SendMessageW(seen.dlg, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));
                             SendMessageW(seen.dlg, DM_SETDEFID, IDCANCEL, 0);
                             EXPECT_EQ(SendMessageW(seen.dlg, DM_GETDEFID, 0, 0),
                                       MAKELRESULT(IDCANCEL, DC_HASDEFID));
                             EXPECT_EQ(GetWindowLongW(GetDlgItem(seen.dlg, IDOK), GWL_STYLE) & 0xF,
                                       BS_PUSHBUTTON);
                             EXPECT_EQ(GetWindowLongW(GetDlgItem(seen.dlg, IDCANCEL), GWL_STYLE) & 0xF,
                                       BS_DEFPUSHBUTTON);
                             SetFocus(GetDlgItem(seen.dlg, kEdit));
                         },
                         [] { pressKey(VK_RETURN, L'\r'); }});
    EXPECT_EQ(runForm(), 100 + IDCANCEL);
}

TEST_F(DialogTest, DialogItemHelpersReachTheControls)
{
    kx::DialogTemplate t = formTemplate();
    HWND dlg = CreateDialogIndirectParamW(nullptr, t.get(), owner, recordingProc, 0);
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(SetDlgItemTextW(dlg, kEdit, L"wide"));
    wchar_t w[8];
    EXPECT_EQ(GetDlgItemTextW(dlg, kEdit, w, 3), 2u) << "bounded, with its null";
    EXPECT_STREQ(w, L"wi");
    EXPECT_TRUE(SetDlgItemTextA(dlg, kEdit, "\xC3\xA9t\xC3\xA9"));
    EXPECT_EQ(GetDlgItemTextW(dlg, kEdit, w, 8), 3u);
    EXPECT_STREQ(w, L"\u00e9t\u00e9");
    char a[8];
    EXPECT_EQ(GetDlgItemTextA(dlg, kEdit, a, 8), 5u);
    EXPECT_STREQ(a, "\xC3\xA9t\xC3\xA9");
    EXPECT_TRUE(SetDlgItemInt(dlg, kEdit, static_cast<UINT>(-42), TRUE));
    BOOL ok = FALSE;
    EXPECT_EQ(static_cast<int>(GetDlgItemInt(dlg, kEdit, &ok, TRUE)), -42);
    EXPECT_TRUE(ok);
    SetDlgItemTextW(dlg, kEdit, L"x1");
    GetDlgItemInt(dlg, kEdit, &ok, TRUE);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(CheckDlgButton(dlg, kCheck, BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dlg, kCheck), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(SendDlgItemMessageW(dlg, kCheck, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_TRUE(CheckRadioButton(dlg, kRadio1, kRadio2, kRadio2));
    EXPECT_EQ(IsDlgButtonChecked(dlg, kRadio1), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dlg, kRadio2), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(GetDlgItem(dlg, 999), nullptr);
    EXPECT_FALSE(SetDlgItemTextW(dlg, 999, L"x"));
    DestroyWindow(dlg);
}

TEST_F(DialogTest, EndDialogDuringInitReturnsWithoutShowing)
{
    static bool shownOnce;
    shownOnce = false;
    auto proc = [](HWND dlg, UINT msg, WPARAM, LPARAM) -> INT_PTR {
        if (msg == WM_INITDIALOG) {
            EndDialog(dlg, 77);
            return TRUE;
        }
        if (msg == WM_SHOWWINDOW) {
            shownOnce = true;
        }
        return FALSE;
    };
    kx::DialogTemplate t = formTemplate();
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, t.get(), owner, proc, 0), 77);
    EXPECT_FALSE(shownOnce);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(DialogTest, QuitRequestEndsTheModalLoopAndIsKeptForTheOuterLoop)
{
    DialogScript script({[] { PostQuitMessage(5); }});
    runForm();
    EXPECT_TRUE(IsWindowEnabled(owner));
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(m.wParam, 5u);
}

TEST_F(DialogTest, NestedModalDialogsDisableAndRestoreTheirOwners)
{
    // The first dialog opens a second from a button; the second's owner is the first.
    static HWND outer;
    static bool outerDisabled;
    outer = nullptr;
    outerDisabled = false;
    auto innerProc = [](HWND dlg, UINT msg, WPARAM wParam, LPARAM) -> INT_PTR {
        if (msg == WM_INITDIALOG) {
            outerDisabled = !IsWindowEnabled(outer);
            return TRUE;
        }
        if (msg == WM_COMMAND && LOWORD(wParam) == IDOK) {
            EndDialog(dlg, 2);
            return TRUE;
        }
        return FALSE;
    };
    static DLGPROC inner;
    inner = innerProc;
    auto outerProc = [](HWND dlg, UINT msg, WPARAM wParam, LPARAM) -> INT_PTR {
        if (msg == WM_INITDIALOG) {
            outer = dlg;
            return TRUE;
        }
        if (msg == WM_COMMAND && LOWORD(wParam) == kCheck) {
            kx::DialogTemplate t(WS_POPUP | WS_CAPTION, 0, 20, 20, 100, 40, L"Inner");
            t.control(KX_DLG_BUTTON, L"OK", IDOK, 25, 20, 50, 14, WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP);
            SetWindowLongPtrW(dlg, DWLP_USER, DialogBoxIndirectParamW(nullptr, t.get(), dlg, inner, 0));
            return TRUE;
        }
        if (msg == WM_COMMAND && LOWORD(wParam) == IDOK) {
            EndDialog(dlg, GetWindowLongPtrW(dlg, DWLP_USER));
            return TRUE;
        }
        return FALSE;
    };
    bool outerEnabledAfter = false;
    DialogScript script({[&] { clickCentre(GetDlgItem(outer, kCheck)); },
                         [&] { clickCentre(GetDlgItem(findShownWindow(L"Inner"), IDOK)); },
                         [&] {
                             outerEnabledAfter = IsWindowEnabled(outer) && !IsWindowEnabled(owner);
                             clickCentre(GetDlgItem(outer, IDOK));
                         }});
    kx::DialogTemplate t = formTemplate();
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, t.get(), owner, outerProc, 0), 2);
    EXPECT_TRUE(outerDisabled);
    EXPECT_TRUE(outerEnabledAfter);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(DialogTest, ModelessDialogWithIsDialogMessageInTheCallersLoop)
{
    kx::DialogTemplate t(WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 10, 10, 200, 100, L"Modeless");
    t.control(KX_DLG_EDIT, L"", kEdit, 10, 10, 100, 12, WS_VISIBLE | WS_BORDER | WS_TABSTOP)
        .control(KX_DLG_BUTTON, L"Loud", kCheck, 10, 30, 60, 10, WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP);
    HWND dlg = CreateDialogIndirectParamW(nullptr, t.get(), owner, recordingProc, 0);
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(IsWindowVisible(dlg));
    EXPECT_TRUE(IsWindowEnabled(owner)) << "modeless: the owner stays usable";
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, kEdit));
    kxInjectText(L"hi");
    pressKey(VK_TAB, L'\t');
    pressKey(VK_SPACE, L' ');
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (!IsDialogMessageW(dlg, &m)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
    wchar_t text[16];
    GetDlgItemTextW(dlg, kEdit, text, 16);
    EXPECT_STREQ(text, L"hi") << "the tab did not reach the edit box";
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, kCheck));
    EXPECT_EQ(IsDlgButtonChecked(dlg, kCheck), static_cast<UINT>(BST_CHECKED)) << "space presses the check box";
    EXPECT_TRUE(EndDialog(dlg, 0));
    EXPECT_FALSE(IsWindowVisible(dlg)) << "a modeless dialog is only hidden";
    EXPECT_TRUE(IsWindow(dlg));
    DestroyWindow(dlg);
}

TEST_F(DialogTest, ChildDialogSitsInItsParentAndJoinsItsTabOrder)
{
    kx::DialogTemplate outerT(WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 10, 10, 200, 120, L"Outer");
    outerT.control(KX_DLG_EDIT, L"", kEdit, 10, 10, 100, 12, WS_VISIBLE | WS_BORDER | WS_TABSTOP);
    HWND dlg = CreateDialogIndirectParamW(nullptr, outerT.get(), owner, recordingProc, 0);
    ASSERT_NE(dlg, nullptr);
    kx::DialogTemplate childT(DS_CONTROL | WS_CHILD | WS_VISIBLE, 0, 0, 40, 200, 60, L"");
    childT.control(KX_DLG_BUTTON, L"Loud", kCheck, 10, 5, 60, 10, WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP);
    HWND child = CreateDialogIndirectParamW(nullptr, childT.get(), dlg, recordingProc, 0);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetParent(child), dlg);
    EXPECT_TRUE(GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
    HWND check = GetDlgItem(child, kCheck);
    EXPECT_EQ(GetNextDlgTabItem(dlg, GetDlgItem(dlg, kEdit), FALSE), check);
    EXPECT_EQ(GetNextDlgTabItem(dlg, check, FALSE), GetDlgItem(dlg, kEdit));
    DestroyWindow(dlg);
    EXPECT_FALSE(IsWindow(child));
}

TEST_F(DialogTest, BadTemplatesAndControlsFail)
{
    SetLastError(0);
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, nullptr, owner, recordingProc, 0), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    kx::DialogTemplate bad(WS_POPUP, 0, 0, 0, 100, 50, L"Bad");
    bad.control(L"NoSuchClass", L"", 5, 0, 0, 10, 10, WS_VISIBLE | 0);
    EXPECT_EQ(CreateDialogIndirectParamW(nullptr, bad.get(), owner, recordingProc, 0), nullptr);
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, bad.get(), owner, recordingProc, 0), -1);
    EXPECT_TRUE(IsWindowEnabled(owner));
    kx::DialogTemplate tolerant(WS_POPUP | DS_NOFAILCREATE, 0, 0, 0, 100, 50, L"Tolerant");
    tolerant.control(L"NoSuchClass", L"", 5, 0, 0, 10, 10, 0).control(KX_DLG_BUTTON, L"OK", IDOK, 0, 20, 40, 14, WS_VISIBLE | 0);
    HWND dlg = CreateDialogIndirectParamW(nullptr, tolerant.get(), owner, recordingProc, 0);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(GetDlgItem(dlg, 5), nullptr);
    EXPECT_NE(GetDlgItem(dlg, IDOK), nullptr);
    DestroyWindow(dlg);
    kx::DialogTemplate orphan(DS_CONTROL | WS_CHILD, 0, 0, 0, 100, 50, L"");
    EXPECT_EQ(CreateDialogIndirectParamW(nullptr, orphan.get(), nullptr, recordingProc, 0), nullptr);
}

namespace {

// A DLGTEMPLATEEX made by hand: header, no menu, the dialog class, title, font with
// weight and italic, then DLGITEMTEMPLATEEX items with DWORD ids.
class ExTemplate {
public:
    ExTemplate(DWORD style, short cx, short cy, const wchar_t* title, WORD weight, BYTE italic)
    {
        put16(1);
        put16(0xFFFF);
        put32(0);   // help id
        put32(0);   // extended style
        put32(style | DS_SETFONT);
        _countAt = _b.size();
        put16(0);
        put16(0);
        put16(0);
        put16(static_cast<WORD>(cx));
        put16(static_cast<WORD>(cy));
        put16(0);
        put16(0);
        str(title);
        put16(9);   // points
        put16(weight);
        _b.push_back(italic);
        _b.push_back(1);   // character set
        str(L"MS Shell Dlg");
    }
    ExTemplate& item(WORD atom, const wchar_t* text, DWORD id, short x, short y, short cx, short cy, DWORD style)
    {
        while (_b.size() % 4) {
            _b.push_back(0);
        }
        put32(0);
        put32(0);
        put32(style | WS_CHILD | WS_VISIBLE);
        put16(static_cast<WORD>(x));
        put16(static_cast<WORD>(y));
        put16(static_cast<WORD>(cx));
        put16(static_cast<WORD>(cy));
        put32(id);
        put16(0xFFFF);
        put16(atom);
        str(text);
        put16(0);
        _b[_countAt]++;
        return *this;
    }
    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(_b.data()); }

private:
    void put16(WORD v) { _b.insert(_b.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 2); }
    void put32(DWORD v) { _b.insert(_b.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 4); }
    void str(const wchar_t* s)
    {
        for (; *s; ++s) {
            put16(static_cast<WORD>(*s));
        }
        put16(0);
    }
    std::vector<uint8_t> _b;
    size_t _countAt = 0;
};

}  // namespace

TEST_F(DialogTest, ExtendedTemplateLayoutIsRead)
{
    ExTemplate t(WS_POPUP | WS_CAPTION, 150, 60, L"Render Offline", FW_BOLD, TRUE);
    t.item(KX_DLG_STATIC, L"MIDI file :", 0xFFFF, 5, 5, 40, 8, SS_LEFT)
        .item(KX_DLG_BUTTON, L"Render", 1010, 50, 20, 60, 30, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED);
    HWND dlg = CreateDialogIndirectParamW(nullptr, t.get(), owner, recordingProc, 0);
    ASSERT_NE(dlg, nullptr);
    wchar_t text[64];
    GetWindowTextW(dlg, text, 64);
    EXPECT_STREQ(text, L"Render Offline");
    HWND render = GetDlgItem(dlg, 1010);
    ASSERT_NE(render, nullptr);
    GetWindowTextW(render, text, 64);
    EXPECT_STREQ(text, L"Render");
    EXPECT_FALSE(IsWindowEnabled(render));
    EXPECT_NE(GetDlgItem(dlg, 0xFFFF), nullptr) << "the -1 id of a label";
    LOGFONTW lf{};
    ASSERT_NE(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(dlg, WM_GETFONT, 0, 0)), sizeof lf, &lf), 0);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_TRUE(lf.lfItalic);
    EXPECT_STREQ(lf.lfFaceName, L"MS Shell Dlg");
    DestroyWindow(dlg);
}

TEST_F(DialogTest, AnsiDialogProcedureSeesUtf8Text)
{
    static std::string seenText;
    seenText.clear();
    auto proc = [](HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) -> INT_PTR {
        if (msg == WM_SETTEXT) {
            seenText = reinterpret_cast<const char*>(lParam);
        }
        if (msg == WM_COMMAND && LOWORD(wParam) == IDOK) {
            EndDialog(dlg, 3);
            return TRUE;
        }
        return FALSE;
    };
    DialogScript script({[&] { SetWindowTextW(GetActiveWindow(), L"\u00e9t\u00e9"); },
                         [&] { clickCentre(GetDlgItem(GetActiveWindow(), IDOK)); }});
    kx::DialogTemplate t = formTemplate();
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, t.get(), owner, proc, 0), 3);
    EXPECT_EQ(seenText, "\xC3\xA9t\xC3\xA9");
}
