// "Button" and "Static" driven by injected clicks and keys: BN_CLICKED once on a
// release inside, the auto check box's toggle, the pushed state while held, disabled
// buttons, bitmap buttons, labels and their pictures.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "ControlTestHost.h"
#include "PngImage.h"

namespace {

constexpr int kId = 1005;

POINT middle(HWND control)
{
    RECT c{};
    GetClientRect(control, &c);
    return centre(c);
}

void press(HWND control, POINT p, BOOL down)
{
    kxInjectMouseButton(control, p.x, p.y, KX_MOUSE_LEFT, down);
    kxRunUntilIdle(1000);
}

UINT state(HWND button)
{
    return static_cast<UINT>(SendMessageW(button, BM_GETSTATE, 0, 0));
}

// A bitmap of one colour.
HBITMAP solidBitmap(int w, int h, COLORREF color)
{
    std::vector<DWORD> pixels(static_cast<size_t>(w * h),
                              0xFF000000u | (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color));
    return CreateBitmap(w, h, 1, 32, pixels.data());
}

bool near(COLORREF a, COLORREF b)
{
    return std::abs(GetRValue(a) - GetRValue(b)) < 8 && std::abs(GetGValue(a) - GetGValue(b)) < 8 &&
           std::abs(GetBValue(a) - GetBValue(b)) < 8;
}

int darkPixels(const PngImage& png)
{
    int n = 0;
    for (int y = 0; y < png.height(); ++y) {
        for (int x = 0; x < png.width(); ++x) {
            const COLORREF c = png.at(x, y);
            n += GetRValue(c) + GetGValue(c) + GetBValue(c) < 160 ? 1 : 0;
        }
    }
    return n;
}

}  // namespace

TEST(Button, ClicksNotifyOnceAndAutoCheckBoxesToggle)
{
    struct Case {
        const char* name;
        DWORD style;
        int clicks;
        LRESULT checkAfter;
    };
    // The styles the toolkit creates: push button, check box, picture button, picture
    // toggle; and a plain check box, which the program checks itself.
    const Case cases[] = {
        {"push", BS_PUSHBUTTON, 1, BST_UNCHECKED},
        {"auto check box once", BS_AUTOCHECKBOX, 1, BST_CHECKED},
        {"auto check box twice", BS_AUTOCHECKBOX, 2, BST_UNCHECKED},
        {"bitmap", BS_BITMAP, 1, BST_UNCHECKED},
        {"bitmap toggle", BS_BITMAP | BS_AUTOCHECKBOX, 1, BST_CHECKED},
        {"plain check box", BS_CHECKBOX, 1, BST_UNCHECKED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        HWND b = host.add(WC_BUTTONW, L"Go", c.style, 20, 20, 90, 30, kId);
        ASSERT_NE(b, nullptr);
        kxRunUntilIdle(1000);
        host.clear();
        for (int i = 0; i < c.clicks; ++i) {
            const POINT p = middle(b);
            kxInjectClick(b, p.x, p.y);
            kxRunUntilIdle(1000);
            // The parent sees the new check in its handler: notifications are sent.
            ASSERT_EQ(host.commands(kId, BN_CLICKED), i + 1);
        }
        const auto cmds = host.only(WM_COMMAND);
        ASSERT_EQ(static_cast<int>(cmds.size()), c.clicks) << "BN_CLICKED and nothing else";
        EXPECT_EQ(cmds[0].wParam, MAKEWPARAM(kId, BN_CLICKED));
        EXPECT_EQ(cmds[0].lParam, reinterpret_cast<LPARAM>(b));
        EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), c.checkAfter);
        EXPECT_EQ(state(b) & (BST_CHECKED | BST_PUSHED), static_cast<UINT>(c.checkAfter));
        EXPECT_TRUE(state(b) & BST_FOCUS) << "a click focuses the button";
    }
}

TEST(Button, PushedWhileHeldAndClickedOnlyOnReleaseInside)
{
    struct Case {
        const char* name;
        bool releaseInside;
        int clicked;
    };
    const Case cases[] = {{"release inside", true, 1}, {"release outside", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        HWND b = host.add(WC_BUTTONW, L"Hold", BS_AUTOCHECKBOX | BS_BITMAP, 20, 20, 60, 30, kId);
        kxRunUntilIdle(1000);
        host.clear();
        const POINT in = middle(b);
        const POINT out{in.x + 200, in.y + 60};
        press(b, in, TRUE);
        EXPECT_TRUE(state(b) & BST_PUSHED);
        kxInjectMouseMove(b, out.x, out.y);
        kxRunUntilIdle(1000);
        EXPECT_FALSE(state(b) & BST_PUSHED) << "pushed only while the pointer is over it";
        kxInjectMouseMove(b, in.x, in.y);
        kxRunUntilIdle(1000);
        EXPECT_TRUE(state(b) & BST_PUSHED);
        EXPECT_EQ(host.commands(kId, BN_CLICKED), 0) << "nothing before the release";
        press(b, c.releaseInside ? in : out, FALSE);
        EXPECT_FALSE(state(b) & BST_PUSHED);
        EXPECT_EQ(host.commands(kId, BN_CLICKED), c.clicked);
        EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), c.clicked ? BST_CHECKED : BST_UNCHECKED);
        EXPECT_EQ(GetCapture(), nullptr);
    }
}

TEST(Button, DisabledButtonsAndKeys)
{
    Host host;
    HWND b = host.add(WC_BUTTONW, L"Off", BS_PUSHBUTTON, 20, 20, 80, 30, kId);
    HWND check = host.add(WC_BUTTONW, L"Check", BS_AUTOCHECKBOX, 20, 70, 120, 20, kId + 1);
    kxRunUntilIdle(1000);
    EnableWindow(b, FALSE);
    host.clear();
    const POINT p = middle(b);
    press(b, p, TRUE);
    EXPECT_FALSE(state(b) & BST_PUSHED);
    press(b, p, FALSE);
    EXPECT_TRUE(host.only(WM_COMMAND).empty()) << "a disabled button reports nothing";

    // Space pushes the focused button and its release clicks it.
    SetFocus(check);
    kxInjectKey(VK_SPACE, TRUE, L' ');
    kxRunUntilIdle(1000);
    EXPECT_TRUE(state(check) & BST_PUSHED);
    EXPECT_EQ(host.commands(kId + 1, BN_CLICKED), 0);
    kxInjectKey(VK_SPACE, FALSE, 0);
    kxRunUntilIdle(1000);
    EXPECT_EQ(host.commands(kId + 1, BN_CLICKED), 1);
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_CHECKED);

    // BM_SETCHECK and BM_SETSTATE change the look but notify nobody.
    host.clear();
    SendMessageW(check, BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessageW(b, BM_SETSTATE, TRUE, 0);
    EXPECT_TRUE(state(b) & BST_PUSHED);
    SendMessageW(b, BM_SETSTATE, FALSE, 0);
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_TRUE(host.only(WM_COMMAND).empty());
}

TEST(Button, BitmapButtonDrawsItsPictureCentred)
{
    Host host;
    const COLORREF red = RGB(220, 30, 30);
    HBITMAP pic = solidBitmap(22, 22, red);
    HWND b = host.add(WC_BUTTONW, L"", BS_BITMAP, 20, 20, 30, 30, kId);
    EXPECT_EQ(SendMessageW(b, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(pic)), 0);
    EXPECT_EQ(SendMessageW(b, BM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(pic));
    kxRunUntilIdle(1000);
    EXPECT_TRUE(near(kxGetWindowPixel(b, 4, 4), red));
    EXPECT_TRUE(near(kxGetWindowPixel(b, 25, 25), red));
    EXPECT_FALSE(near(kxGetWindowPixel(b, 2, 2), red));
    EXPECT_FALSE(near(kxGetWindowPixel(b, 27, 27), red));
    const std::string path = snapshot(host.hwnd(), "bitmap_button");
    PngImage png;
    ASSERT_TRUE(png.load(path));
    DestroyWindow(b);
    DeleteObject(pic);
}

TEST(Static, ShowsItsTextAndLetsClicksThrough)
{
    Host host;
    HWND label = host.add(WC_STATICW, L"", 0, 20, 20, 160, 20, 10);
    kxRunUntilIdle(1000);
    PngImage png;
    ASSERT_TRUE(png.load(snapshot(label, "static_empty")));
    EXPECT_EQ(darkPixels(png), 0);
    SetWindowTextW(label, L"Recording level");
    kxRunUntilIdle(1000);
    ASSERT_TRUE(png.load(snapshot(label, "static_text")));
    EXPECT_GT(darkPixels(png), 30) << "the label's text is drawn";
    wchar_t buf[32] = {};
    EXPECT_EQ(GetWindowTextW(label, buf, 32), 15);

    // A plain label passes the mouse to its parent; SS_NOTIFY makes it report clicks.
    host.clear();
    kxInjectClick(label, 10, 10);
    kxRunUntilIdle(1000);
    ASSERT_EQ(host.only(WM_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(host.only(WM_LBUTTONDOWN)[0].lParam, MAKELPARAM(30, 30));
    HWND notifying = host.add(WC_STATICW, L"Click me", SS_NOTIFY, 20, 60, 160, 20, 11);
    kxRunUntilIdle(1000);
    host.clear();
    kxInjectClick(notifying, 10, 10);
    kxRunUntilIdle(1000);
    EXPECT_TRUE(host.only(WM_LBUTTONDOWN).empty());
    EXPECT_EQ(host.commands(11, STN_CLICKED), 1);
}

TEST(Pictures, OneWindowShowsEveryControl)
{
    Host host(420, 300);
    host.add(WC_BUTTONW, L"Push", BS_PUSHBUTTON, 10, 10, 80, 26, 1);
    HWND check = host.add(WC_BUTTONW, L"Checked", BS_AUTOCHECKBOX, 10, 46, 120, 20, 2);
    HWND unchecked = host.add(WC_BUTTONW, L"Unchecked", BS_AUTOCHECKBOX, 10, 70, 120, 20, 3);
    host.add(WC_STATICW, L"A label", 0, 10, 100, 120, 20, 4);
    HWND edit = host.add(WC_EDITW, L"Take 1", 0, 10, 126, 150, 22, 5, WS_EX_CLIENTEDGE);
    HWND combo = host.add(WC_COMBOBOXW, L"", CBS_DROPDOWNLIST | WS_VSCROLL, 10, 158, 150, 124, 6);
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"48000 Hz"));
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    HWND slider = host.add(TRACKBAR_CLASSW, L"", TBS_NOTICKS, 10, 192, 200, 30, 7);
    SendMessageW(slider, TBM_SETPOS, TRUE, 30);
    HWND bar = host.add(PROGRESS_CLASSW, L"", 0, 10, 232, 200, 17, 8);
    SendMessageW(bar, PBM_SETPOS, 60, 0);
    HWND list = host.add(WC_LISTVIEWW, L"", WS_BORDER | LVS_REPORT, 200, 10, 200, 120, 9);
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
    wchar_t title[] = L"Devices";
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.cx = 190;
    col.pszText = title;
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
    for (const wchar_t* t : {L"Zef USB MIDI 1", L"Midi Through"}) {
        wchar_t text[32];
        wcscpy(text, t);
        LVITEMW it{};
        it.mask = LVIF_TEXT;
        it.iItem = ListView_GetItemCount(list);
        it.pszText = text;
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
    }
    LVITEMW on{};
    on.stateMask = LVIS_STATEIMAGEMASK;
    on.state = INDEXTOSTATEIMAGEMASK(2);
    SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&on));
    SendMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
    kxRunUntilIdle(1000);
    PngImage png;
    ASSERT_TRUE(png.load(snapshot(host.hwnd(), "controls")));
    RECT top{};
    GetWindowRect(host.hwnd(), &top);
    // Every control has drawn something of its own on the face colour: text, marks,
    // thumb, bar or edges.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const auto drawnIn = [&](HWND h) {
        RECT r{};
        GetWindowRect(h, &r);
        int drawn = 0;
        for (int y = r.top - top.top; y < r.bottom - top.top; ++y) {
            for (int x = r.left - top.left; x < r.right - top.left; ++x) {
                drawn += png.at(x, y) != face ? 1 : 0;
            }
        }
        return drawn;
    };
    for (HWND h : {GetDlgItem(host.hwnd(), 4), slider, bar, GetDlgItem(host.hwnd(), 1), edit, combo, list}) {
        EXPECT_GT(drawnIn(h), 100) << "control " << GetDlgCtrlID(h);
    }
    // The checked box has a mark in its square, the unchecked one has none.
    const auto markIn = [&](HWND h) {
        RECT r{};
        GetWindowRect(h, &r);
        int n = 0;
        const int y0 = r.top - top.top + ((r.bottom - r.top) - 13) / 2;
        for (int y = y0 + 3; y < y0 + 10; ++y) {
            for (int x = r.left - top.left + 3; x < r.left - top.left + 10; ++x) {
                const COLORREF c = png.at(x, y);
                n += GetRValue(c) + GetGValue(c) + GetBValue(c) < 160 ? 1 : 0;
            }
        }
        return n;
    };
    EXPECT_GT(markIn(check), 5);
    EXPECT_EQ(markIn(unchecked), 0);
}
