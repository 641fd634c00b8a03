/*
 * Steps that act on the preferences dialog and readers of what it shows, for tests that run it
 * with a scripted user. The dialog is modal, so nothing can be done after opening it in the
 * ordinary way: runPrefs hands the steps to a UserScript first and then blocks in the dialog's
 * constructor while they run. A step returns false as long as its target is not there, and onPrefs
 * gives steps that answer by looking the dialog up afresh. The readers send control messages
 * straight to the dialog's children, so they belong inside a step, while the dialog exists.
 */
#include "PrefsDriver.h"

#include <kx/TestHooks.h>
#include <kx/WindowTestAPI.h>

#include "app/windows/Prefs.h"
#include "app/windows/PrefsTemplate.h"

namespace prefstest {

namespace {

LRESULT CALLBACK ownerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

HWND makeOwner()
{
    // A window class name can be registered once per process, so later calls reuse it; after a
    // failed registration the flag stays false and the next call tries again.
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = ownerProc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
        wc.lpszClassName = L"PrefsTestOwner";
        registered = RegisterClassW(&wc) != 0;
    }
    HWND hwnd = CreateWindowExW(0, L"PrefsTestOwner", L"Owner", WS_OVERLAPPEDWINDOW, 20, 20, 400, 300, nullptr,
                                nullptr, nullptr, nullptr);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    return hwnd;
}

bool runPrefs(HWND owner, std::vector<UserScript::Step> steps, int* boxesClicked)
{
    UserScript script(std::move(steps));
    // The constructor returns when the dialog has closed. Deleting at once keeps the destructor's
    // message boxes within the script's life, so they are clicked and counted before boxesClicked
    // is read.
    delete new korvex::samplerapp::Prefs(owner);
    if (boxesClicked != nullptr)
        *boxesClicked = script.boxesClicked();
    return script.finished() && !script.timedOut();
}

HWND prefsDialog()
{
    // While a message box is up it is the active window and its caption differs, so this gives
    // null and the steps wait until the box is gone.
    HWND active = GetActiveWindow();
    return active != nullptr && IsWindowVisible(active) && windowText(active) == L"Preferences" ? active : nullptr;
}

UserScript::Step onPrefs(std::function<bool(HWND dlg)> step)
{
    return [step] {
        HWND dlg = prefsDialog();
        return dlg != nullptr && step(dlg);
    };
}

std::vector<UserScript::Step> choose(int comboId, int index)
{
    // Dropping and picking are separate steps because the entry can be clicked only once the list
    // is open.
    return {onPrefs([comboId](HWND dlg) { return dropCombo(dlg, comboId); }),
            onPrefs([comboId, index](HWND dlg) { return pickDropped(dlg, comboId, index); })};
}

UserScript::Step tick(int listId, int index)
{
    return onPrefs([listId, index](HWND dlg) {
        HWND list = GetDlgItem(dlg, listId);
        RECT r{};
        // LVM_GETITEMRECT reads the wanted part of the item from left before it overwrites the
        // rectangle.
        r.left = LVIR_ICON;   // the label starts where the check box ends
        if (list == nullptr ||
            !SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)))
            return false;
        // Half of the label's left edge falls inside the check box: with the label at 20 the click
        // goes to x 10, at the line's middle height.
        return kxInjectClick(list, r.left / 2, (r.top + r.bottom) / 2) != FALSE;
    });
}

UserScript::Step clickOk()
{
    return onPrefs([](HWND dlg) { return clickControl(dlg, korvex::samplerapp::kPrefsOk); });
}

UserScript::Step closeRequest()
{
    // Posted rather than sent, so the step returns before the dialog handles the request and
    // closes.
    return onPrefs([](HWND dlg) { return PostMessageW(dlg, WM_CLOSE, 0, 0) != FALSE; });
}

std::vector<std::wstring> comboEntries(HWND dlg, int comboId)
{
    std::vector<std::wstring> out;
    HWND combo = GetDlgItem(dlg, comboId);
    const int n = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        // CB_GETLBTEXTLEN leaves out the terminator: "512" reports 3 and needs 4 characters.
        std::vector<wchar_t> text(
            static_cast<size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0)) + 1, 0);
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        out.push_back(text.data());
    }
    return out;
}

std::wstring comboSelection(HWND dlg, int comboId)
{
    const LRESULT i = SendDlgItemMessageW(dlg, comboId, CB_GETCURSEL, 0, 0);
    const std::vector<std::wstring> entries = comboEntries(dlg, comboId);
    // Without a selection CB_GETCURSEL gives -1, which must be tested before the cast to an
    // unsigned index.
    return i < 0 || static_cast<size_t>(i) >= entries.size() ? L"" : entries[static_cast<size_t>(i)];
}

std::vector<std::wstring> listLines(HWND dlg, int listId)
{
    std::vector<std::wstring> out;
    HWND list = GetDlgItem(dlg, listId);
    const int n = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        wchar_t text[256] = {};
        LVITEMW item{};
        item.iSubItem = 0;
        item.pszText = text;
        item.cchTextMax = 256;
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        out.push_back(text);
    }
    return out;
}

std::vector<bool> listChecks(HWND dlg, int listId)
{
    std::vector<bool> out;
    HWND list = GetDlgItem(dlg, listId);
    const int n = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        const auto state = static_cast<UINT>(
            SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_STATEIMAGEMASK));
        // A check list keeps its mark as a state image: 1 is unchecked, 2 is checked.
        out.push_back((state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2));
    }
    return out;
}

std::wstring lastBox()
{
    wchar_t caption[128] = {};
    wchar_t text[512] = {};
    if (!kxGetLastMessageBox(caption, 128, text, 512, nullptr))
        return L"";
    return std::wstring(caption) + L"|" + text;
}

std::vector<UserScript::Step> operator+(std::vector<UserScript::Step> a, const std::vector<UserScript::Step>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace prefstest
