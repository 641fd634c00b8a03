// File version information: shared objects carry no version resources, so every file
// reports that it has none.
#include "ErrnoMapping.h"
#include "PlatformText.h"

#include <sys/stat.h>

using namespace korvex::platform;

KXAPI DWORD GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle)
{
    if (lpdwHandle)
        *lpdwHandle = 0;
    if (!lptstrFilename) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string path = nativePath(lptstrFilename);
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        setPathError(path);
        return 0;
    }
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return 0;
}

KXAPI BOOL GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD, DWORD, LPVOID)
{
    GetFileVersionInfoSizeW(lptstrFilename, nullptr);
    return FALSE;
}

KXAPI BOOL VerQueryValueW(LPCVOID, LPCWSTR, LPVOID* lplpBuffer, PUINT puLen)
{
    if (lplpBuffer)
        *lplpBuffer = nullptr;
    if (puLen)
        *puLen = 0;
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
}
