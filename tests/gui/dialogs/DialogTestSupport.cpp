#include "DialogTestSupport.h"

#include <kx/WindowPresenter.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "PngImage.h"

namespace {

LRESULT CALLBACK ownerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

const wchar_t* ownerClass()
{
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
        std::vector<wchar_t> text(static_cast<size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0)) + 1, 0);
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        out.push_back(text.data());
    }
    return out;
}

HWND childWithText(HWND parent, const std::wstring& text)
{
    for (HWND c = GetWindow(parent, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
        if (textOf(c) == text) {
            return c;
        }
    }
    return nullptr;
}

bool matchesReference(HWND hwnd, const std::string& name, int tolerance, std::string& why)
{
    const std::string picture = testFilePath(name);
    if (!kxWriteWindowPng(hwnd, picture.c_str())) {
        why = "cannot write " + picture;
        return false;
    }
    const char* sourceDir = std::getenv("KX_SOURCE_DIR");
    if (sourceDir == nullptr) {
        why = "KX_SOURCE_DIR is not set";
        return false;
    }
    const std::string reference = std::string(sourceDir) + "/tests/gui/dialogs/reference/" + name;
    const char* update = std::getenv("KX_UPDATE_GUI_REFERENCE");
    if (update != nullptr && update[0] == '1') {
        std::filesystem::copy_file(picture, reference, std::filesystem::copy_options::overwrite_existing);
        return true;
    }
    PngImage got;
    PngImage want;
    if (!got.load(picture) || !want.load(reference)) {
        why = "cannot read " + picture + " or " + reference;
        return false;
    }
    if (got.width() != want.width() || got.height() != want.height()) {
        why = "size differs from " + reference;
        return false;
    }
    int worst = 0;
    for (int y = 0; y < got.height(); ++y) {
        for (int x = 0; x < got.width(); ++x) {
            const COLORREF a = got.at(x, y);
            const COLORREF b = want.at(x, y);
            for (int shift : {0, 8, 16}) {
                worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
            }
        }
    }
    if (worst > tolerance) {
        why = "pixels differ by up to " + std::to_string(worst) + " from " + reference + " (see " + picture + ")";
        return false;
    }
    return true;
}
