// Every file choice of the program: a wrapper of the common open and save dialogs. The
// caller fills a FileSelectRequest (what to do, which file types, title, start folder)
// and calls run; the selector builds the dialog's filter from the file types, shows an
// open or save dialog (or an open dialog made into a folder chooser) and returns the
// chosen path or paths in the request. Open and save dialogs keep the current folder in
// their title bar: "<title> - [<folder>]".
//
// Paths are the platform's, with "/" as separator.
//
// Application thread only. run shows a modal dialog and returns when the user has
// chosen or cancelled. Only one folder chooser can be open at a time: its state is
// process-wide.
#pragma once

#include <windows.h>

#include <string>

#include "gui/FileSelectRequest.h"

namespace korvex {

class KFileSelector {
public:
    // owner: kept, not used.
    explicit KFileSelector(void* owner = nullptr);
    // Frees what the selector allocated in the last request: the returned-path buffer
    // when the allocated flag is 1 (pointer and size then cleared), and every returned
    // path of OpenSeveral with their array.
    virtual ~KFileSelector();

    // Shows the dialog the request asks for and returns the number of returned paths:
    // 0 when the user cancelled or the dialog failed, or when no chosen path fits where
    // it must go.
    int run(FileSelectRequest* request);

    // The hook of open and save dialogs: on CDN_FOLDERCHANGE the title of the dialog
    // (the hook's parent) gets the current folder. Returns 0.
    static UINT_PTR CALLBACK titleHookProc(HWND hook, UINT message, WPARAM wParam, LPARAM lParam);
    // Sets the dialog's title to the base text, " - [", its current folder and "]", at
    // most 323 characters (the base is cut first, the folder gets what remains). The
    // base is the request's title, or without one the dialog's current title cut before
    // its first "-" and the character in front of it.
    static void setTitle(HWND dialog, const FileSelectRequest* request);
    // The hook of the folder chooser: takes over the OK button ("Select"), hides the
    // name and type boxes, and takes the current folder when the dialog accepts.
    static UINT_PTR CALLBACK hookProc(HWND hook, UINT message, WPARAM wParam, LPARAM lParam);
    // The folder chooser's OK button: keeps its "Select" label; a click either enters
    // the folder selected in the list (the dialog stays) or, when the current folder
    // does not change, chooses it and closes the dialog.
    static LRESULT CALLBACK selectButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam);

    KFileSelector(const KFileSelector&) = delete;
    KFileSelector& operator=(const KFileSelector&) = delete;

private:
    int runSave(FileSelectRequest& request);
    int runOpen(FileSelectRequest& request);
    // Puts one path into the request; false when it does not fit the caller's buffer.
    bool returnOne(FileSelectRequest& request, const std::wstring& path);
    void returnSeveral(FileSelectRequest& request, const wchar_t* buffer, size_t size);
    void releaseSeveral(FileSelectRequest& request);

    void* _owner;
    FileSelectRequest* _request = nullptr;
};

}  // namespace korvex
