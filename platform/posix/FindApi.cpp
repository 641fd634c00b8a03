// Directory walks: FindFirstFileW / FindNextFileW / FindClose. The listing is read and
// sorted at FindFirstFileW, so changes to the folder afterwards do not disturb a walk.
#include "CaseFold.h"
#include "ErrnoMapping.h"
#include "FileStat.h"
#include "HandleTable.h"
#include "KernelObject.h"
#include "PlatformText.h"
#include "WildcardPattern.h"

#include <algorithm>
#include <cerrno>
#include <cwchar>
#include <dirent.h>
#include <fcntl.h>
#include <vector>

using namespace korvex::platform;

namespace {

class FindSearch : public KernelObject {
public:
    FindSearch() : KernelObject(ObjectKind::FindSearch) {}
    std::vector<WIN32_FIND_DATAW> entries;
    size_t next = 0;
};

} // namespace

KXAPI HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData)
{
    if (!lpFileName || !lpFindFileData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string path = nativePath(lpFileName);
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    std::wstring mask = fromUtf8(slash == std::string::npos ? path : path.substr(slash + 1));
    if (mask.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }

    DIR* directory = opendir(folder.c_str());
    if (!directory) {
        int error = errno;
        SetLastError(error == ENOENT || error == ENOTDIR ? ERROR_PATH_NOT_FOUND : win32ErrorFromErrno(error));
        return INVALID_HANDLE_VALUE;
    }
    WildcardPattern pattern(mask);
    auto search = std::make_shared<FindSearch>();
    while (dirent* entry = readdir(directory)) {
        std::wstring name;
        if (!nameFromUtf8(entry->d_name, name) || name.size() >= MAX_PATH || !pattern.matches(name))
            continue;
        FileStat properties;
        if (properties.read(dirfd(directory), entry->d_name) != 0)
            continue;   // vanished meanwhile
        WIN32_FIND_DATAW data{};
        data.dwFileAttributes = properties.attributes;
        data.ftCreationTime = properties.creationTime;
        data.ftLastAccessTime = properties.lastAccessTime;
        data.ftLastWriteTime = properties.lastWriteTime;
        data.nFileSizeHigh = static_cast<DWORD>(properties.size >> 32);
        data.nFileSizeLow = static_cast<DWORD>(properties.size);
        wmemcpy(data.cFileName, name.c_str(), name.size() + 1);
        search->entries.push_back(data);
    }
    closedir(directory);
    if (search->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::sort(search->entries.begin(), search->entries.end(), [](const WIN32_FIND_DATAW& a, const WIN32_FIND_DATAW& b) {
        std::wstring fa = foldCase(a.cFileName), fb = foldCase(b.cFileName);
        if (fa != fb)
            return fa < fb;
        return wcscmp(a.cFileName, b.cFileName) < 0;
    });
    *lpFindFileData = search->entries[0];
    search->next = 1;
    SetLastError(ERROR_SUCCESS);
    return HandleTable::instance().insert(search);
}

KXAPI BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData)
{
    auto search = HandleTable::instance().find<FindSearch>(hFindFile, ObjectKind::FindSearch);
    if (!search) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!lpFindFileData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (search->next >= search->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *lpFindFileData = search->entries[search->next++];
    return TRUE;
}

KXAPI BOOL FindClose(HANDLE hFindFile)
{
    auto search = HandleTable::instance().find<FindSearch>(hFindFile, ObjectKind::FindSearch);
    if (!search || !HandleTable::instance().remove(hFindFile)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
