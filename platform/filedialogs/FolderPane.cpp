#include "filedialogs/FolderPane.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "filedialogs/FolderPath.h"
#include "posix/CaseFold.h"
#include "posix/PlatformText.h"

namespace korvex::filedialogs {

namespace {

bool nameLess(const FolderEntry& a, const FolderEntry& b)
{
    const std::wstring fa = platform::foldCase(a.name);
    const std::wstring fb = platform::foldCase(b.name);
    return fa != fb ? fa < fb : a.name < b.name;
}

}  // namespace

bool readFolder(const std::wstring& folder, const FileFilter* files, std::vector<FolderEntry>& out)
{
    const std::string native = platform::toUtf8(folder);
    DIR* d = opendir(native.c_str());
    if (d == nullptr) {
        return false;
    }
    std::vector<FolderEntry> folders;
    std::vector<FolderEntry> matching;
    const int fd = dirfd(d);
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') {
            continue;   // ".", ".." and hidden names
        }
        FolderEntry entry{};
        if (!platform::nameFromUtf8(e->d_name, entry.name)) {
            continue;   // a name wide text can't carry back
        }
        struct stat st {};
        if (fstatat(fd, e->d_name, &st, 0) != 0) {
            continue;   // a broken link or an entry gone meanwhile
        }
        entry.folder = S_ISDIR(st.st_mode);
        if (entry.folder) {
            folders.push_back(std::move(entry));
        } else if (files != nullptr && files->matches(entry.name)) {
            matching.push_back(std::move(entry));
        }
    }
    closedir(d);
    std::sort(folders.begin(), folders.end(), nameLess);
    std::sort(matching.begin(), matching.end(), nameLess);
    out = std::move(folders);
    out.insert(out.end(), matching.begin(), matching.end());
    return true;
}

std::wstring windowText(HWND hwnd)
{
    const int n = GetWindowTextLengthW(hwnd);
    std::wstring s(static_cast<size_t>(n > 0 ? n : 0) + 1, L'\0');
    const int got = GetWindowTextW(hwnd, s.data(), static_cast<int>(s.size()));
    s.resize(static_cast<size_t>(got > 0 ? got : 0));
    return s;
}

void FolderPane::attach(HWND folderCombo, HWND list, const std::wstring& heading)
{
    _combo = folderCombo;
    _list = list;
    if (_list == nullptr) {
        return;
    }
    RECT r{};
    GetClientRect(_list, &r);
    std::wstring text = heading;
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = text.data();
    column.cx = r.right - GetSystemMetrics(SM_CXVSCROLL) - 2;
    SendMessageW(_list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
}

bool FolderPane::show(const std::wstring& folder, const FileFilter* files)
{
    std::vector<FolderEntry> entries;
    if (!readFolder(folder, files, entries)) {
        return false;
    }
    _filling = true;
    _folder = folder;
    _entries = std::move(entries);
    _ancestors.clear();
    for (std::wstring& a : ancestorsOf(folder)) {
        if (isWithin(a, _top)) {
            _ancestors.push_back(std::move(a));
        }
    }
    if (_combo != nullptr && !_ancestors.empty()) {
        SendMessageW(_combo, CB_RESETCONTENT, 0, 0);
        for (const std::wstring& a : _ancestors) {
            SendMessageW(_combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(a.c_str()));
        }
        SendMessageW(_combo, CB_SETCURSEL, _ancestors.size() - 1, 0);
    }
    if (_list != nullptr) {
        SendMessageW(_list, WM_SETREDRAW, FALSE, 0);
        SendMessageW(_list, LVM_DELETEALLITEMS, 0, 0);
        for (size_t i = 0; i < _entries.size(); ++i) {
            std::wstring text = _entries[i].name;
            if (_entries[i].folder) {
                text += L"/";
            }
            LVITEMW it{};
            it.mask = LVIF_TEXT | LVIF_PARAM;
            it.iItem = static_cast<int>(i);
            it.pszText = text.data();
            it.lParam = static_cast<LPARAM>(i);
            SendMessageW(_list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
        }
        SendMessageW(_list, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(_list, nullptr, TRUE);
    }
    _filling = false;
    return true;
}

const FolderEntry* FolderPane::entryAt(int item) const
{
    if (_list == nullptr || item < 0) {
        return nullptr;
    }
    LVITEMW it{};
    it.mask = LVIF_PARAM;
    it.iItem = item;
    if (!SendMessageW(_list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it))) {
        return nullptr;
    }
    const auto index = static_cast<size_t>(it.lParam);
    return index < _entries.size() ? &_entries[index] : nullptr;
}

std::wstring FolderPane::folderAt(int item) const
{
    const FolderEntry* e = entryAt(item);
    return e != nullptr && e->folder ? joinPath(_folder, e->name) : std::wstring();
}

std::vector<int> FolderPane::selectedItems() const
{
    std::vector<int> out;
    if (_list == nullptr) {
        return out;
    }
    int i = -1;
    while ((i = static_cast<int>(SendMessageW(_list, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED))) >= 0) {
        out.push_back(i);
    }
    return out;
}

std::wstring FolderPane::ancestorAt(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < _ancestors.size() ? _ancestors[static_cast<size_t>(index)]
                                                                         : std::wstring();
}

std::wstring FolderPane::pickedAncestor() const
{
    if (_combo == nullptr) {
        return {};
    }
    return ancestorAt(static_cast<int>(SendMessageW(_combo, CB_GETCURSEL, 0, 0)));
}

void FolderPane::repickFolder()
{
    if (_combo == nullptr) {
        return;
    }
    const LRESULT last = SendMessageW(_combo, CB_GETCOUNT, 0, 0) - 1;
    SendMessageW(_combo, CB_SETCURSEL, static_cast<WPARAM>(last), 0);
}

}  // namespace korvex::filedialogs
