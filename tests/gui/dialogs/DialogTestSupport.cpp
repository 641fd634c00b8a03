/*
 * Wraps plain Win32 calls into the helpers the dialog tests share. The owner window gets a class
 * of its own, registered at the first request for a window; the readers fetch texts from windows
 * and combo boxes by first asking for their length, and the picture check passes on to the
 * reference comparison with this folder's references.
 */
#include "DialogTestSupport.h"

#include <vector>

#include "ReferencePicture.h"

namespace {

LRESULT CALLBACK ownerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

const wchar_t* ownerClass()
{
    // Registering the same class name twice fails, so a success is remembered for the whole
    // process. After a failure the flag stays false and the next call tries again.
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = ownerProc;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
        wc.lpszClassName = L"DialogTestOwner";
        registered = RegisterClassW(&wc) != 0;
    }
    return L"DialogTestOwner";
}

}  // namespace

HWND makeOwnerWindow(const std::wstring& title, int x, int y, int width, int height)
{
    HWND hwnd = CreateWindowExW(0, ownerClass(), title.c_str(), WS_OVERLAPPEDWINDOW, x, y, width, height, nullptr,
                                nullptr, nullptr, nullptr);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
    return hwnd;
}

std::wstring textOf(HWND hwnd)
{
    // The length leaves out the ending null, hence the + 1. The zero fill makes an empty text come
    // back as an empty string.
    std::vector<wchar_t> text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, 0);
    GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()));
    return text.data();
}

std::vector<std::wstring> comboTexts(HWND dlg, int id)
{
    std::vector<std::wstring> out;
    HWND combo = GetDlgItem(dlg, id);
    const int n = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        // CB_GETLBTEXT takes no buffer size, so each entry's buffer must be sized from its own
        // length before the text is fetched.
        std::vector<wchar_t> text(static_cast<size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0)) + 1, 0);
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        out.push_back(text.data());
    }
    return out;
}

HWND childWithText(HWND parent, const std::wstring& text)
{
    // Looks at direct children only, not at their children, and wants the whole text equal, case
    // included.
    for (HWND c = GetWindow(parent, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
        if (textOf(c) == text) {
            return c;
        }
    }
    return nullptr;
}

bool matchesReference(HWND hwnd, const std::string& name, int tolerance, std::string& why)
{
    return matchesReferencePicture(hwnd, "tests/gui/dialogs/reference", name, tolerance, why);
}
