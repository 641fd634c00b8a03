#include "DialogDriver.h"

#include <kx/TestHooks.h>
#include <kx/WindowTestAPI.h>

#include <cstdlib>
#include <filesystem>
#include <utility>

UserScript::UserScript(std::vector<Step> steps, int boxAnswer, DWORD limitMs)
    : _steps(std::move(steps)), _boxAnswer(boxAnswer), _start(GetTickCount()), _limit(limitMs)
{
    // Boxes are shown and their buttons clicked, not answered behind the user's back.
    kxSetMessageBoxAnswer(0);
    // Wakes the waiting loop now and then, so steps that wait for a window are retried.
    _timer = SetTimer(nullptr, 0, 20, nullptr);
    kxSetIdleHook(&UserScript::onIdle, this);
}

UserScript::~UserScript()
{
    kxSetIdleHook(nullptr, nullptr);
    KillTimer(nullptr, _timer);
}

void UserScript::answerBoxesWith(int id)
{
    _boxAnswer = id;
}

void UserScript::onIdle(void* self)
{
    static_cast<UserScript*>(self)->run();
}

bool UserScript::answerBox()
{
    HWND active = GetActiveWindow();
    if (active == nullptr || GetDlgItem(active, lst1) != nullptr) {
        return false;
    }
    HWND button = GetDlgItem(active, _boxAnswer);
    if (button == nullptr || !IsWindowVisible(button)) {
        return false;
    }
    if (active != _lastBox) {
        _lastBox = active;
        ++_boxesClicked;
    }
    return clickControl(active, _boxAnswer);
}

void UserScript::run()
{
    if (_timedOut) {
        HWND active = GetActiveWindow();
        if (active != nullptr) {
            PostMessageW(active, WM_CLOSE, 0, 0);
        }
        return;
    }
    if (GetTickCount() - _start > _limit) {
        _timedOut = true;
        return;
    }
    if (answerBox() || finished()) {
        return;
    }
    if (_steps[_next]()) {
        ++_next;
    }
}

HWND activeFileDialog()
{
    HWND active = GetActiveWindow();
    return active != nullptr && IsWindowVisible(active) && GetDlgItem(active, lst1) != nullptr ? active : nullptr;
}

UserScript::Step onDialog(std::function<bool(HWND dlg)> step)
{
    return [step = std::move(step)] {
        HWND dlg = activeFileDialog();
        return dlg != nullptr && step(dlg);
    };
}

std::wstring windowText(HWND hwnd)
{
    wchar_t buffer[1024] = {};
    GetWindowTextW(hwnd, buffer, 1024);
    return buffer;
}

std::vector<std::wstring> listed(HWND dlg)
{
    std::vector<std::wstring> out;
    HWND list = GetDlgItem(dlg, lst1);
    const int n = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        wchar_t text[512] = {};
        LVITEMW it{};
        it.pszText = text;
        it.cchTextMax = 512;
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
        out.push_back(text);
    }
    return out;
}

bool clickControl(HWND dlg, int id)
{
    HWND c = GetDlgItem(dlg, id);
    RECT r{};
    if (c == nullptr || !GetClientRect(c, &r)) {
        return false;
    }
    return kxInjectClick(c, r.right / 2, r.bottom / 2) != FALSE;
}

bool clickItem(HWND dlg, const std::wstring& text, int clicks, bool extend)
{
    HWND list = GetDlgItem(dlg, lst1);
    LVFINDINFOW find{};
    find.flags = LVFI_STRING;
    find.psz = text.c_str();
    const int index = static_cast<int>(SendMessageW(list, LVM_FINDITEMW, static_cast<WPARAM>(-1),
                                                    reinterpret_cast<LPARAM>(&find)));
    if (index < 0) {
        return false;
    }
    SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), FALSE);
    RECT r{};
    r.left = LVIR_LABEL;
    if (!SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r))) {
        return false;
    }
    const int x = r.left + 12;
    const int y = (r.top + r.bottom) / 2;
    if (extend) {
        kxInjectKey(VK_CONTROL, TRUE, 0);
    }
    bool ok = true;
    for (int i = 0; i < clicks; ++i) {
        ok = kxInjectClick(list, x, y) && ok;
    }
    if (extend) {
        kxInjectKey(VK_CONTROL, FALSE, 0);
    }
    return ok;
}

bool typeInto(HWND dlg, int id, const std::wstring& text)
{
    if (!clickControl(dlg, id)) {
        return false;
    }
    kxInjectKey(VK_HOME, TRUE, 0);
    kxInjectKey(VK_HOME, FALSE, 0);
    kxInjectKey(VK_SHIFT, TRUE, 0);
    kxInjectKey(VK_END, TRUE, 0);
    kxInjectKey(VK_END, FALSE, 0);
    kxInjectKey(VK_SHIFT, FALSE, 0);
    if (text.empty()) {
        return pressKey(VK_DELETE);
    }
    return kxInjectText(text.c_str()) != FALSE;
}

bool pressKey(UINT vk, WCHAR ch)
{
    return kxInjectKey(vk, TRUE, ch) && kxInjectKey(vk, FALSE, 0);
}

bool dropCombo(HWND dlg, int id)
{
    return clickControl(dlg, id);
}

bool pickDropped(HWND dlg, int id, int index)
{
    HWND combo = GetDlgItem(dlg, id);
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    if (combo == nullptr || !GetComboBoxInfo(combo, &info) || info.hwndList == nullptr ||
        !IsWindowVisible(info.hwndList)) {
        return false;
    }
    const int h = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
    const int top = static_cast<int>(SendMessageW(combo, CB_GETTOPINDEX, 0, 0));
    RECT r{};
    GetClientRect(info.hwndList, &r);
    return kxInjectClick(info.hwndList, r.right / 3, 1 + (index - top) * h + h / 2) != FALSE;
}

std::string narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out += "?";
        }
    }
    return out;
}

static std::wstring widen(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

TempFolder::TempFolder()
{
    const char* home = std::getenv("HOME");
    std::string pattern = std::string(home != nullptr ? home : "/tmp") + "/fd-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) {
        _path = widen(pattern);
    }
}

TempFolder::~TempFolder()
{
    if (!_path.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(narrow(_path), ec);
    }
}

void TempFolder::folder(const std::wstring& name) const
{
    std::filesystem::create_directories(narrow(sub(name)));
}

void TempFolder::file(const std::wstring& name, const std::string& content) const
{
    FILE* f = std::fopen(narrow(sub(name)).c_str(), "wb");
    if (f != nullptr) {
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }
}

void TempFolder::layOut(const std::vector<std::wstring>& entries) const
{
    for (const std::wstring& e : entries) {
        if (!e.empty() && e.back() == L'/') {
            folder(e.substr(0, e.size() - 1));
        } else {
            file(e);
        }
    }
}

std::string outputPath(const std::string& name)
{
    const char* home = std::getenv("KX_TEST_HOME");
    return std::string(home != nullptr ? home : "/tmp") + "/" + name;
}

FileRequest::FileRequest(const std::wstring& start, const std::wstring& filterPairs, DWORD flags, size_t fileChars)
    : folder(start), filter(filterPairs), buffer(fileChars, 0)
{
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.lpstrFileTitle = title.data();
    ofn.nMaxFileTitle = static_cast<DWORD>(title.size());
    ofn.lpstrInitialDir = folder.c_str();
    ofn.Flags = flags;
}

std::wstring FileRequest::list() const
{
    std::wstring out;
    for (size_t i = 0; i + 1 < buffer.size(); ++i) {
        if (buffer[i] == 0) {
            out += L'|';
            if (buffer[i + 1] == 0) {
                out += L'|';
                break;
            }
        } else {
            out += buffer[i];
        }
    }
    return out;
}
