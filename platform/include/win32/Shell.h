// Shell services of the platform layer: special folders, opening documents and
// splitting command lines. Callable from any thread.
#pragma once

#include "WinTypes.h"

#ifndef E_INVALIDARG
#define E_INVALIDARG ((HRESULT)0x80070057)
#endif
#ifndef HRESULT_FROM_WIN32
#define HRESULT_FROM_WIN32(x) \
    ((HRESULT)(x) <= 0 ? ((HRESULT)(x)) : ((HRESULT)(((x) & 0x0000FFFF) | (7 << 16) | 0x80000000)))
#endif

// Special folders:
// - CSIDL_APPDATA: $XDG_DATA_HOME (default $HOME/.local/share); made when missing, as
//   the profile folder it stands for always exists.
// - CSIDL_DESKTOP, CSIDL_DESKTOPDIRECTORY: the XDG desktop folder (XDG_DESKTOP_DIR of
//   $XDG_CONFIG_HOME/user-dirs.dirs, default $HOME/Desktop); when it is missing the call
//   fails with HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) unless CSIDL_FLAG_CREATE
//   makes it.
// Other folders give E_INVALIDARG. pszPath receives at most MAX_PATH characters with
// the null, no trailing separator; a longer path gives
// HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE) and an empty text.
#define CSIDL_DESKTOP 0x0000
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_APPDATA 0x001a
#define CSIDL_FLAG_DONT_VERIFY 0x4000
#define CSIDL_FLAG_CREATE 0x8000
#define CSIDL_FLAG_MASK 0xFF00
#define SHGFP_TYPE_CURRENT 0
#define SHGFP_TYPE_DEFAULT 1
KXAPI HRESULT SHGetFolderPathW(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags, LPWSTR pszPath);

// Show states (the window system's values).
#ifndef SW_HIDE
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10
#endif

#define SEE_MASK_DEFAULT 0x00000000u
#define SEE_MASK_NOCLOSEPROCESS 0x00000040u
#define SEE_MASK_NOASYNC 0x00000100u
#define SEE_MASK_FLAG_NO_UI 0x00000400u
#define SEE_MASK_ASYNCOK 0x00100000u

#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

struct SHELLEXECUTEINFOW {
    DWORD cbSize;   // sizeof(SHELLEXECUTEINFOW)
    ULONG fMask;
    HWND hwnd;
    LPCWSTR lpVerb;
    LPCWSTR lpFile;
    LPCWSTR lpParameters;
    LPCWSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;   // out: a value above 32 on success, an SE_ERR_ code otherwise
    void* lpIDList;
    LPCWSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    union {
        HANDLE hIcon;
        HANDLE hMonitor;
    } u;
    HANDLE hProcess;   // out with SEE_MASK_NOCLOSEPROCESS: the started process
};
typedef SHELLEXECUTEINFOW* LPSHELLEXECUTEINFOW;

// Verbs null, "open" and "explore". An executable file is started with lpParameters
// (split by the Windows rules); any other file, folder or URL is handed to xdg-open.
// A local file that does not exist fails with ERROR_FILE_NOT_FOUND (SE_ERR_FNF); no
// opener or another verb fails with ERROR_NO_ASSOCIATION (SE_ERR_NOASSOC). Success means
// the program or opener was started.
KXAPI BOOL ShellExecuteExW(SHELLEXECUTEINFOW* pExecInfo);
// The older form: returns hInstApp.
KXAPI HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters,
                              LPCWSTR lpDirectory, INT nShowCmd);

// Splits a command line by the Windows rules (blanks and tabs separate; double quotes
// group; 2n backslashes before a quote give n backslashes, 2n + 1 give n and a literal
// quote). An empty line gives the program's own path. The array and its strings are one
// block, freed with LocalFree.
KXAPI LPWSTR* CommandLineToArgvW(LPCWSTR lpCmdLine, int* pNumArgs);
