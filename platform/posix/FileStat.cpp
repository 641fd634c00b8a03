#include "FileStat.h"

#include "FileTimeConversion.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace korvex::platform {

namespace {

timespec toTimespec(const statx_timestamp& t)
{
    timespec ts;
    ts.tv_sec = static_cast<time_t>(t.tv_sec);
    ts.tv_nsec = static_cast<long>(t.tv_nsec);
    return ts;
}

void fill(FileStat& out, const struct statx& st, const std::string& path, bool isLink)
{
    std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    out.isFolder = S_ISDIR(st.stx_mode);
    out.readOnly = !out.isFolder && !isLink && !(st.stx_mode & S_IWUSR);
    out.size = out.isFolder ? 0 : st.stx_size;
    DWORD attributes = 0;
    if (out.isFolder)
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (out.readOnly)
        attributes |= FILE_ATTRIBUTE_READONLY;
    if (name.size() > 1 && name[0] == '.' && name != "..")
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    if (isLink)
        attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    out.attributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
    out.lastAccessTime = fileTimeFromTimespec(toTimespec(st.stx_atime));
    out.lastWriteTime = fileTimeFromTimespec(toTimespec(st.stx_mtime));
    if (st.stx_mask & STATX_BTIME) {
        out.creationTime = fileTimeFromTimespec(toTimespec(st.stx_btime));
    } else {
        // No birth time on this file system: the earlier of status change and write.
        FILETIME changed = fileTimeFromTimespec(toTimespec(st.stx_ctime));
        out.creationTime = fileTimeTicks(changed) < fileTimeTicks(out.lastWriteTime) ? changed : out.lastWriteTime;
    }
}

constexpr unsigned kMask = STATX_BASIC_STATS | STATX_BTIME;

} // namespace

int FileStat::read(int folderFd, const std::string& path)
{
    struct statx st;
    if (statx(folderFd, path.c_str(), AT_STATX_SYNC_AS_STAT, kMask, &st) == 0) {
        fill(*this, st, path, false);
        return 0;
    }
    int error = errno;
    if (error == ENOENT && statx(folderFd, path.c_str(), AT_SYMLINK_NOFOLLOW, kMask, &st) == 0) {
        fill(*this, st, path, true);
        return 0;
    }
    return error;
}

int FileStat::readOpen(int fd, const std::string& name)
{
    struct statx st;
    if (statx(fd, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, kMask, &st) != 0)
        return errno;
    fill(*this, st, name, false);
    return 0;
}

} // namespace korvex::platform
