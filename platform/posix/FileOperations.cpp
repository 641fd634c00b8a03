// Win32 file and folder operations by path.
#include "ErrnoMapping.h"
#include "FileStat.h"
#include "PlatformText.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace korvex::platform;

namespace {

BOOL failWith(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

bool readOnlyFile(const struct stat& st)
{
    return S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR);
}

// Copies the contents of one open file into another.
int copyContents(int from, int to)
{
    char buffer[65536];
    for (;;) {
        ssize_t n = read(from, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return 0;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(to, buffer + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            done += w;
        }
    }
}

BOOL copyFile(const std::string& source, const std::string& target, bool failIfExists)
{
    int from = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) {
        setPathError(source);
        return FALSE;
    }
    struct stat sourceStat, targetStat;
    if (fstat(from, &sourceStat) != 0 || S_ISDIR(sourceStat.st_mode)) {
        close(from);
        return failWith(ERROR_ACCESS_DENIED);
    }
    bool targetExists = stat(target.c_str(), &targetStat) == 0;
    if (targetExists) {
        DWORD error = ERROR_SUCCESS;
        if (targetStat.st_dev == sourceStat.st_dev && targetStat.st_ino == sourceStat.st_ino)
            error = ERROR_SHARING_VIOLATION;   // copying a file onto itself would empty it
        else if (failIfExists)
            error = ERROR_FILE_EXISTS;
        else if (S_ISDIR(targetStat.st_mode) || readOnlyFile(targetStat))
            error = ERROR_ACCESS_DENIED;
        if (error != ERROR_SUCCESS) {
            close(from);
            return failWith(error);
        }
    }
    int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (failIfExists ? O_EXCL : 0);
    int to = open(target.c_str(), flags, 0600);
    if (to < 0) {
        int error = errno;
        close(from);
        if (error == EEXIST)
            return failWith(ERROR_FILE_EXISTS);
        errno = error;
        setPathError(target);
        return FALSE;
    }
    int error = copyContents(from, to);
    if (!error) {
        fchmod(to, sourceStat.st_mode & 07777);
        timespec times[2] = {sourceStat.st_atim, sourceStat.st_mtim};
        futimens(to, times);
    }
    if (close(to) != 0 && !error)
        error = errno;
    close(from);
    if (error) {
        unlink(target.c_str());
        return failWith(win32ErrorFromErrno(error));
    }
    return TRUE;
}

DWORD returnText(const std::wstring& text, DWORD size, LPWSTR buffer)
{
    if (!buffer || size < text.size() + 1)
        return static_cast<DWORD>(text.size() + 1);
    copyToBuffer(text, buffer, size);
    return static_cast<DWORD>(text.size());
}

} // namespace

KXAPI DWORD GetFileAttributesW(LPCWSTR lpFileName)
{
    if (!lpFileName || !*lpFileName) {
        SetLastError(lpFileName ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    std::string path = nativePath(lpFileName);
    FileStat properties;
    int error = properties.read(AT_FDCWD, path);
    if (error) {
        SetLastError(pathError(error, path));
        return INVALID_FILE_ATTRIBUTES;
    }
    return properties.attributes;
}

KXAPI BOOL GetFileAttributesExW(LPCWSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId, LPVOID lpFileInformation)
{
    if (!lpFileName || fInfoLevelId != GetFileExInfoStandard || !lpFileInformation)
        return failWith(ERROR_INVALID_PARAMETER);
    std::string path = nativePath(lpFileName);
    FileStat properties;
    int error = properties.read(AT_FDCWD, path);
    if (error)
        return failWith(pathError(error, path));
    auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(lpFileInformation);
    data->dwFileAttributes = properties.attributes;
    data->ftCreationTime = properties.creationTime;
    data->ftLastAccessTime = properties.lastAccessTime;
    data->ftLastWriteTime = properties.lastWriteTime;
    data->nFileSizeHigh = static_cast<DWORD>(properties.size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(properties.size);
    return TRUE;
}

KXAPI BOOL SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes)
{
    if (!lpFileName)
        return failWith(ERROR_INVALID_PARAMETER);
    std::string path = nativePath(lpFileName);
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        setPathError(path);
        return FALSE;
    }
    if (S_ISDIR(st.st_mode))
        return TRUE;
    mode_t mode = st.st_mode & 07777;
    if (dwFileAttributes & FILE_ATTRIBUTE_READONLY)
        mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    else if (!(mode & S_IWUSR))
        mode |= S_IWUSR;
    if (chmod(path.c_str(), mode) != 0) {
        setPathError(path);
        return FALSE;
    }
    return TRUE;
}

KXAPI BOOL CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists)
{
    if (!lpExistingFileName || !lpNewFileName)
        return failWith(ERROR_INVALID_PARAMETER);
    return copyFile(nativePath(lpExistingFileName), nativePath(lpNewFileName), bFailIfExists != 0);
}

KXAPI BOOL DeleteFileW(LPCWSTR lpFileName)
{
    if (!lpFileName)
        return failWith(ERROR_INVALID_PARAMETER);
    std::string path = nativePath(lpFileName);
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
        setPathError(path);
        return FALSE;
    }
    if (S_ISDIR(st.st_mode) || readOnlyFile(st))
        return failWith(ERROR_ACCESS_DENIED);
    if (unlink(path.c_str()) != 0) {
        setPathError(path);
        return FALSE;
    }
    return TRUE;
}

KXAPI BOOL MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags)
{
    if (!lpExistingFileName || !lpNewFileName)
        return failWith(ERROR_INVALID_PARAMETER);
    std::string source = nativePath(lpExistingFileName);
    std::string target = nativePath(lpNewFileName);
    struct stat sourceStat, targetStat;
    if (lstat(source.c_str(), &sourceStat) != 0) {
        setPathError(source);
        return FALSE;
    }
    bool replace = dwFlags & MOVEFILE_REPLACE_EXISTING;
    int result;
    if (replace) {
        if (stat(target.c_str(), &targetStat) == 0 && (S_ISDIR(targetStat.st_mode) || readOnlyFile(targetStat)))
            return failWith(ERROR_ACCESS_DENIED);
        result = rename(source.c_str(), target.c_str());
    } else {
        result = renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
        if (result != 0 && errno == EINVAL) {
            // A file system without the no-replace rename: test, then rename.
            if (lstat(target.c_str(), &targetStat) == 0)
                return failWith(ERROR_ALREADY_EXISTS);
            result = rename(source.c_str(), target.c_str());
        }
    }
    if (result == 0)
        return TRUE;
    int error = errno;
    if (error == EEXIST || (error == ENOTEMPTY && !replace))
        return failWith(ERROR_ALREADY_EXISTS);
    if (error == EXDEV) {
        if (S_ISDIR(sourceStat.st_mode) || !(dwFlags & MOVEFILE_COPY_ALLOWED))
            return failWith(ERROR_NOT_SAME_DEVICE);
        if (!copyFile(source, target, !replace))
            return FALSE;
        if (unlink(source.c_str()) != 0) {
            setPathError(source);
            return FALSE;
        }
        return TRUE;
    }
    errno = error;
    setPathError(error == ENOENT ? target : source);
    return FALSE;
}

KXAPI BOOL MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName)
{
    return MoveFileExW(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}

KXAPI BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES)
{
    if (!lpPathName || !*lpPathName)
        return failWith(lpPathName ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
    std::string path = nativePath(lpPathName);
    if (mkdir(path.c_str(), 0777) != 0) {
        int error = errno;
        if (error == EEXIST)
            return failWith(ERROR_ALREADY_EXISTS);
        if (error == ENOENT || error == ENOTDIR)
            return failWith(ERROR_PATH_NOT_FOUND);
        return failWith(win32ErrorFromErrno(error));
    }
    return TRUE;
}

KXAPI BOOL RemoveDirectoryW(LPCWSTR lpPathName)
{
    if (!lpPathName)
        return failWith(ERROR_INVALID_PARAMETER);
    std::string path = nativePath(lpPathName);
    if (rmdir(path.c_str()) != 0) {
        int error = errno;
        if (error == ENOTEMPTY || error == EEXIST)
            return failWith(ERROR_DIR_NOT_EMPTY);
        if (error == ENOTDIR) {
            struct stat st;
            if (stat(path.c_str(), &st) == 0)
                return failWith(ERROR_DIRECTORY);
        }
        return failWith(pathError(error, path));
    }
    return TRUE;
}

KXAPI DWORD GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer)
{
    const char* folder = getenv("TMPDIR");
    std::string path = folder && *folder ? folder : "/tmp";
    if (path.back() != '/')
        path.push_back('/');
    return returnText(fromUtf8(path), nBufferLength, lpBuffer);
}

KXAPI DWORD GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer)
{
    char folder[PATH_MAX];
    if (!getcwd(folder, sizeof folder)) {
        setErrnoError();
        return 0;
    }
    return returnText(fromUtf8(folder), nBufferLength, lpBuffer);
}

KXAPI BOOL SetCurrentDirectoryW(LPCWSTR lpPathName)
{
    if (!lpPathName)
        return failWith(ERROR_INVALID_PARAMETER);
    std::string path = nativePath(lpPathName);
    if (chdir(path.c_str()) != 0) {
        setPathError(path);
        return FALSE;
    }
    return TRUE;
}
