// Common file dialogs, the folder chooser and the few OLE/COM services they need, with
// the semantics of the Win32 functions, written from their documented values. The
// dialogs are the window system's own modal dialogs (win32/Dialogs.h):
// - GetOpenFileNameW / GetSaveFileNameW: a "Look in" folder box with the folder and its
//   ancestors (cmb2), an Up button, one list (lst1) of the folder's sub-folders (shown
//   with a trailing "/") followed by its files that match the chosen filter (patterns
//   separated by ";", matched as FindFirstFileW matches them, without case; names
//   starting with "." are left out), the file-name box (edt1), the file-type box
//   (cmb1), OK and Cancel. Selecting a file puts its name into the name box (several
//   files of a multi-selection as "a" "b"). Double-clicking a folder, or OK while a
//   folder is selected alone or named in the box, opens it; double-clicking a file
//   chooses it. A name with "*" or "?" is no choice: the list then shows the files that
//   pattern matches, until another file type is chosen. Paths use "/" (the root is "/"); lpstrInitialDir and a path in the
//   initial lpstrFile may use "\" for "/", as every path argument of the platform may.
//   A multi-selection comes back as the folder, a null, each file name and a null, and
//   a final null; a single file of a multi-selecting dialog as its full path followed
//   by two nulls.
// - The Explorer-style hook (OFN_EXPLORER | OFN_ENABLEHOOK; a hook without OFN_EXPLORER
//   is run the same way): the hook is the procedure
//   of an empty child dialog of the file dialog; it gets WM_INITDIALOG (lParam the
//   caller's OPENFILENAMEW) once the file dialog's controls exist, and WM_NOTIFY with
//   OFNOTIFYW (hdr.hwndFrom the file dialog, lpOFN the caller's record): CDN_INITDONE
//   once the dialog is laid out and lists its first folder, then CDN_FOLDERCHANGE for
//   that folder and after each change, CDN_SELCHANGE, CDN_TYPECHANGE, and CDN_FILEOK
//   when the choice has passed the checks of the flags and is written into the record
//   (a hook that sets DWLP_MSGRESULT to non-zero and returns TRUE refuses it and the
//   dialog stays). The hook sends CDM_* to the file dialog (its parent). The controls
//   carry Win32's fixed ids (stc2, stc3, stc4, cmb1, cmb2, edt1, lst1, IDOK, IDCANCEL);
//   OK reads "Open" (open) or "Save" (save) until CDM_SETCONTROLTEXT gives it another
//   text; while a folder is selected alone in the list the dialog sets its text to
//   "Open" (WM_SETTEXT), and back to its own text afterwards.
// - SHBrowseForFolderW: a folder dialog of the same kind (folders only), captioned
//   "Browse For Folder": lpszTitle (stc1), the folder box (cmb2), Up, the list (lst1),
//   with BIF_EDITBOX a name box (edt1), OK and Cancel. It starts in the home folder when
//   that lies below the root, else at the root. OK takes the folder typed in the name
//   box (relative to the current folder; one that does not exist is refused with a
//   message box), else the folder selected in the list, else the current folder.
//
// Threads: the calling thread runs the dialog's modal loop (see win32/Dialogs.h).
#pragma once

#include <stddef.h>

#include "WinTypes.h"
#include "User.h"

typedef UINT_PTR(CALLBACK* LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEW {
    DWORD lStructSize;   // sizeof(OPENFILENAMEW) or OPENFILENAME_SIZE_VERSION_400W
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCWSTR lpstrFilter;   // pairs "text\0pattern\0", ending with an extra null
    LPWSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;   // 1-based in and out; 0 takes the custom filter (or the first)
    LPWSTR lpstrFile;     // in: the initial name; out: the choice
    DWORD nMaxFile;       // characters
    LPWSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCWSTR lpstrInitialDir;
    LPCWSTR lpstrTitle;   // null: "Open" / "Save As"
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCWSTR lpstrDefExt;  // appended (with ".") to a typed name without an extension
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCWSTR lpTemplateName;
    void* pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
};
typedef OPENFILENAMEW* LPOPENFILENAMEW;
// The record without its last three members.
#define OPENFILENAME_SIZE_VERSION_400W (offsetof(OPENFILENAMEW, pvReserved))

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_SHOWHELP 0x00000010
#define OFN_ENABLEHOOK 0x00000020
#define OFN_ENABLETEMPLATE 0x00000040
#define OFN_ENABLETEMPLATEHANDLE 0x00000080
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_SHAREAWARE 0x00004000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_NOTESTFILECREATE 0x00010000
#define OFN_NONETWORKBUTTON 0x00020000
#define OFN_NOLONGNAMES 0x00040000
#define OFN_EXPLORER 0x00080000
#define OFN_NODEREFERENCELINKS 0x00100000
#define OFN_LONGNAMES 0x00200000
#define OFN_ENABLEINCLUDENOTIFY 0x00400000
#define OFN_ENABLESIZING 0x00800000
#define OFN_DONTADDTORECENT 0x02000000
#define OFN_FORCESHOWHIDDEN 0x10000000

// Notifications to the hook (WM_NOTIFY, OFNOTIFYW)
#define CDN_FIRST (0U - 601U)
#define CDN_LAST (0U - 699U)
#define CDN_INITDONE (CDN_FIRST - 0x0000)
#define CDN_SELCHANGE (CDN_FIRST - 0x0001)
#define CDN_FOLDERCHANGE (CDN_FIRST - 0x0002)
#define CDN_SHAREVIOLATION (CDN_FIRST - 0x0003)
#define CDN_HELP (CDN_FIRST - 0x0004)
#define CDN_FILEOK (CDN_FIRST - 0x0005)
#define CDN_TYPECHANGE (CDN_FIRST - 0x0006)
#define CDN_INCLUDEITEM (CDN_FIRST - 0x0007)

// Messages of the hook to the file dialog. The GET ones take the buffer size in
// characters (wParam) and the buffer (lParam) and return the length with the null, or
// that length when the buffer is too small (nothing copied), or < 0 on failure.
#define CDM_FIRST (WM_USER + 100)
#define CDM_LAST (WM_USER + 200)
#define CDM_GETSPEC (CDM_FIRST + 0x0000)
#define CDM_GETFILEPATH (CDM_FIRST + 0x0001)
#define CDM_GETFOLDERPATH (CDM_FIRST + 0x0002)
#define CDM_GETFOLDERIDLIST (CDM_FIRST + 0x0003)
#define CDM_SETCONTROLTEXT (CDM_FIRST + 0x0004)   // wParam id, lParam text
#define CDM_HIDECONTROL (CDM_FIRST + 0x0005)      // wParam id
#define CDM_SETDEFEXT (CDM_FIRST + 0x0006)        // lParam extension

struct OFNOTIFYW {
    NMHDR hdr;
    LPOPENFILENAMEW lpOFN;
    LPWSTR pszFile;   // CDN_SHAREVIOLATION only
};
typedef OFNOTIFYW* LPOFNOTIFYW;

// Control ids of the file dialog (Win32's fixed values)
#define chx1 0x0410   // read-only check box (hidden here: read-only is not offered)
#define pshHelp 0x040e
#define stc1 0x0440
#define stc2 0x0441   // "Files of type:"
#define stc3 0x0442   // "File name:"
#define stc4 0x0443   // "Look in:"
#define lst1 0x0460   // the list of folders and files (a SysListView32, report view)
#define lst2 0x0461
#define cmb1 0x0470   // the file types
#define cmb2 0x0471   // the folder and its ancestors
#define edt1 0x0480   // the file name
// The Up-one-folder button (an id of this window system).
#define KX_FILEDLG_UP 0x04A0

// Returns TRUE when the user chose; FALSE on Cancel, on closing the dialog and on
// failure, with CommDlgExtendedError: 0 for Cancel and closing, CDERR_STRUCTSIZE,
// CDERR_INITIALIZATION (no lpstrFile or nMaxFile 0), CDERR_NOHOOK, FNERR_BUFFERTOOSMALL
// (the choice does not fit nMaxFile: the dialog ends, lpstrFile[0] holds the characters
// needed), CDERR_DIALOGFAILURE. OFN_ENABLETEMPLATE* are not supported
// (CDERR_NOTEMPLATE), nor is resizing (OFN_ENABLESIZING is accepted). lpstrDefExt is
// appended (with ".") to a name typed without an extension (for an open dialog only
// when the name as typed does not exist); a name ending in "." gets none.
// OFN_OVERWRITEPROMPT asks with a Yes/No message box ("Confirm Save As") before a save
// over an existing file; OFN_FILEMUSTEXIST / OFN_PATHMUSTEXIST refuse missing names
// with a message box and the dialog stays; OFN_NOCHANGEDIR is the behaviour anyway (the
// process's folder never changes). On success nFilterIndex is the chosen type and
// OFN_EXTENSIONDIFFERENT tells whether the extension differs from lpstrDefExt.
KXAPI BOOL GetOpenFileNameW(LPOPENFILENAMEW lpofn);
KXAPI BOOL GetSaveFileNameW(LPOPENFILENAMEW lpofn);
KXAPI DWORD CommDlgExtendedError();

#define CDERR_DIALOGFAILURE 0xFFFF
#define CDERR_GENERALCODES 0x0000
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define CDERR_NOTEMPLATE 0x0003
#define CDERR_NOHINSTANCE 0x0004
#define CDERR_LOADSTRFAILURE 0x0005
#define CDERR_FINDRESFAILURE 0x0006
#define CDERR_LOADRESFAILURE 0x0007
#define CDERR_LOCKRESFAILURE 0x0008
#define CDERR_MEMALLOCFAILURE 0x0009
#define CDERR_MEMLOCKFAILURE 0x000A
#define CDERR_NOHOOK 0x000B
#define CDERR_REGISTERMSGFAIL 0x000C
#define FNERR_FILENAMECODES 0x3000
#define FNERR_SUBCLASSFAILURE 0x3001
#define FNERR_INVALIDFILENAME 0x3002
#define FNERR_BUFFERTOOSMALL 0x3003

// ---------------------------------------------------------------------------------
// Folder chooser
// ---------------------------------------------------------------------------------
// Item lists of this system hold one SHITEMID per folder name of an absolute path (the
// name's UTF-8 bytes); the empty list (a zero cb) is the root "/".
#pragma pack(push, 1)
struct SHITEMID {
    USHORT cb;   // bytes of this id including cb; 0 ends the list
    BYTE abID[1];
};
struct ITEMIDLIST {
    SHITEMID mkid;
};
#pragma pack(pop)
typedef ITEMIDLIST* LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;
typedef ITEMIDLIST* PIDLIST_ABSOLUTE;
typedef const ITEMIDLIST* PCIDLIST_ABSOLUTE;

typedef int(CALLBACK* BFFCALLBACK)(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData);

struct BROWSEINFOW {
    HWND hwndOwner;
    PCIDLIST_ABSOLUTE pidlRoot;   // null: the file system's root; else the highest folder offered
    LPWSTR pszDisplayName;        // out: the chosen folder's name (MAX_PATH characters)
    LPCWSTR lpszTitle;            // shown above the list
    UINT ulFlags;
    BFFCALLBACK lpfn;             // not called here
    LPARAM lParam;
    int iImage;
};
typedef BROWSEINFOW* LPBROWSEINFOW;

#define BIF_RETURNONLYFSDIRS 0x00000001
#define BIF_DONTGOBELOWDOMAIN 0x00000002
#define BIF_STATUSTEXT 0x00000004
#define BIF_RETURNFSANCESTORS 0x00000008
#define BIF_EDITBOX 0x00000010   // a box in which a folder name can be typed
#define BIF_VALIDATE 0x00000020
#define BIF_NEWDIALOGSTYLE 0x00000040
#define BIF_USENEWUI (BIF_NEWDIALOGSTYLE | BIF_EDITBOX)
#define BIF_BROWSEINCLUDEURLS 0x00000080
#define BIF_UAHINT 0x00000100
#define BIF_NONEWFOLDERBUTTON 0x00000200
#define BIF_NOTRANSLATETARGETS 0x00000400
#define BIF_BROWSEFORCOMPUTER 0x00001000
#define BIF_BROWSEFORPRINTER 0x00002000
#define BIF_BROWSEINCLUDEFILES 0x00004000
#define BIF_SHAREABLE 0x00008000

// The chosen folder as an item list allocated with CoTaskMemAlloc (free it with
// CoTaskMemFree), or null when the user cancelled.
KXAPI PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW lpbi);
// Copies the folder's path (at most MAX_PATH characters with the null) into pszPath;
// FALSE for an item list of no folder or a path that does not fit.
KXAPI BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE pidl, LPWSTR pszPath);

// OLE per thread: S_OK on the first call of a thread, S_FALSE when already initialised;
// each call wants its OleUninitialize.
KXAPI HRESULT OleInitialize(LPVOID pvReserved);
KXAPI void OleUninitialize();
KXAPI LPVOID CoTaskMemAlloc(SIZE_T cb);
KXAPI void CoTaskMemFree(LPVOID pv);
