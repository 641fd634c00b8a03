// The folder chooser behind SHBrowseForFolderW (win32/CommDlg.h): the caller's text,
// the current folder and its ancestors, its sub-folders, a name box with
// BIF_EDITBOX, OK and Cancel. One object per call, on the caller's thread, which runs
// the modal loop.
#pragma once

#include <windows.h>

#include <string>

#include "filedialogs/FolderPane.h"

namespace korvex::filedialogs {

class FolderBrowser {
public:
    // root: the highest folder offered (normalised).
    FolderBrowser(const BROWSEINFOW& info, std::wstring root);
    FolderBrowser(const FolderBrowser&) = delete;
    FolderBrowser& operator=(const FolderBrowser&) = delete;

    // True with chosen() set when the user chose a folder.
    bool run();
    const std::wstring& chosen() const { return _chosen; }

private:
    static INT_PTR CALLBACK dialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void initialise();
    void onCommand(int id, int code);
    void onNotify(const NMHDR& header);
    bool openFolder(const std::wstring& folder, bool report);
    std::wstring selectedFolder() const;
    void onOk();

    const BROWSEINFOW& _info;
    const std::wstring _root;
    const bool _editBox;
    HWND _dlg = nullptr;
    FolderPane _pane;
    std::wstring _chosen;
};

}  // namespace korvex::filedialogs
