#include "gui/KFileSelector.h"

#include <algorithm>
#include <cwchar>
#include <vector>

#include "gui/Application.h"

namespace korvex {

namespace {

constexpr DWORD kPathChars = 1024;
// The file buffer of a multi-selection: a folder and many names.
constexpr DWORD kSeveralChars = 0x32000 / 2;
constexpr int kMaxPaths = 1024;
constexpr size_t kMaxExtensions = 100;
constexpr size_t kTitleMax = 323;

constexpr DWORD kSaveFlags = OFN_ENABLESIZING | OFN_EXPLORER | OFN_ENABLEHOOK | OFN_HIDEREADONLY;
constexpr DWORD kOpenFlags = kSaveFlags | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
constexpr DWORD kFolderFlags = kSaveFlags | OFN_PATHMUSTEXIST;

// Control ids of the file dialog that the folder chooser hides or renames.
constexpr int kNameBox = 1152;
constexpr int kNameLabel = 1090;
constexpr int kTypeBox = 1136;
constexpr int kTypeLabel = 1089;
constexpr int kFolderLabel = 1091;

// The folder chooser's process-wide state.
std::wstring g_chosenFolder;
WNDPROC g_okProc = nullptr;
bool g_notAccepted = false;

// A text of a fixed-size field, up to its null.
template <size_t size>
std::wstring fieldText(const wchar_t (&field)[size])
{
    return std::wstring(field, wcsnlen(field, size));
}

void addEntry(std::wstring& filter, const std::wstring& text, const std::wstring& pattern)
{
    filter += text;
    filter += L'\0';
    filter += pattern;
    filter += L'\0';
}

// "text\0pattern\0" pairs; empty without file types. The closing extra null is the one
// that ends the string.
std::wstring saveFilter(const FileType* types, int count)
{
    std::wstring filter;
    for (int i = 0; i < count; ++i) {
        const std::wstring ext = fieldText(types[i].extension);
        addEntry(filter, fieldText(types[i].description) + L" (." + ext + L")", L"*." + ext);
    }
    return filter;
}

std::wstring openFilter(const FileType* types, int count)
{
    std::wstring filter;
    std::vector<std::wstring> used;
    auto collect = [&used](const std::wstring& ext) {
        if (used.size() < kMaxExtensions && std::find(used.begin(), used.end(), ext) == used.end())
            used.push_back(ext);
    };
    for (int i = 0; i < count; ++i) {
        const std::wstring ext = fieldText(types[i].extension);
        const std::wstring second = fieldText(types[i].secondExtension);
        std::wstring pattern = L"*." + ext;
        collect(ext);
        if (!second.empty() && second != ext) {
            pattern += L";*." + second;
            collect(second);
        }
        addEntry(filter, fieldText(types[i].description) + L" (." + ext + L")", pattern);
    }
    if (used.size() > 1) {
        std::wstring all;
        for (const std::wstring& ext : used)
            all += (all.empty() ? L"*." : L";*.") + ext;
        addEntry(filter, L"All Types: (" + all + L")", all);
    }
    addEntry(filter, L"Any Type (*.*)", L"*.*");
    return filter;
}

// The dialog's current folder, or empty when it cannot be read.
std::wstring currentFolder(HWND dialog)
{
    std::vector<wchar_t> buffer(kPathChars, 0);
    LRESULT n = SendMessageW(dialog, CDM_GETFOLDERPATH, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
    if (n > static_cast<LRESULT>(buffer.size())) {
        // Too long for the first try: the answer is the size it needs.
        buffer.assign(static_cast<size_t>(n), 0);
        n = SendMessageW(dialog, CDM_GETFOLDERPATH, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
    }
    if (n <= 0 || n > static_cast<LRESULT>(buffer.size()))
        return {};
    return std::wstring(buffer.data(), wcsnlen(buffer.data(), static_cast<size_t>(n)));
}

std::wstring windowText(HWND hwnd)
{
    const int length = GetWindowTextLengthW(hwnd);
    if (length <= 0)
        return {};
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1, 0);
    const int n = GetWindowTextW(hwnd, buffer.data(), length + 1);
    return std::wstring(buffer.data(), static_cast<size_t>(std::clamp(n, 0, length)));
}

bool endsWithSeparator(const std::wstring& folder)
{
    return !folder.empty() && (folder.back() == L'/' || folder.back() == L'\\');
}

int typeCount(const FileSelectRequest& request)
{
    return request.fileTypes != nullptr && request.fileTypeCount > 0 ? request.fileTypeCount : 0;
}

// The record that open and save dialogs share: the program's instance, the filter (none
// when empty) from its first entry, the file and file-title buffers, the request's
// start folder and title, and the request itself for the hooks.
void fillRecord(OPENFILENAMEW& ofn, FileSelectRequest& request, const std::wstring& filter,
                std::vector<wchar_t>& file, std::vector<wchar_t>& fileTitle)
{
    ofn.lStructSize = sizeof ofn;
    ofn.hInstance = getProgramInstance();
    ofn.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrFileTitle = fileTitle.data();
    ofn.nMaxFileTitle = static_cast<DWORD>(fileTitle.size());
    ofn.lpstrInitialDir = request.initialFolder;
    ofn.lpstrTitle = request.title;
    ofn.lCustData = reinterpret_cast<LPARAM>(&request);
}

}  // namespace

KFileSelector::KFileSelector(void* owner) : _owner(owner) {}

KFileSelector::~KFileSelector()
{
    if (_request == nullptr)
        return;
    if (_request->allocated == 1) {
        delete[] _request->returnedPath;
        _request->returnedPath = nullptr;
        _request->returnedPathSize = 0;
        _request->allocated = 0;
    }
    releaseSeveral(*_request);
}

int KFileSelector::run(FileSelectRequest* request)
{
    if (request == nullptr)
        return 0;
    if (_request != nullptr)
        releaseSeveral(*_request);
    _request = request;
    request->returnedPathCount = 0;
    if (request->returnedPath != nullptr && request->returnedPathSize > 0)
        request->returnedPath[0] = 0;
    if (request->command == FileSelectRequest::Save)
        return runSave(*request);
    return runOpen(*request);
}

int KFileSelector::runSave(FileSelectRequest& request)
{
    const int types = typeCount(request);
    const std::wstring filter = saveFilter(request.fileTypes, types);
    std::vector<wchar_t> file(kPathChars, 0);
    std::vector<wchar_t> fileTitle(kPathChars, 0);
    const std::wstring defaultExtension = types > 0 ? fieldText(request.fileTypes[0].extension) : std::wstring();

    OPENFILENAMEW ofn{};
    fillRecord(ofn, request, filter, file, fileTitle);
    ofn.hwndOwner = nullptr;
    ofn.Flags = kSaveFlags;
    ofn.lpstrDefExt = types > 0 ? defaultExtension.c_str() : nullptr;
    ofn.lpfnHook = &KFileSelector::titleHookProc;
    if (!GetSaveFileNameW(&ofn))
        return 0;
    if (!returnOne(request, std::wstring(file.data(), wcsnlen(file.data(), file.size()))))
        return 0;
    return request.returnedPathCount;
}

int KFileSelector::runOpen(FileSelectRequest& request)
{
    const bool several = request.command == FileSelectRequest::OpenSeveral;
    const bool folder = request.command == FileSelectRequest::ChooseFolder;
    std::vector<wchar_t> file(several ? kSeveralChars : kPathChars, 0);
    std::vector<wchar_t> fileTitle(kPathChars, 0);
    std::wstring filter;
    if (folder) {
        // A pattern no file matches: only folders are listed.
        addEntry(filter, L"HideFileFilter", L"*.___");
    } else {
        filter = openFilter(request.fileTypes, typeCount(request));
    }

    OPENFILENAMEW ofn{};
    fillRecord(ofn, request, filter, file, fileTitle);
    ofn.hwndOwner = request.ownerWindow;
    ofn.Flags = folder ? kFolderFlags : kOpenFlags | (several ? OFN_ALLOWMULTISELECT : 0);
    ofn.lpfnHook = folder ? &KFileSelector::hookProc : &KFileSelector::titleHookProc;
    if (folder) {
        g_chosenFolder.clear();
        g_notAccepted = true;
    }
    const bool chosen = GetOpenFileNameW(&ofn) != FALSE;
    // The folder chooser ends itself without a file choice once it has taken a folder.
    if (!chosen && !(folder && !g_notAccepted && !g_chosenFolder.empty()))
        return 0;
    if (several)
        returnSeveral(request, file.data(), file.size());
    else if (!returnOne(request, folder ? g_chosenFolder : std::wstring(file.data(), wcsnlen(file.data(), file.size()))))
        return 0;
    return request.returnedPathCount;
}

bool KFileSelector::returnOne(FileSelectRequest& request, const std::wstring& path)
{
    if (path.empty())
        return false;
    if (request.allocated == 1 && request.returnedPathSize < static_cast<int32_t>(path.size() + 1)) {
        // A buffer of an earlier run, too small for this path: the selector's own.
        delete[] request.returnedPath;
        request.returnedPath = nullptr;
    }
    if (request.returnedPath == nullptr) {
        request.returnedPath = new wchar_t[path.size() + 1];
        request.returnedPathSize = static_cast<int32_t>(path.size() + 1);
        request.allocated = 1;
    }
    if (!copyTextWhole(request.returnedPath, static_cast<size_t>(std::max(0, request.returnedPathSize)), path))
        return false;
    request.returnedPathCount = 1;
    return true;
}

void KFileSelector::returnSeveral(FileSelectRequest& request, const wchar_t* buffer, size_t size)
{
    // One full path, or a folder followed by names, each with its null, and an empty
    // text at the end.
    std::vector<std::wstring> paths;
    // A path too long for its entry is left out, never cut into another name.
    auto take = [&paths](const std::wstring& path) {
        if (!path.empty() && path.size() < kPathChars)
            paths.push_back(path);
    };
    const size_t firstLength = wcsnlen(buffer, size);
    const std::wstring first(buffer, firstLength);
    size_t at = firstLength + 1;
    if (at >= size || buffer[at] == 0) {
        take(first);
    } else {
        const std::wstring folder = endsWithSeparator(first) ? first : first + L"/";
        while (at < size && buffer[at] != 0 && paths.size() < static_cast<size_t>(kMaxPaths)) {
            const size_t n = wcsnlen(buffer + at, size - at);
            take(folder + std::wstring(buffer + at, n));
            at += n + 1;
        }
    }
    if (paths.empty())
        return;
    request.returnedPaths = new wchar_t*[paths.size()];
    for (size_t i = 0; i < paths.size(); ++i) {
        request.returnedPaths[i] = new wchar_t[paths[i].size() + 1];
        copyTextWhole(request.returnedPaths[i], paths[i].size() + 1, paths[i]);
    }
    request.returnedPathCount = static_cast<int32_t>(paths.size());
}

void KFileSelector::releaseSeveral(FileSelectRequest& request)
{
    if (request.returnedPaths == nullptr)
        return;
    for (int32_t i = 0; i < request.returnedPathCount; ++i)
        delete[] request.returnedPaths[i];
    delete[] request.returnedPaths;
    request.returnedPaths = nullptr;
    request.returnedPathCount = 0;
}

UINT_PTR CALLBACK KFileSelector::titleHookProc(HWND hook, UINT message, WPARAM, LPARAM lParam)
{
    if (message != WM_NOTIFY || lParam == 0)
        return 0;
    const auto* notify = reinterpret_cast<const OFNOTIFYW*>(lParam);
    if (notify->hdr.code == CDN_FOLDERCHANGE) {
        const auto* request =
            notify->lpOFN != nullptr ? reinterpret_cast<const FileSelectRequest*>(notify->lpOFN->lCustData) : nullptr;
        setTitle(GetParent(hook), request);
    }
    return 0;
}

void KFileSelector::setTitle(HWND dialog, const FileSelectRequest* request)
{
    std::wstring base = request != nullptr ? fieldText(request->title) : std::wstring();
    if (base.empty()) {
        // The title this hook gave the dialog before, without its folder part.
        base = windowText(dialog);
        const size_t dash = base.find(L'-');
        if (dash != std::wstring::npos)
            base.resize(dash > 0 ? dash - 1 : 0);
    }
    const std::wstring open = L" - [";
    const std::wstring close = L"]";
    const size_t room = kTitleMax - open.size() - close.size();
    if (base.size() > room)
        base.resize(room);
    std::wstring folder = currentFolder(dialog);
    if (folder.size() > room - base.size())
        folder.resize(room - base.size());
    SetWindowTextW(dialog, (base + open + folder + close).c_str());
}

UINT_PTR CALLBACK KFileSelector::hookProc(HWND hook, UINT message, WPARAM, LPARAM lParam)
{
    HWND dialog = GetParent(hook);
    switch (message) {
    case WM_INITDIALOG:
        g_okProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
            GetDlgItem(dialog, IDOK), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&KFileSelector::selectButtonProc)));
        break;
    case WM_NOTIFY: {
        const auto* notify = reinterpret_cast<const OFNOTIFYW*>(lParam);
        if (notify == nullptr)
            break;
        if (notify->hdr.code == CDN_INITDONE) {
            for (int id : {kNameBox, kNameLabel, kTypeBox, kTypeLabel})
                SendMessageW(dialog, CDM_HIDECONTROL, static_cast<WPARAM>(id), 0);
            SendMessageW(dialog, CDM_SETCONTROLTEXT, kFolderLabel, reinterpret_cast<LPARAM>(L"Look in"));
            SendMessageW(dialog, CDM_SETCONTROLTEXT, IDOK, reinterpret_cast<LPARAM>(L"Select"));
            SendMessageW(dialog, CDM_SETCONTROLTEXT, IDCANCEL, reinterpret_cast<LPARAM>(L"Cancel"));
        } else if (notify->hdr.code == CDN_FILEOK) {
            g_chosenFolder = currentFolder(dialog);
            g_notAccepted = false;
        }
        break;
    }
    case WM_DESTROY: {
        HWND ok = GetDlgItem(dialog, IDOK);
        if (ok != nullptr && g_okProc != nullptr)
            SetWindowLongPtrW(ok, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_okProc));
        g_okProc = nullptr;
        break;
    }
    default:
        break;
    }
    return 0;
}

LRESULT CALLBACK KFileSelector::selectButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam)
{
    static const std::wstring kSelect = L"Select";
    WNDPROC old = g_okProc != nullptr ? g_okProc : DefWindowProcW;
    switch (message) {
    case WM_SETTEXT:
        // The dialog renames its OK button while a folder is selected; it keeps "Select".
        if (lParam == 0 || kSelect != reinterpret_cast<LPCWSTR>(lParam))
            return 0;
        break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
        HWND dialog = GetParent(button);
        if (windowText(button) != kSelect) {
            g_notAccepted = false;
            PostMessageW(dialog, WM_CLOSE, 0, 0);
            return 0;
        }
        const std::wstring before = currentFolder(dialog);
        // The dialog opens the folder selected in its list, if one is.
        CallWindowProcW(old, button, message, wParam, lParam);
        g_chosenFolder = currentFolder(dialog);
        if (g_chosenFolder != before && !g_chosenFolder.empty())
            return 1;
        g_notAccepted = false;
        PostMessageW(dialog, WM_CLOSE, 0, 0);
        return 0;
    }
    default:
        break;
    }
    return CallWindowProcW(old, button, message, wParam, lParam);
}

}  // namespace korvex
