// The common dialog and folder chooser functions.
#include <windows.h>

#include <algorithm>

#include "filedialogs/FileDialog.h"
#include "filedialogs/FolderBrowser.h"
#include "filedialogs/FolderPath.h"
#include "filedialogs/ItemIdList.h"

using namespace korvex::filedialogs;

namespace {

// The error of the thread's last common dialog.
thread_local DWORD t_lastError = 0;

BOOL runFileDialog(LPOPENFILENAMEW ofn, bool save)
{
    t_lastError = 0;
    if (ofn == nullptr ||
        (ofn->lStructSize != sizeof(OPENFILENAMEW) && ofn->lStructSize != OPENFILENAME_SIZE_VERSION_400W)) {
        t_lastError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (ofn->lpstrFile == nullptr || ofn->nMaxFile == 0) {
        t_lastError = CDERR_INITIALIZATION;
        return FALSE;
    }
    if (ofn->Flags & (OFN_ENABLETEMPLATE | OFN_ENABLETEMPLATEHANDLE)) {
        t_lastError = CDERR_NOTEMPLATE;
        return FALSE;
    }
    if ((ofn->Flags & OFN_ENABLEHOOK) && ofn->lpfnHook == nullptr) {
        t_lastError = CDERR_NOHOOK;
        return FALSE;
    }
    FileDialog dialog(*ofn, save);
    const BOOL chosen = dialog.run();
    t_lastError = dialog.error();
    return chosen;
}

}  // namespace

KXAPI BOOL GetOpenFileNameW(LPOPENFILENAMEW lpofn)
{
    return runFileDialog(lpofn, false);
}

KXAPI BOOL GetSaveFileNameW(LPOPENFILENAMEW lpofn)
{
    return runFileDialog(lpofn, true);
}

KXAPI DWORD CommDlgExtendedError()
{
    return t_lastError;
}

KXAPI PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW lpbi)
{
    if (lpbi == nullptr) {
        return nullptr;
    }
    std::wstring root = L"/";
    if (lpbi->pidlRoot != nullptr && (!decodeItemList(lpbi->pidlRoot, root) || !isFolder(root))) {
        return nullptr;
    }
    FolderBrowser browser(*lpbi, normalisePath(root));
    if (!browser.run()) {
        return nullptr;
    }
    const std::vector<BYTE> ids = encodeItemList(browser.chosen());
    void* list = CoTaskMemAlloc(ids.size());
    if (list == nullptr) {
        return nullptr;
    }
    std::copy(ids.begin(), ids.end(), static_cast<BYTE*>(list));
    if (lpbi->pszDisplayName != nullptr) {
        const std::wstring name = lastName(browser.chosen());
        const size_t n = std::min<size_t>(name.size(), MAX_PATH - 1);
        std::copy_n(name.begin(), n, lpbi->pszDisplayName);
        lpbi->pszDisplayName[n] = 0;
    }
    lpbi->iImage = 0;
    return static_cast<PIDLIST_ABSOLUTE>(list);
}

KXAPI BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE pidl, LPWSTR pszPath)
{
    if (pszPath == nullptr) {
        return FALSE;
    }
    std::wstring path;
    if (!decodeItemList(pidl, path) || path.size() + 1 > MAX_PATH) {
        pszPath[0] = 0;
        return FALSE;
    }
    std::copy(path.begin(), path.end(), pszPath);
    pszPath[path.size()] = 0;
    return TRUE;
}
