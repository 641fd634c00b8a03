// A dialog from a template with a combo box, a list with check boxes, a trackbar, an
// edit box and OK / Cancel, used the way a user would through injected input: every
// notification reaches the dialog procedure once, with Win32's parameters, and the
// dialog's picture shows every control.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DialogScript.h"
#include "PngImage.h"
#include "kx/DialogTemplate.h"

namespace {

constexpr int kRate = 1003;
constexpr int kInputs = 2200;
constexpr int kLevel = 1020;
constexpr int kName = 1030;

struct Note {
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    // WM_NOTIFY
    HWND from = nullptr;
    UINT_PTR idFrom = 0;
    int code = 0;
    int item = -1;
    UINT oldState = 0;
    UINT newState = 0;
    UINT changed = 0;
    // WM_HSCROLL: the trackbar's position when the message arrived
    LRESULT pos = -1;
};

struct Outcome {
    std::vector<Note> notes;
    bool recording = false;
    int rate = -1;
    std::vector<UINT> checks;
    LRESULT level = -1;
    std::wstring name;
};

Outcome* g_out = nullptr;

// Fills the controls as a settings dialog does, then records what arrives; on OK it
// reads the controls back before ending.
INT_PTR CALLBACK settingsProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG: {
        for (const wchar_t* r : {L"44100 Hz", L"48000 Hz", L"96000 Hz"}) {
            SendDlgItemMessageW(dlg, kRate, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(r));
        }
        SendDlgItemMessageW(dlg, kRate, CB_SETCURSEL, 0, 0);
        HWND list = GetDlgItem(dlg, kInputs);
        SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0x104, 0x104);
        wchar_t title[] = L"Input MIDI Devices";
        LVCOLUMNW col{};
        col.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        col.fmt = LVCFMT_LEFT;
        col.cx = 200;
        col.pszText = title;
        SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
        const wchar_t* names[] = {L"Zef USB Port 1", L"Zef USB Port 2", L"Through"};
        for (int i = 0; i < 3; ++i) {
            LVITEMW it{};
            it.mask = LVIF_TEXT;
            it.iItem = i;
            it.pszText = const_cast<wchar_t*>(names[i]);
            SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
            LVITEMW st{};
            st.stateMask = LVIS_STATEIMAGEMASK;
            st.state = INDEXTOSTATEIMAGEMASK(i == 1 ? 2 : 1);
            SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&st));
        }
        SendDlgItemMessageW(dlg, kLevel, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
        SendDlgItemMessageW(dlg, kLevel, TBM_SETPOS, TRUE, 20);
        SetDlgItemTextW(dlg, kName, L"take");
        return TRUE;
    }
    case WM_COMMAND:
    case WM_HSCROLL: {
        if (g_out->recording) {
            Note n;
            n.msg = msg;
            n.wParam = wParam;
            n.lParam = lParam;
            if (msg == WM_HSCROLL) {
                n.pos = SendMessageW(reinterpret_cast<HWND>(lParam), TBM_GETPOS, 0, 0);
            }
            g_out->notes.push_back(n);
        }
        if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
            g_out->rate = static_cast<int>(SendDlgItemMessageW(dlg, kRate, CB_GETCURSEL, 0, 0));
            for (int i = 0; i < 3; ++i) {
                g_out->checks.push_back(static_cast<UINT>(
                    SendDlgItemMessageW(dlg, kInputs, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_STATEIMAGEMASK)));
            }
            g_out->level = SendDlgItemMessageW(dlg, kLevel, TBM_GETPOS, 0, 0);
            wchar_t text[64];
            GetDlgItemTextW(dlg, kName, text, 64);
            g_out->name = text;
            g_out->recording = false;
            EndDialog(dlg, LOWORD(wParam));
        }
        return TRUE;
    }
    case WM_NOTIFY: {
        const auto* h = reinterpret_cast<const NMHDR*>(lParam);
        if (g_out->recording && h->code == static_cast<UINT>(LVN_ITEMCHANGED)) {
            const auto* lv = reinterpret_cast<const NMLISTVIEW*>(lParam);
            Note n;
            n.msg = msg;
            n.wParam = wParam;
            n.from = h->hwndFrom;
            n.idFrom = h->idFrom;
            n.code = static_cast<int>(h->code);
            n.item = lv->iItem;
            n.oldState = lv->uOldState;
            n.newState = lv->uNewState;
            n.changed = lv->uChanged;
            g_out->notes.push_back(n);
        }
        return FALSE;
    }
    default:
        return FALSE;
    }
}

kx::DialogTemplate settingsTemplate()
{
    kx::DialogTemplate t(WS_POPUP | WS_CAPTION | DS_CENTER | DS_MODALFRAME, 0, 0, 0, 220, 190, L"Settings",
                         L"MS Sans Serif", 8);
    const DWORD v = WS_VISIBLE;
    t.control(KX_DLG_STATIC, L"Sample Rate", -1, 10, 12, 50, 8, v | SS_LEFT)
        .control(KX_DLG_COMBOBOX, L"", kRate, 70, 10, 110, 80, v | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP)
        .control(WC_LISTVIEWW, L"", kInputs, 10, 30, 200, 60, v | WS_BORDER | LVS_REPORT | WS_TABSTOP)
        .control(KX_DLG_STATIC, L"Level", -1, 10, 102, 50, 8, v | SS_LEFT)
        .control(TRACKBAR_CLASSW, L"", kLevel, 70, 98, 140, 20, v | TBS_HORZ | TBS_AUTOTICKS | WS_TABSTOP)
        .control(KX_DLG_STATIC, L"Take name", -1, 10, 130, 50, 8, v | SS_LEFT)
        .control(KX_DLG_EDIT, L"", kName, 70, 128, 110, 12, v | WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP)
        .control(KX_DLG_BUTTON, L"OK", IDOK, 105, 165, 50, 14, v | BS_DEFPUSHBUTTON | WS_TABSTOP)
        .control(KX_DLG_BUTTON, L"Cancel", IDCANCEL, 160, 165, 50, 14, v | BS_PUSHBUTTON | WS_TABSTOP);
    return t;
}

std::vector<Note> commandsOf(const std::vector<Note>& notes, int id, WORD code)
{
    std::vector<Note> out;
    for (const Note& n : notes) {
        if (n.msg == WM_COMMAND && LOWORD(n.wParam) == id && HIWORD(n.wParam) == code) {
            out.push_back(n);
        }
    }
    return out;
}

POINT screenToClient(HWND h, int x, int y)
{
    POINT p{x, y};
    ScreenToClient(h, &p);
    return p;
}

// Share of the rectangle's pixels (window coordinates) that differ from the colour.
double coverage(const PngImage& png, const RECT& r, COLORREF background)
{
    int differ = 0, all = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            ++all;
            differ += png.at(x, y) != background ? 1 : 0;
        }
    }
    return all > 0 ? static_cast<double>(differ) / all : 0.0;
}

}  // namespace

TEST(DialogControls, InjectedInputReachesTheProcedureOnceWithWin32Parameters)
{
    Outcome out;
    g_out = &out;
    HWND dlg = nullptr;
    HWND combo = nullptr, list = nullptr, track = nullptr, edit = nullptr;
    std::string png;
    RECT thumb{}, channel{};
    const int ids[] = {kRate, kInputs, kLevel, kName, IDOK, IDCANCEL, -1};
    RECT rects[7]{};
    DialogScript script({
        [&] {
            dlg = GetActiveWindow();
            combo = GetDlgItem(dlg, kRate);
            list = GetDlgItem(dlg, kInputs);
            track = GetDlgItem(dlg, kLevel);
            edit = GetDlgItem(dlg, kName);
            png = snapshot(dlg, "settings-dialog");
            for (size_t i = 0; i < 7; ++i) {
                if (ids[i] == -1) {
                    // The first label, "Sample Rate", by its template rectangle.
                    rects[i] = RECT{10, 12, 60, 20};
                    MapDialogRect(dlg, &rects[i]);
                    continue;
                }
                GetWindowRect(GetDlgItem(dlg, ids[i]), &rects[i]);
                MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&rects[i]), 2);
            }
            out.recording = true;
            clickCentre(combo);   // drops the list
        },
        [&] {
            ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
            RECT wr;
            GetWindowRect(combo, &wr);
            const int h = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
            const POINT p = screenToClient(combo, wr.left + 20, wr.bottom + 1 + 2 * h + h / 2);
            kxInjectClick(combo, p.x, p.y);   // the third entry
        },
        [&] {
            // The check box in front of the first line.
            RECT row{};
            row.left = LVIR_BOUNDS;
            SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
            kxInjectClick(list, row.left + 7, (row.top + row.bottom) / 2);
        },
        [&] {
            SendMessageW(track, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
            SendMessageW(track, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
            kxInjectMouseButton(track, (thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2, KX_MOUSE_LEFT,
                                TRUE);
        },
        [&] {
            const int x = channel.left + (channel.right - channel.left) * 7 / 10;
            kxInjectMouseMove(track, x, (thumb.top + thumb.bottom) / 2);
        },
        [&] {
            const int x = channel.left + (channel.right - channel.left) * 7 / 10;
            kxInjectMouseButton(track, x, (thumb.top + thumb.bottom) / 2, KX_MOUSE_LEFT, FALSE);
        },
        [&] { clickCentre(edit); },
        [&] {
            pressKey(VK_END);
            kxInjectText(L"!");
        },
        [&] { clickCentre(GetDlgItem(dlg, IDOK)); },
    });
    kx::DialogTemplate t = settingsTemplate();
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, t.get(), nullptr, settingsProc, 0), IDOK);
    EXPECT_TRUE(script.finished());
    EXPECT_FALSE(script.stuck());
    g_out = nullptr;
    dropQuit();

    // The combo box: one CBN_SELCHANGE, from the control, for the entry chosen.
    const auto sel = commandsOf(out.notes, kRate, CBN_SELCHANGE);
    ASSERT_EQ(sel.size(), 1u);
    EXPECT_EQ(sel[0].lParam, reinterpret_cast<LPARAM>(combo));
    EXPECT_EQ(out.rate, 2);

    // The list: one LVN_ITEMCHANGED that turns the first line's state image from 1
    // (unchecked) to 2 (checked), through WM_NOTIFY with the control's id.
    std::vector<Note> checks;
    for (const Note& n : out.notes) {
        if (n.msg == WM_NOTIFY && ((n.oldState ^ n.newState) & LVIS_STATEIMAGEMASK)) {
            checks.push_back(n);
        }
    }
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].wParam, static_cast<WPARAM>(kInputs));
    EXPECT_EQ(checks[0].from, list);
    EXPECT_EQ(checks[0].idFrom, static_cast<UINT_PTR>(kInputs));
    EXPECT_EQ(checks[0].code, LVN_ITEMCHANGED);
    EXPECT_EQ(checks[0].item, 0);
    EXPECT_EQ(checks[0].changed, static_cast<UINT>(LVIF_STATE));
    EXPECT_EQ(checks[0].oldState & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(1));
    EXPECT_EQ(checks[0].newState & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(2));
    ASSERT_EQ(out.checks.size(), 3u);
    EXPECT_EQ(out.checks[0], INDEXTOSTATEIMAGEMASK(2));
    EXPECT_EQ(out.checks[1], INDEXTOSTATEIMAGEMASK(2)) << "the line checked at the start stays checked";
    EXPECT_EQ(out.checks[2], INDEXTOSTATEIMAGEMASK(1));

    // The trackbar: one TB_THUMBTRACK (one move) with the new position, one
    // TB_THUMBPOSITION, one TB_ENDTRACK, each after the position moved, each from
    // the control.
    std::vector<Note> scrolls;
    for (const Note& n : out.notes) {
        if (n.msg == WM_HSCROLL) {
            scrolls.push_back(n);
        }
    }
    ASSERT_EQ(scrolls.size(), 3u);
    EXPECT_GT(out.level, 50);
    EXPECT_LT(out.level, 90);
    const WORD codes[] = {TB_THUMBTRACK, TB_THUMBPOSITION, TB_ENDTRACK};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(LOWORD(scrolls[i].wParam), codes[i]) << i;
        EXPECT_EQ(scrolls[i].lParam, reinterpret_cast<LPARAM>(track)) << i;
        EXPECT_EQ(scrolls[i].pos, out.level) << i;
    }
    EXPECT_EQ(HIWORD(scrolls[0].wParam), out.level);
    EXPECT_EQ(HIWORD(scrolls[1].wParam), out.level);

    // The edit box: one EN_CHANGE for the one character typed.
    const auto changes = commandsOf(out.notes, kName, EN_CHANGE);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].lParam, reinterpret_cast<LPARAM>(edit));
    EXPECT_EQ(out.name, L"take!");

    // OK: one BN_CLICKED.
    const auto ok = commandsOf(out.notes, IDOK, BN_CLICKED);
    ASSERT_EQ(ok.size(), 1u);

    // The picture taken when the dialog came up shows each control: inside its
    // rectangle a good part of the pixels is not the dialog's background.
    PngImage image;
    ASSERT_TRUE(image.load(png)) << png;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    struct Area {
        const char* what;
        RECT r;
        double least;
    } areas[] = {
        {"combo box", rects[0], 0.5}, {"list", rects[1], 0.5}, {"trackbar", rects[2], 0.05},
        {"edit box", rects[3], 0.5},  {"OK", rects[4], 0.05},   {"Cancel", rects[5], 0.05},
        {"label", rects[6], 0.03},
    };
    for (const Area& a : areas) {
        EXPECT_GT(coverage(image, a.r, face), a.least) << a.what << " in " << png;
    }
}

namespace {

// A preferences dialog as the program builds it: a template of labels, drop-down
// lists and an OK button with its own id; at WM_INITDIALOG two check-box lists made at
// run time, and the template's controls moved down below them by their screen
// positions relative to the dialog's window rectangle.
constexpr int kDown = 140;
constexpr int kPrefsOk = 1005;

struct Prefs {
    std::vector<std::pair<int, POINT>> before;   // client positions at WM_INITDIALOG
    int itemChanges = 0;
    int closes = 0;
};
Prefs* g_prefs = nullptr;

INT_PTR CALLBACK prefsProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG: {
        for (int i = 0; i < 2; ++i) {
            HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"", 0x50800001, 76, 20 + 120 * i, 288, 100, dlg,
                                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(2200 + i)), nullptr, nullptr);
            SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0x104, 0x104);
            wchar_t title[32];
            wcscpy(title, i == 0 ? L"Input MIDI Devices" : L"Output MIDI Devices");
            LVCOLUMNW col{};
            col.mask = 15;
            col.cx = 288;
            col.pszText = title;
            SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
            LVITEMW it{};
            it.mask = LVIF_TEXT;
            it.pszText = const_cast<wchar_t*>(L"Zef USB");
            SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
        }
        RECT d;
        GetWindowRect(dlg, &d);
        MoveWindow(dlg, d.left, d.top, d.right - d.left, d.bottom - d.top + kDown, TRUE);
        for (int id : {1013, 1014, 1006, 1001, kPrefsOk}) {
            HWND c = GetDlgItem(dlg, id);
            RECT r;
            GetWindowRect(c, &r);
            POINT client{r.left, r.top};
            ScreenToClient(dlg, &client);
            g_prefs->before.emplace_back(id, client);
            MoveWindow(c, r.left - d.left, r.top - d.top + kDown, r.right - r.left, r.bottom - r.top, TRUE);
        }
        return 1;
    }
    case WM_CLOSE:
        ++g_prefs->closes;
        EndDialog(dlg, 1);
        return 1;
    case WM_COMMAND:
        if (LOWORD(wParam) == kPrefsOk) {
            EndDialog(dlg, 1);
        }
        return 1;
    case WM_NOTIFY:
        if (reinterpret_cast<const NMHDR*>(lParam)->code == static_cast<UINT>(LVN_ITEMCHANGED)) {
            ++g_prefs->itemChanges;
        }
        return 0;
    default:
        return 0;
    }
}

}  // namespace

TEST(DialogControls, PreferencesLayoutMovesTheTemplateBelowListsMadeAtRunTime)
{
    Prefs prefs;
    g_prefs = &prefs;
    kx::DialogTemplate t(WS_POPUP | WS_CAPTION | DS_CENTER | DS_SYSMODAL, 0, 0, 0, 306, 300, L"Preferences",
                         L"MS Sans Serif", 8);
    const DWORD v = WS_VISIBLE;
    t.control(KX_DLG_STATIC, L"Audio Device", 1014, 53, 119, 44, 8, v | SS_LEFT)
        .control(KX_DLG_COMBOBOX, L"", 1001, 117, 116, 124, 80, v | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP)
        .control(KX_DLG_BUTTON, L"OK", kPrefsOk, 118, 250, 50, 14, v | BS_PUSHBUTTON | WS_TABSTOP)
        .control(KX_DLG_STATIC, L"Audio Device API", 1013, 53, 93, 57, 8, v | SS_LEFT)
        .control(KX_DLG_COMBOBOX, L"", 1006, 118, 90, 123, 67, v | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    std::vector<std::pair<int, POINT>> after;
    bool stillOpenAfterEnter = false;
    std::string png;
    DialogScript script({[&] {
                             HWND dlg = GetActiveWindow();
                             for (auto& [id, p] : prefs.before) {
                                 RECT r;
                                 GetWindowRect(GetDlgItem(dlg, id), &r);
                                 POINT c{r.left, r.top};
                                 ScreenToClient(dlg, &c);
                                 after.emplace_back(id, c);
                             }
                             png = snapshot(dlg, "preferences-dialog");
                             // The check box of the input list's line.
                             HWND list = GetDlgItem(dlg, 2200);
                             RECT row{};
                             row.left = LVIR_BOUNDS;
                             SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
                             kxInjectClick(list, row.left + 7, (row.top + row.bottom) / 2);
                         },
                         // Enter asks for IDOK, which this dialog does not have: it stays.
                         [&] { kxInjectKey(VK_RETURN, TRUE, L'\r'); },
                         [&] {
                             stillOpenAfterEnter = IsWindowVisible(GetActiveWindow());
                             PostMessageW(GetActiveWindow(), WM_CLOSE, 0, 0);
                         }});
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, t.get(), nullptr, prefsProc, 0), 1);
    EXPECT_FALSE(script.stuck());
    g_prefs = nullptr;
    dropQuit();
    // Without a frame the window rectangle is the client area, so each control moved
    // exactly 140 pixels down.
    ASSERT_EQ(after.size(), prefs.before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].second.x, prefs.before[i].second.x) << after[i].first;
        EXPECT_EQ(after[i].second.y, prefs.before[i].second.y + kDown) << after[i].first;
    }
    EXPECT_EQ(prefs.itemChanges, 1);
    EXPECT_TRUE(stillOpenAfterEnter);
    EXPECT_EQ(prefs.closes, 1);
    EXPECT_FALSE(png.empty());
}
