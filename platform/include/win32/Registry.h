// The registry of the platform layer: two scopes, each one human-readable text file.
//
// Files:
// - HKEY_CURRENT_USER:  $XDG_CONFIG_HOME/Korvex/registry-user.txt
//                       ($XDG_CONFIG_HOME defaults to $HOME/.config)
// - HKEY_LOCAL_MACHINE: <folder of the platform library>/../etc/registry-machine.txt
//                       (build/etc/ beside build/bin/; the build writes it)
// - KX_REGISTRY_DIR, when set, moves both files into that folder (for tests); it is
//   read at every call, so a test may change it between calls.
//
// Every change rewrites its file whole and replaces it atomically (a temporary file,
// flushed to disk, renamed over the old one), so that a crash never leaves half a
// registry. Writers of several processes take a lock file around each
// read-modify-write and re-read the file first, so that none loses another's changes.
// Readers always see a complete file and notice other processes' changes at once.
//
// Semantics as on Windows: key and value names compare without regard to case and
// keep the case they were created with; data keep their type and byte size (a REG_SZ
// written as its characters and a null is (characters + 1) * sizeof(wchar_t) bytes);
// a buffer too small for a value's data or an enumerated name fails with
// ERROR_MORE_DATA and reports the size needed; a missing key or value gives
// ERROR_FILE_NOT_FOUND; a handle without the right access gives ERROR_ACCESS_DENIED.
// The functions return their error code (they do not set the last error). The view
// flags KEY_WOW64_64KEY and KEY_WOW64_32KEY are accepted and change nothing.
// HKEY_CLASSES_ROOT and HKEY_USERS are not kept (ERROR_INVALID_HANDLE).
// Callable from any thread except the audio thread (file input and output).
#pragma once

#include "WinTypes.h"

typedef LONG LSTATUS;
typedef DWORD REGSAM;
typedef HKEY* PHKEY;

#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)((LONG)0x80000000))
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)0x80000001))
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)((LONG)0x80000002))
#define HKEY_USERS ((HKEY)(ULONG_PTR)((LONG)0x80000003))

#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_NOTIFY 0x0010u
#define KEY_CREATE_LINK 0x0020u
#define KEY_WOW64_64KEY 0x0100u
#define KEY_WOW64_32KEY 0x0200u
#define KEY_READ 0x00020019u
#define KEY_WRITE 0x00020006u
#define KEY_EXECUTE 0x00020019u
#define KEY_ALL_ACCESS 0x000F003Fu

#define REG_OPTION_NON_VOLATILE 0x00000000u
#define REG_OPTION_VOLATILE 0x00000001u   // accepted; the key is kept like any other
#define REG_CREATED_NEW_KEY 0x00000001u
#define REG_OPENED_EXISTING_KEY 0x00000002u

#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u
#define REG_DWORD_LITTLE_ENDIAN 4u
#define REG_DWORD_BIG_ENDIAN 5u
#define REG_LINK 6u
#define REG_MULTI_SZ 7u
#define REG_QWORD 11u

// lpSubKey null or empty opens the key itself again. Key paths use "\" between levels;
// a leading "\" or an empty level gives ERROR_BAD_PATHNAME.
KXAPI LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
// Creates every missing level; *lpdwDisposition (optional) tells which happened.
KXAPI LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions,
                              REGSAM samDesired, const LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                              PHKEY phkResult, LPDWORD lpdwDisposition);
KXAPI LSTATUS RegCloseKey(HKEY hKey);
// Writes through at once: nothing to flush.
KXAPI LSTATUS RegFlushKey(HKEY hKey);

// lpValueName null or empty is the key's default value. lpData null with lpcbData set
// asks for the size. A buffer too small: ERROR_MORE_DATA, *lpcbData = size needed,
// the buffer untouched.
KXAPI LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                               LPBYTE lpData, LPDWORD lpcbData);
KXAPI LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                             DWORD cbData);
KXAPI LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName);
// A key that has subkeys of its own is not deleted (ERROR_ACCESS_DENIED).
KXAPI LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey);
KXAPI LSTATUS RegDeleteKeyExW(HKEY hKey, LPCWSTR lpSubKey, REGSAM samDesired, DWORD Reserved);

// Subkeys are listed in the order of their names (without regard to case), values in
// the order they were first written. *lpcchName counts characters: in, the buffer's
// size with the null; out, the name's length without it. Past the end:
// ERROR_NO_MORE_ITEMS. The last-write time is that of the registry file.
KXAPI LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                            LPWSTR lpClass, LPDWORD lpcchClass, FILETIME* lpftLastWriteTime);
KXAPI LSTATUS RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName,
                            LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
// Counts and longest lengths (characters without the null; data in bytes).
KXAPI LSTATUS RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                               LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                               LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                               LPDWORD lpcbSecurityDescriptor, FILETIME* lpftLastWriteTime);
