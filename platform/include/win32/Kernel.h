// Kernel services of the platform layer: threads, synchronisation objects, clocks,
// error codes, modules, files, processes, system information and text conversion,
// with Win32 semantics over POSIX.
//
// Every function may be called from any thread unless its comment says otherwise.
// Kernel objects (threads, processes, mutexes, events, semaphores, files, find
// searches) are reached through HANDLE values of a checked handle table: a closed,
// stale or made-up handle makes a call fail with ERROR_INVALID_HANDLE, never crash.
// The last error is kept per thread (GetLastError/SetLastError).
//
// Platform adaptations:
// - Wide text is wchar_t (32 bits, one Unicode code point per unit); the ANSI and OEM
//   code pages are UTF-8.
// - Paths use "/"; a "\" in a path argument is read as a separator as well.
// - GetCurrentThreadId is the Linux thread id (gettid).
// - LoadLibrary of "x.dll" loads "x.so"; a bare name is searched in the program's
//   folder, then in the platform library's folder, then on the system's library path.
//   Names of system libraries whose functions this layer supplies ("kernel32",
//   "user32", "gdi32", "msimg32", "advapi32", "shell32", "winmm", "comctl32",
//   "comdlg32", "ole32", "version") stand for the platform library itself.
#pragma once

#include "WinTypes.h"

// ---------------------------------------------------------------------------------
// Further basic types
// ---------------------------------------------------------------------------------
#ifndef VOID
#define VOID void
#endif
typedef void* PVOID;
typedef BOOL* PBOOL;
typedef DWORD* PDWORD;
typedef LONG* PLONG;
typedef ULONG* PULONG;
typedef UINT* PUINT;
typedef HANDLE* PHANDLE;
typedef HANDLE* LPHANDLE;
typedef SIZE_T* PSIZE_T;
typedef DWORD_PTR* PDWORD_PTR;
typedef LARGE_INTEGER* PLARGE_INTEGER;
typedef ULARGE_INTEGER* PULARGE_INTEGER;
typedef FILETIME* LPFILETIME;
typedef FILETIME* PFILETIME;
typedef const FILETIME* LPCFILETIME;
typedef SYSTEMTIME* LPSYSTEMTIME;
typedef const SYSTEMTIME* LPCSYSTEMTIME;
typedef CHAR* LPCH;
typedef const CHAR* LPCCH;
typedef WCHAR* LPWCH;
typedef const WCHAR* LPCWCH;
typedef int64_t LONG64;
typedef uint64_t ULONG64;

// ---------------------------------------------------------------------------------
// Error codes beyond the basic set of WinTypes.h
// ---------------------------------------------------------------------------------
#ifndef ERROR_INVALID_FUNCTION
#define ERROR_INVALID_FUNCTION 1L
#endif
#ifndef ERROR_TOO_MANY_OPEN_FILES
#define ERROR_TOO_MANY_OPEN_FILES 4L
#endif
#ifndef ERROR_NOT_SAME_DEVICE
#define ERROR_NOT_SAME_DEVICE 17L
#endif
#ifndef ERROR_WRITE_PROTECT
#define ERROR_WRITE_PROTECT 19L
#endif
#ifndef ERROR_SHARING_VIOLATION
#define ERROR_SHARING_VIOLATION 32L
#endif
#ifndef ERROR_GEN_FAILURE
#define ERROR_GEN_FAILURE 31L
#endif
#ifndef ERROR_HANDLE_EOF
#define ERROR_HANDLE_EOF 38L
#endif
#ifndef ERROR_CANNOT_MAKE
#define ERROR_CANNOT_MAKE 82L
#endif
#ifndef ERROR_CALL_NOT_IMPLEMENTED
#define ERROR_CALL_NOT_IMPLEMENTED 120L
#endif
#ifndef ERROR_INVALID_NAME
#define ERROR_INVALID_NAME 123L
#endif
#ifndef ERROR_NEGATIVE_SEEK
#define ERROR_NEGATIVE_SEEK 131L
#endif
#ifndef ERROR_BAD_PATHNAME
#define ERROR_BAD_PATHNAME 161L
#endif
#ifndef ERROR_BAD_EXE_FORMAT
#define ERROR_BAD_EXE_FORMAT 193L
#endif
#ifndef ERROR_FILENAME_EXCED_RANGE
#define ERROR_FILENAME_EXCED_RANGE 206L
#endif
#ifndef ERROR_NOT_OWNER
#define ERROR_NOT_OWNER 288L
#endif
#ifndef ERROR_TOO_MANY_POSTS
#define ERROR_TOO_MANY_POSTS 298L
#endif
#ifndef ERROR_NOACCESS
#define ERROR_NOACCESS 998L
#endif
#ifndef ERROR_INVALID_FLAGS
#define ERROR_INVALID_FLAGS 1004L
#endif
#ifndef ERROR_KEY_DELETED
#define ERROR_KEY_DELETED 1018L
#endif
#ifndef ERROR_NO_UNICODE_TRANSLATION
#define ERROR_NO_UNICODE_TRANSLATION 1113L
#endif
#ifndef ERROR_NO_ASSOCIATION
#define ERROR_NO_ASSOCIATION 1155L
#endif
#ifndef ERROR_RESOURCE_TYPE_NOT_FOUND
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#endif

KXAPI DWORD GetLastError();
KXAPI void SetLastError(DWORD dwErrCode);

// ---------------------------------------------------------------------------------
// Handles
// ---------------------------------------------------------------------------------
// Pseudo handles: valid in the calling thread / process only; CloseHandle on them
// succeeds and does nothing.
KXAPI HANDLE GetCurrentProcess();   // (HANDLE)-1
KXAPI HANDLE GetCurrentThread();    // (HANDLE)-2
// Closing a thread's or process's handle does not end it. A thread may close its own
// handle while it runs.
KXAPI BOOL CloseHandle(HANDLE hObject);

// ---------------------------------------------------------------------------------
// Waiting
// ---------------------------------------------------------------------------------
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_ABANDONED_0 0x00000080u
#define WAIT_TIMEOUT 258u
#define WAIT_FAILED 0xFFFFFFFFu
#define MAXIMUM_WAIT_OBJECTS 64

// Waitable: mutexes, events, semaphores, threads (signalled when ended) and processes
// (signalled when ended). Acquiring a mutex makes the calling thread its owner;
// acquiring an auto-reset event clears it; acquiring a semaphore takes one count.
// A mutex whose owning thread ended without releasing it is handed to the next waiter
// with WAIT_ABANDONED.
KXAPI DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
// bWaitAll FALSE: returns WAIT_OBJECT_0 + the lowest index that is signalled.
// bWaitAll TRUE: waits until every object is signalled at the same moment and then
// acquires all of them at once (a mutex is taken only when the others are signalled
// too); the same object twice in the array fails with ERROR_INVALID_PARAMETER.
KXAPI DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll,
                                   DWORD dwMilliseconds);

// ---------------------------------------------------------------------------------
// Mutexes, events, semaphores
// ---------------------------------------------------------------------------------
// Named objects are shared inside this process only. Opening an existing name returns
// a new handle to it and sets ERROR_ALREADY_EXISTS.
KXAPI HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName);
KXAPI HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCWSTR lpName);
// Fails with ERROR_NOT_OWNER when the calling thread does not own the mutex. A mutex is
// recursive: each acquisition by its owner needs one release.
KXAPI BOOL ReleaseMutex(HANDLE hMutex);

KXAPI HANDLE CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                          LPCSTR lpName);
KXAPI HANDLE CreateEventW(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                          LPCWSTR lpName);
KXAPI BOOL SetEvent(HANDLE hEvent);
KXAPI BOOL ResetEvent(HANDLE hEvent);

// Releasing beyond the maximum fails with ERROR_TOO_MANY_POSTS and changes nothing.
KXAPI HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES lpSemaphoreAttributes, LONG lInitialCount,
                              LONG lMaximumCount, LPCSTR lpName);
KXAPI HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES lpSemaphoreAttributes, LONG lInitialCount,
                              LONG lMaximumCount, LPCWSTR lpName);
KXAPI BOOL ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount, LPLONG lpPreviousCount);

// ---------------------------------------------------------------------------------
// Critical sections: recursive locks of the process, not handles.
// ---------------------------------------------------------------------------------
struct CRITICAL_SECTION {
    // Storage of the platform's recursive lock; callers never read these bytes.
    alignas(8) unsigned char Opaque[48];
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;
typedef CRITICAL_SECTION* PCRITICAL_SECTION;

KXAPI void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
KXAPI BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount);
KXAPI void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
KXAPI void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
// Never waits: TRUE when the calling thread now holds (or already held) the section.
KXAPI BOOL TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
KXAPI void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection);

// ---------------------------------------------------------------------------------
// Interlocked operations (full barriers)
// ---------------------------------------------------------------------------------
inline LONG InterlockedIncrement(LONG volatile* p) { return __atomic_add_fetch(p, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedDecrement(LONG volatile* p) { return __atomic_sub_fetch(p, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedExchange(LONG volatile* p, LONG v) { return __atomic_exchange_n(p, v, __ATOMIC_SEQ_CST); }
inline LONG InterlockedExchangeAdd(LONG volatile* p, LONG v) { return __atomic_fetch_add(p, v, __ATOMIC_SEQ_CST); }
inline LONG InterlockedCompareExchange(LONG volatile* p, LONG exchange, LONG comparand)
{
    __atomic_compare_exchange_n(p, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}
inline PVOID InterlockedExchangePointer(PVOID volatile* p, PVOID v)
{
    return __atomic_exchange_n(p, v, __ATOMIC_SEQ_CST);
}
inline PVOID InterlockedCompareExchangePointer(PVOID volatile* p, PVOID exchange, PVOID comparand)
{
    __atomic_compare_exchange_n(p, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}

// ---------------------------------------------------------------------------------
// Threads
// ---------------------------------------------------------------------------------
typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID lpThreadParameter);
typedef LPTHREAD_START_ROUTINE PTHREAD_START_ROUTINE;

#define CREATE_SUSPENDED 0x00000004u
#define STACK_SIZE_PARAM_IS_A_RESERVATION 0x00010000u
#define STILL_ACTIVE 259u

#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF

// The new thread runs lpStartAddress(lpParameter); its result becomes the exit code.
// *lpThreadId (optional) receives the new thread's Linux thread id.
KXAPI HANDLE CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize,
                          LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter, DWORD dwCreationFlags,
                          LPDWORD lpThreadId);
// Starts a thread created with CREATE_SUSPENDED; returns the previous suspend count
// (1 or 0), or (DWORD)-1 on failure. Running threads cannot be suspended here.
KXAPI DWORD ResumeThread(HANDLE hThread);
KXAPI DWORD GetCurrentThreadId();
KXAPI DWORD GetThreadId(HANDLE Thread);
// Priorities map onto the thread's nice value, relative to the process's nice value
// at start (IDLE +19, LOWEST +10, BELOW_NORMAL +5, NORMAL 0, ABOVE_NORMAL -5,
// HIGHEST -10, TIME_CRITICAL -20, clamped to the system's range). Raising a thread
// above what the process may (no privilege) fails with ERROR_PRIVILEGE_NOT_HELD and
// leaves the thread as it was; the caller logs and goes on. Values other than the
// seven above fail with ERROR_INVALID_PARAMETER.
KXAPI BOOL SetThreadPriority(HANDLE hThread, int nPriority);
// The priority in force (THREAD_PRIORITY_ERROR_RETURN on failure).
KXAPI int GetThreadPriority(HANDLE hThread);
// STILL_ACTIVE while the thread runs.
KXAPI BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);
KXAPI BOOL SwitchToThread();
// Sleep(0) yields the rest of the time slice.
KXAPI void Sleep(DWORD dwMilliseconds);

// ---------------------------------------------------------------------------------
// Clocks and time
// ---------------------------------------------------------------------------------
// The performance counter is CLOCK_MONOTONIC in nanoseconds (frequency 1000000000).
KXAPI BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount);
KXAPI BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);
// Milliseconds of CLOCK_MONOTONIC (GetTickCount wraps at 2^32).
KXAPI DWORD GetTickCount();
KXAPI ULONGLONG GetTickCount64();

struct TIME_ZONE_INFORMATION {
    LONG Bias;
    WCHAR StandardName[32];
    SYSTEMTIME StandardDate;
    LONG StandardBias;
    WCHAR DaylightName[32];
    SYSTEMTIME DaylightDate;
    LONG DaylightBias;
};
typedef TIME_ZONE_INFORMATION* LPTIME_ZONE_INFORMATION;
typedef const TIME_ZONE_INFORMATION* LPCTIME_ZONE_INFORMATION;

// FILETIME: 100-nanosecond intervals since 1601-01-01 00:00 UTC.
KXAPI void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime);
KXAPI void GetSystemTime(LPSYSTEMTIME lpSystemTime);
KXAPI void GetLocalTime(LPSYSTEMTIME lpSystemTime);
KXAPI BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);
KXAPI BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime);
KXAPI BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime);
// lpTimeZoneInformation null: the current time zone of the C library (daylight saving
// time as at that moment). Given: its Bias and StandardBias are applied.
KXAPI BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* lpTimeZoneInformation,
                                           const SYSTEMTIME* lpUniversalTime, LPSYSTEMTIME lpLocalTime);
KXAPI LONG CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2);
// The clock is never adjusted periodically here: adjustment = increment, disabled TRUE.
KXAPI BOOL GetSystemTimeAdjustment(PDWORD lpTimeAdjustment, PDWORD lpTimeIncrement,
                                   PBOOL lpTimeAdjustmentDisabled);

// ---------------------------------------------------------------------------------
// Modules
// ---------------------------------------------------------------------------------
// Fails with ERROR_MOD_NOT_FOUND when no file is found, ERROR_BAD_EXE_FORMAT when a
// file is found but cannot be loaded. Each successful load needs one FreeLibrary.
KXAPI HMODULE LoadLibraryW(LPCWSTR lpLibFileName);
KXAPI HMODULE LoadLibraryA(LPCSTR lpLibFileName);
KXAPI BOOL FreeLibrary(HMODULE hLibModule);
// Looks a function up by name; ordinals are not supported (ERROR_PROC_NOT_FOUND).
KXAPI FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
// A module already in the process, by the same names LoadLibrary takes; null gives the
// program itself. Adds no reference.
KXAPI HMODULE GetModuleHandleW(LPCWSTR lpModuleName);
KXAPI HMODULE GetModuleHandleA(LPCSTR lpModuleName);
// The module's full file name (null: the program, from /proc/self/exe). A too-small
// buffer receives the cut name with its null, and the call returns nSize with
// ERROR_INSUFFICIENT_BUFFER.
KXAPI DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
KXAPI DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
// Platform extension: "KorvexPlatform", the name by which a module of the process can be
// recognised as the platform layer. Any thread.
KXAPI const char* kxPlatformName();

// ---------------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------------
#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100u
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define INVALID_FILE_SIZE 0xFFFFFFFFu
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define GENERIC_EXECUTE 0x20000000u
#define GENERIC_ALL 0x10000000u
#define FILE_READ_DATA 0x0001u
#define FILE_WRITE_DATA 0x0002u
#define FILE_APPEND_DATA 0x0004u
#define FILE_READ_ATTRIBUTES 0x0080u
#define FILE_WRITE_ATTRIBUTES 0x0100u

#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u

#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u

#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000u
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000u

#define FILE_BEGIN 0u
#define FILE_CURRENT 1u
#define FILE_END 2u

#define FILE_TYPE_UNKNOWN 0u
#define FILE_TYPE_DISK 1u
#define FILE_TYPE_CHAR 2u
#define FILE_TYPE_PIPE 3u

struct OVERLAPPED;   // overlapped input and output is not supported: pass null
typedef OVERLAPPED* LPOVERLAPPED;

// Error codes of the file functions: a missing file gives ERROR_FILE_NOT_FOUND (2), a
// missing folder on the way ERROR_PATH_NOT_FOUND (3), no permission or a read-only
// target ERROR_ACCESS_DENIED (5), an existing target of CREATE_NEW or of a copy that
// must not overwrite ERROR_FILE_EXISTS (80), an existing folder or move target
// ERROR_ALREADY_EXISTS (183). FILE_ATTRIBUTE_READONLY is a file without its owner's
// write permission, FILE_ATTRIBUTE_HIDDEN a name beginning with ".".
KXAPI HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                         LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                         DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
KXAPI BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                    LPOVERLAPPED lpOverlapped);
KXAPI BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                     LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped);
KXAPI BOOL FlushFileBuffers(HANDLE hFile);
KXAPI BOOL SetEndOfFile(HANDLE hFile);
KXAPI DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod);
KXAPI BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer,
                            DWORD dwMoveMethod);
KXAPI DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);
KXAPI BOOL GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize);
KXAPI DWORD GetFileType(HANDLE hFile);
// Creation time is the file's birth time where the file system keeps one, else its
// last status change or modification, whichever is earlier.
KXAPI BOOL GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime,
                       LPFILETIME lpLastWriteTime);
// The creation time cannot be set here and is ignored.
KXAPI BOOL SetFileTime(HANDLE hFile, const FILETIME* lpCreationTime, const FILETIME* lpLastAccessTime,
                       const FILETIME* lpLastWriteTime);

KXAPI DWORD GetFileAttributesW(LPCWSTR lpFileName);
// Only FILE_ATTRIBUTE_READONLY has an effect (the owner's write permission).
KXAPI BOOL SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes);

enum GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard, GetFileExMaxInfoLevel };
struct WIN32_FILE_ATTRIBUTE_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
};
typedef WIN32_FILE_ATTRIBUTE_DATA* LPWIN32_FILE_ATTRIBUTE_DATA;
KXAPI BOOL GetFileAttributesExW(LPCWSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId, LPVOID lpFileInformation);

// Copies contents, modification time and permissions. Copying a file onto itself fails
// with ERROR_SHARING_VIOLATION and leaves it intact; onto a folder with
// ERROR_ACCESS_DENIED.
KXAPI BOOL CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists);
// A folder or a read-only file is not deleted (ERROR_ACCESS_DENIED).
KXAPI BOOL DeleteFileW(LPCWSTR lpFileName);

#define MOVEFILE_REPLACE_EXISTING 0x00000001u
#define MOVEFILE_COPY_ALLOWED 0x00000002u
#define MOVEFILE_WRITE_THROUGH 0x00000008u
// MoveFileW never replaces an existing target (ERROR_ALREADY_EXISTS); files move
// across file systems by copy and delete.
KXAPI BOOL MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName);
KXAPI BOOL MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags);

KXAPI BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
// A folder that is not empty gives ERROR_DIR_NOT_EMPTY.
KXAPI BOOL RemoveDirectoryW(LPCWSTR lpPathName);

// The temp folder ($TMPDIR, else /tmp) with a trailing "/". Returns the length without
// the null, or the size needed (null included) when nBufferLength is too small.
KXAPI DWORD GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer);
KXAPI DWORD GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer);
KXAPI BOOL SetCurrentDirectoryW(LPCWSTR lpPathName);

// Directory walks. The pattern is a folder, a separator and a name that may hold the
// wildcards "*" (any run of characters) and "?" (one character), matched without
// regard to case as Windows does: "*.*" and "*" match every name, a "." followed only
// by wildcards also matches a name without that dot ("*." matches names without an
// extension, "a.?" matches "a"), a trailing "?" may match nothing at the end of a name
// or before its dot. The entries "." and ".." are listed as Windows lists them; the
// order is by name. The listing is a snapshot taken by FindFirstFileW.
struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    WCHAR cFileName[MAX_PATH];
    WCHAR cAlternateFileName[14];
};
typedef WIN32_FIND_DATAW* LPWIN32_FIND_DATAW;
typedef WIN32_FIND_DATAW* PWIN32_FIND_DATAW;
// No match: INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND; missing folder:
// ERROR_PATH_NOT_FOUND. FindNextFileW after the last entry: FALSE, ERROR_NO_MORE_FILES.
KXAPI HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData);
KXAPI BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData);
KXAPI BOOL FindClose(HANDLE hFindFile);

// ---------------------------------------------------------------------------------
// Processes
// ---------------------------------------------------------------------------------
#define NORMAL_PRIORITY_CLASS 0x00000020u
#define IDLE_PRIORITY_CLASS 0x00000040u
#define HIGH_PRIORITY_CLASS 0x00000080u
#define REALTIME_PRIORITY_CLASS 0x00000100u
#define BELOW_NORMAL_PRIORITY_CLASS 0x00004000u
#define ABOVE_NORMAL_PRIORITY_CLASS 0x00008000u
#define CREATE_NEW_CONSOLE 0x00000010u
#define CREATE_UNICODE_ENVIRONMENT 0x00000400u
#define CREATE_NO_WINDOW 0x08000000u
#define DETACHED_PROCESS 0x00000008u

#define STARTF_USESHOWWINDOW 0x00000001u
#define STARTF_USESTDHANDLES 0x00000100u

struct STARTUPINFOW {
    DWORD cb;
    LPWSTR lpReserved;
    LPWSTR lpDesktop;
    LPWSTR lpTitle;
    DWORD dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars, dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};
typedef STARTUPINFOW* LPSTARTUPINFOW;

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
typedef PROCESS_INFORMATION* LPPROCESS_INFORMATION;

// Starts a program with posix_spawn. The program is lpApplicationName, else the first
// word of lpCommandLine (searched on PATH when it holds no "/"); the arguments are
// lpCommandLine split by the Windows rules (CommandLineToArgvW), or the application
// name alone. lpEnvironment: null inherits; else a block of "name=value" strings ending
// in an empty one, wide with CREATE_UNICODE_ENVIRONMENT, UTF-8 without. Standard
// handles, consoles and inheritance flags have no effect. Both returned handles wait for
// the process's end; the caller closes them. Errors: ERROR_FILE_NOT_FOUND,
// ERROR_ACCESS_DENIED, ERROR_BAD_EXE_FORMAT, ERROR_DIRECTORY (bad current folder).
KXAPI BOOL CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine,
                          LPSECURITY_ATTRIBUTES lpProcessAttributes, LPSECURITY_ATTRIBUTES lpThreadAttributes,
                          BOOL bInheritHandles, DWORD dwCreationFlags, LPVOID lpEnvironment,
                          LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW lpStartupInfo,
                          LPPROCESS_INFORMATION lpProcessInformation);
// STILL_ACTIVE while it runs; a process ended by a signal reports 128 + the signal,
// one ended by TerminateProcess the code given there.
KXAPI BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);
// Ends a started process at once (SIGKILL).
KXAPI BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode);
KXAPI DWORD GetProcessId(HANDLE Process);
KXAPI DWORD GetCurrentProcessId();
// Runs the C library's exit handlers and ends the process.
KXAPI __attribute__((noreturn)) void ExitProcess(UINT uExitCode);
// The priority class is kept as a value of the process; it does not change the
// scheduling of its threads.
KXAPI DWORD GetPriorityClass(HANDLE hProcess);
KXAPI BOOL SetPriorityClass(HANDLE hProcess, DWORD dwPriorityClass);
// The process's command line: its arguments quoted by the Windows rules, so that
// CommandLineToArgvW gives them back. The text lives as long as the process.
KXAPI LPWSTR GetCommandLineW();

// ---------------------------------------------------------------------------------
// Memory
// ---------------------------------------------------------------------------------
#define LMEM_FIXED 0x0000u
#define LMEM_ZEROINIT 0x0040u
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
KXAPI HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes);
KXAPI HLOCAL LocalFree(HLOCAL hMem);   // null on success

typedef ULONGLONG DWORDLONG;
struct MEMORYSTATUSEX {
    DWORD dwLength;   // set to sizeof(MEMORYSTATUSEX) before the call
    DWORD dwMemoryLoad;
    DWORDLONG ullTotalPhys;
    DWORDLONG ullAvailPhys;
    DWORDLONG ullTotalPageFile;   // physical memory plus swap
    DWORDLONG ullAvailPageFile;
    DWORDLONG ullTotalVirtual;    // the process's address space (or its limit)
    DWORDLONG ullAvailVirtual;
    DWORDLONG ullAvailExtendedVirtual;
};
typedef MEMORYSTATUSEX* LPMEMORYSTATUSEX;
// From /proc/meminfo; fails with ERROR_INVALID_PARAMETER when dwLength is wrong.
KXAPI BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX lpBuffer);

// One heap per process; its handle stands for the C library's heap.
KXAPI HANDLE GetProcessHeap();
KXAPI DWORD GetProcessHeaps(DWORD NumberOfHeaps, PHANDLE ProcessHeaps);

// The working-set limits are kept as values of the process (defaults 204800 and
// 1413120 bytes); the system has no such limits here.
KXAPI BOOL GetProcessWorkingSetSize(HANDLE hProcess, PSIZE_T lpMinimumWorkingSetSize,
                                    PSIZE_T lpMaximumWorkingSetSize);
KXAPI BOOL SetProcessWorkingSetSize(HANDLE hProcess, SIZE_T dwMinimumWorkingSetSize,
                                    SIZE_T dwMaximumWorkingSetSize);

// ---------------------------------------------------------------------------------
// System information
// ---------------------------------------------------------------------------------
#define PROCESSOR_ARCHITECTURE_INTEL 0
#define PROCESSOR_ARCHITECTURE_AMD64 9
#define PROCESSOR_AMD_X8664 8664

struct SYSTEM_INFO {
    union {
        DWORD dwOemId;
        struct {
            WORD wProcessorArchitecture;
            WORD wReserved;
        } s;
    } u;
    DWORD dwPageSize;
    LPVOID lpMinimumApplicationAddress;
    LPVOID lpMaximumApplicationAddress;
    DWORD_PTR dwActiveProcessorMask;
    DWORD dwNumberOfProcessors;
    DWORD dwProcessorType;
    DWORD dwAllocationGranularity;   // the page size: mappings are page-aligned here
    WORD wProcessorLevel;            // processor family
    WORD wProcessorRevision;         // model in the high byte, stepping in the low byte
};
typedef SYSTEM_INFO* LPSYSTEM_INFO;
KXAPI void GetSystemInfo(LPSYSTEM_INFO lpSystemInfo);
KXAPI void GetNativeSystemInfo(LPSYSTEM_INFO lpSystemInfo);
KXAPI BOOL GetProcessAffinityMask(HANDLE hProcess, PDWORD_PTR lpProcessAffinityMask,
                                  PDWORD_PTR lpSystemAffinityMask);

#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2
#define VER_NT_WORKSTATION 1

struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
};
struct OSVERSIONINFOEXA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};
struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};
struct OSVERSIONINFOEXW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};
typedef OSVERSIONINFOA* LPOSVERSIONINFOA;
typedef OSVERSIONINFOW* LPOSVERSIONINFOW;
// Reports Windows NT 6.2, build 9200, no service pack (what a program without a
// compatibility manifest sees on current Windows). dwOSVersionInfoSize must be the
// size of the plain or the extended record (else ERROR_INSUFFICIENT_BUFFER).
KXAPI BOOL GetVersionExA(LPOSVERSIONINFOA lpVersionInformation);
KXAPI BOOL GetVersionExW(LPOSVERSIONINFOW lpVersionInformation);
// A native 64-bit process: always FALSE.
KXAPI BOOL IsWow64Process(HANDLE hProcess, PBOOL Wow64Process);

// The user's login name; *pcbBuffer counts characters with the null, in and out
// (ERROR_INSUFFICIENT_BUFFER with the size needed).
KXAPI BOOL GetUserNameW(LPWSTR lpBuffer, LPDWORD pcbBuffer);
KXAPI BOOL GetComputerNameW(LPWSTR lpBuffer, LPDWORD nSize);

#define SEM_FAILCRITICALERRORS 0x0001u
#define SEM_NOGPFAULTERRORBOX 0x0002u
#define SEM_NOALIGNMENTFAULTEXCEPT 0x0004u
#define SEM_NOOPENFILEERRORBOX 0x8000u
// The mode is kept for the process; no error boxes exist to suppress here.
KXAPI UINT SetErrorMode(UINT uMode);
KXAPI UINT GetErrorMode();

// ---------------------------------------------------------------------------------
// File version information
// ---------------------------------------------------------------------------------
struct VS_FIXEDFILEINFO {
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};
// Files here carry no version resources: the size is 0 (ERROR_RESOURCE_TYPE_NOT_FOUND
// for an existing file, the file error otherwise), and the reading functions fail.
KXAPI DWORD GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle);
KXAPI BOOL GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData);
KXAPI BOOL VerQueryValueW(LPCVOID pBlock, LPCWSTR lpSubBlock, LPVOID* lplpBuffer, PUINT puLen);

// ---------------------------------------------------------------------------------
// Text conversion
// ---------------------------------------------------------------------------------
#define CP_ACP 0u
#define CP_OEMCP 1u
#define CP_THREAD_ACP 3u
#define CP_UTF7 65000u
#define CP_UTF8 65001u
#define MB_PRECOMPOSED 0x00000001u
#define MB_ERR_INVALID_CHARS 0x00000008u
#define WC_ERR_INVALID_CHARS 0x00000080u
#define WC_NO_BEST_FIT_CHARS 0x00000400u

// The ANSI, OEM and thread code pages are UTF-8 (65001).
KXAPI UINT GetACP();
KXAPI UINT GetOEMCP();
// Code pages CP_ACP, CP_OEMCP, CP_THREAD_ACP and CP_UTF8 (others: ERROR_INVALID_PARAMETER).
// A length of -1 converts up to and with the terminating null. A destination size of
// 0 asks for the size needed; a destination too small fails with
// ERROR_INSUFFICIENT_BUFFER. Invalid input becomes U+FFFD, or fails with
// ERROR_NO_UNICODE_TRANSLATION under MB_ERR_INVALID_CHARS / WC_ERR_INVALID_CHARS.
// Wide units are code points; a UTF-16 surrogate pair in wide input is read as one.
KXAPI int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCCH lpMultiByteStr, int cbMultiByte,
                              LPWSTR lpWideCharStr, int cchWideChar);
// lpDefaultChar and lpUsedDefaultChar must be null for UTF-8.
KXAPI int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWCH lpWideCharStr, int cchWideChar,
                              LPSTR lpMultiByteStr, int cbMultiByte, LPCCH lpDefaultChar,
                              LPBOOL lpUsedDefaultChar);
