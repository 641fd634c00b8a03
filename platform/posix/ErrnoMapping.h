// Win32 error codes for the errno values of POSIX calls.
#pragma once

#include <windows.h>

#include <string>

namespace korvex::platform {

// The general mapping (ENOENT gives ERROR_FILE_NOT_FOUND; use pathError for paths).
DWORD win32ErrorFromErrno(int error);
// For a call on path that failed with error: ENOENT and ENOTDIR become
// ERROR_PATH_NOT_FOUND when a folder on the way is missing (or is no folder), else
// ERROR_FILE_NOT_FOUND, as Windows reports them.
DWORD pathError(int error, const std::string& path);
// Sets the thread's last error to pathError(errno, path) / win32ErrorFromErrno(errno).
void setPathError(const std::string& path);
void setErrnoError();

} // namespace korvex::platform
