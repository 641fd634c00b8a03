// The open and save dialog behind GetOpenFileNameW / GetSaveFileNameW (win32/CommDlg.h
// describes what the caller sees). One object per call, on the caller's thread, which
// runs the dialog's modal loop; the hook and every message box it shows run inside
// that loop.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "filedialogs/FileFilter.h"
#include "filedialogs/FolderPane.h"

namespace korvex::filedialogs {

class FileDialog {
public:
    FileDialog(OPENFILENAMEW& ofn, bool save);
    FileDialog(const FileDialog&) = delete;
    FileDialog& operator=(const FileDialog&) = delete;

    // Shows the dialog until the user chooses or cancels. TRUE with the caller's record
    // filled in; FALSE with error() 0 for a cancel, or a CDERR_ / FNERR_ code.
    BOOL run();
    DWORD error() const { return _error; }

private:
    static INT_PTR CALLBACK dialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static INT_PTR CALLBACK hookProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    INT_PTR handle(UINT msg, WPARAM wParam, LPARAM lParam);

    void initialise(HWND dlg);
    void chooseStart(std::wstring& folder, std::wstring& name) const;
    void onCommand(int id, int code);
    void onNotify(const NMHDR& header);
    // The answers to the hook's CDM_* messages.
    LRESULT onHookMessage(UINT msg, WPARAM wParam, LPARAM lParam);

    // Lists a folder and tells the hook; a folder that cannot be listed is reported
    // with a message box when report is true. False when the folder stayed.
    bool openFolder(const std::wstring& folder, bool report);
    void selectionChanged();
    void setName(const std::wstring& text);
    std::wstring name() const;
    void setOkText(const std::wstring& text);
    const FileFilter* listedFiles() const;
    LRESULT notifyHook(UINT code);

    // OK: opens the selected or named folder, or checks the named file(s) and ends the
    // dialog (FileDialogAccept.cpp).
    void onOk();
    bool acceptOne(const std::wstring& typed);
    bool acceptMany(const std::vector<std::wstring>& names);
    // Asks the hook (CDN_FILEOK) and ends the dialog with the record filled in.
    void finish(DWORD writeResult);
    void warn(const std::wstring& text, UINT type);
    std::wstring withDefaultExtension(const std::wstring& path, bool onlyWhenMissing) const;
    std::wstring title() const;

    OPENFILENAMEW& _ofn;
    const bool _save;
    const bool _multi;
    const bool _hooked;
    std::vector<FileFilter> _filters;
    int _filter = 0;          // index into _filters
    int _customCount = 0;     // 1 when _filters starts with the custom filter
    std::wstring _defExt;
    FileFilter _allFiles;     // lists every file when there are no types
    std::optional<FileFilter> _typedFilter;   // a pattern typed as the name, until the type changes

    HWND _dlg = nullptr;
    HWND _hook = nullptr;     // the hook's child dialog
    FolderPane _pane;
    std::wstring _okText;     // the OK button's own text
    int _folderItem = -1;     // the folder selected alone in the list, or -1
    std::vector<int> _selection;
    bool _settingName = false;
    bool _initDone = false;   // CDN_INITDONE sent; folder changes are reported from then on
    DWORD _error = 0;
};

}  // namespace korvex::filedialogs
