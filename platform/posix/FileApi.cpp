// Win32 file handles over POSIX descriptors. Sharing modes are not enforced (POSIX
// has no mandatory sharing); overlapped input and output is not supported.
#include "ErrnoMapping.h"
#include "FileObject.h"
#include "FileStat.h"
#include "FileTimeConversion.h"
#include "HandleTable.h"
#include "PlatformText.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace korvex::platform;

namespace {

std::shared_ptr<FileObject> findFile(HANDLE handle)
{
    auto file = HandleTable::instance().find<FileObject>(handle, ObjectKind::File);
    if (!file)
        SetLastError(ERROR_INVALID_HANDLE);
    return file;
}

BOOL failWith(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

DWORD ioError(int error)
{
    if (error == EBADF)
        return ERROR_ACCESS_DENIED;   // the handle was not opened for that
    if (error == EISDIR)
        return ERROR_INVALID_FUNCTION;
    return win32ErrorFromErrno(error);
}

int whenceOf(DWORD method)
{
    switch (method) {
    case FILE_BEGIN: return SEEK_SET;
    case FILE_CURRENT: return SEEK_CUR;
    case FILE_END: return SEEK_END;
    default: return -1;
    }
}

} // namespace

KXAPI HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD, LPSECURITY_ATTRIBUTES,
                         DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE)
{
    if (!lpFileName || !*lpFileName) {
        SetLastError(lpFileName ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string path = nativePath(lpFileName);
    bool read = dwDesiredAccess & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA);
    bool write = dwDesiredAccess & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA);
    bool appendOnly = (dwDesiredAccess & FILE_APPEND_DATA) && !(dwDesiredAccess & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA));

    int flags = O_CLOEXEC;
    switch (dwCreationDisposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING:
        if (!write) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        flags |= O_TRUNC;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }

    struct stat st;
    bool existed = stat(path.c_str(), &st) == 0;
    if (existed) {
        if (dwCreationDisposition == CREATE_NEW) {
            SetLastError(ERROR_FILE_EXISTS);
            return INVALID_HANDLE_VALUE;
        }
        if (S_ISDIR(st.st_mode) && (!(dwFlagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) || write)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        // The read-only attribute holds for every user, as on Windows.
        if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR) && (write || (flags & O_TRUNC))) {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
    }

    bool attributesOnly = !read && !write && dwCreationDisposition == OPEN_EXISTING;
    if (attributesOnly)
        flags = O_CLOEXEC | O_PATH;
    else if (read && write)
        flags |= O_RDWR;
    else if (write)
        flags |= O_WRONLY;
    else
        flags |= (flags & O_TRUNC) ? O_RDWR : O_RDONLY;   // truncating needs a writable descriptor
    if (appendOnly)
        flags |= O_APPEND;
    if (dwFlagsAndAttributes & FILE_FLAG_WRITE_THROUGH)
        flags |= O_DSYNC;
    mode_t mode = (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;

    int fd = open(path.c_str(), flags, mode);
    if (fd < 0) {
        if (errno == EEXIST)
            SetLastError(ERROR_FILE_EXISTS);
        else
            setPathError(path);
        return INVALID_HANDLE_VALUE;
    }
    auto file = std::make_shared<FileObject>(fd, path, attributesOnly, read, write);
    HANDLE handle = HandleTable::instance().insert(file);
    bool reportsExisting = dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS;
    SetLastError(existed && reportsExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

KXAPI BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                    LPOVERLAPPED lpOverlapped)
{
    auto file = findFile(hFile);
    if (!file)
        return FALSE;
    if (lpNumberOfBytesRead)
        *lpNumberOfBytesRead = 0;
    if (lpOverlapped || (!lpBuffer && nNumberOfBytesToRead > 0))
        return failWith(ERROR_INVALID_PARAMETER);
    if (file->attributesOnly || !file->canRead)
        return failWith(ERROR_ACCESS_DENIED);
    char* buffer = static_cast<char*>(lpBuffer);
    DWORD done = 0;
    while (done < nNumberOfBytesToRead) {
        ssize_t n = read(file->fd, buffer + done, nNumberOfBytesToRead - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (lpNumberOfBytesRead)
                *lpNumberOfBytesRead = done;
            return failWith(ioError(errno));
        }
        if (n == 0)
            break;
        done += static_cast<DWORD>(n);
    }
    if (lpNumberOfBytesRead)
        *lpNumberOfBytesRead = done;
    return TRUE;
}

KXAPI BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
                     LPOVERLAPPED lpOverlapped)
{
    auto file = findFile(hFile);
    if (!file)
        return FALSE;
    if (lpNumberOfBytesWritten)
        *lpNumberOfBytesWritten = 0;
    if (lpOverlapped || (!lpBuffer && nNumberOfBytesToWrite > 0))
        return failWith(ERROR_INVALID_PARAMETER);
    if (file->attributesOnly || !file->canWrite)
        return failWith(ERROR_ACCESS_DENIED);
    const char* buffer = static_cast<const char*>(lpBuffer);
    DWORD done = 0;
    while (done < nNumberOfBytesToWrite) {
        ssize_t n = write(file->fd, buffer + done, nNumberOfBytesToWrite - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (lpNumberOfBytesWritten)
                *lpNumberOfBytesWritten = done;
            return failWith(ioError(errno));
        }
        done += static_cast<DWORD>(n);
    }
    if (lpNumberOfBytesWritten)
        *lpNumberOfBytesWritten = done;
    return TRUE;
}

KXAPI BOOL FlushFileBuffers(HANDLE hFile)
{
    auto file = findFile(hFile);
    if (!file)
        return FALSE;
    if (file->attributesOnly || !file->canWrite)
        return failWith(ERROR_ACCESS_DENIED);
    if (fsync(file->fd) != 0)
        return failWith(ioError(errno));
    return TRUE;
}

KXAPI BOOL SetEndOfFile(HANDLE hFile)
{
    auto file = findFile(hFile);
    if (!file)
        return FALSE;
    if (file->attributesOnly || !file->canWrite)
        return failWith(ERROR_ACCESS_DENIED);
    off_t position = lseek(file->fd, 0, SEEK_CUR);
    if (position < 0 || ftruncate(file->fd, position) != 0)
        return failWith(ioError(errno));
    return TRUE;
}

KXAPI BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer,
                            DWORD dwMoveMethod)
{
    auto file = findFile(hFile);
    if (!file)
        return FALSE;
    int whence = whenceOf(dwMoveMethod);
    if (whence < 0 || file->attributesOnly)
        return failWith(whence < 0 ? ERROR_INVALID_PARAMETER : ERROR_ACCESS_DENIED);
    off_t position = lseek(file->fd, static_cast<off_t>(liDistanceToMove.QuadPart), whence);
    if (position < 0)
        return failWith(errno == EINVAL ? ERROR_NEGATIVE_SEEK : ioError(errno));
    if (lpNewFilePointer)
        lpNewFilePointer->QuadPart = position;
    return TRUE;
}

KXAPI DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod)
{
    LARGE_INTEGER distance, position;
    if (lpDistanceToMoveHigh)
        distance.QuadPart = static_cast<LONGLONG>((uint64_t(uint32_t(*lpDistanceToMoveHigh)) << 32) | uint32_t(lDistanceToMove));
    else
        distance.QuadPart = lDistanceToMove;
    if (!SetFilePointerEx(hFile, distance, &position, dwMoveMethod))
        return INVALID_SET_FILE_POINTER;
    if (lpDistanceToMoveHigh)
        *lpDistanceToMoveHigh = position.u.HighPart;
    SetLastError(ERROR_SUCCESS);
    return position.u.LowPart;
}

KXAPI BOOL GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize)
{
    auto file = findFile(hFile);
    if (!file)
        return FALSE;
    struct stat st;
    if (!lpFileSize)
        return failWith(ERROR_INVALID_PARAMETER);
    if (fstat(file->fd, &st) != 0)
        return failWith(ioError(errno));
    lpFileSize->QuadPart = S_ISDIR(st.st_mode) ? 0 : st.st_size;
    return TRUE;
}

KXAPI DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh)
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(hFile, &size))
        return INVALID_FILE_SIZE;
    if (lpFileSizeHigh)
        *lpFileSizeHigh = static_cast<DWORD>(size.u.HighPart);
    SetLastError(ERROR_SUCCESS);
    return size.u.LowPart;
}

KXAPI DWORD GetFileType(HANDLE hFile)
{
    auto file = findFile(hFile);
    struct stat st;
    if (!file || fstat(file->fd, &st) != 0)
        return FILE_TYPE_UNKNOWN;
    SetLastError(ERROR_SUCCESS);
    if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))
        return FILE_TYPE_DISK;
    if (S_ISCHR(st.st_mode))
        return FILE_TYPE_CHAR;
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))
        return FILE_TYPE_PIPE;
    return FILE_TYPE_UNKNOWN;
}

KXAPI BOOL GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime, LPFILETIME lpLastWriteTime)
{
    auto file = findFile(hFile);
    if (!file)
        return FALSE;
    FileStat properties;
    int error = properties.readOpen(file->fd, file->path);
    if (error)
        return failWith(ioError(error));
    if (lpCreationTime)
        *lpCreationTime = properties.creationTime;
    if (lpLastAccessTime)
        *lpLastAccessTime = properties.lastAccessTime;
    if (lpLastWriteTime)
        *lpLastWriteTime = properties.lastWriteTime;
    return TRUE;
}

KXAPI BOOL SetFileTime(HANDLE hFile, const FILETIME*, const FILETIME* lpLastAccessTime, const FILETIME* lpLastWriteTime)
{
    auto file = findFile(hFile);
    if (!file)
        return FALSE;
    auto toTime = [](const FILETIME* ft) {
        timespec ts{0, UTIME_OMIT};
        // Null or zero leaves the time as it is.
        if (ft && fileTimeTicks(*ft) != 0)
            ts = timespecFromFileTime(*ft);
        return ts;
    };
    timespec times[2] = {toTime(lpLastAccessTime), toTime(lpLastWriteTime)};
    // Through /proc so that descriptors opened for attributes only work as well.
    std::string self = "/proc/self/fd/" + std::to_string(file->fd);
    if (utimensat(AT_FDCWD, self.c_str(), times, 0) != 0)
        return failWith(ioError(errno));
    return TRUE;
}
