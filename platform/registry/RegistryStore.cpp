#include "RegistryStore.h"

#include "RegistryFile.h"
#include "posix/FileTimeConversion.h"
#include "posix/PlatformSelf.h"
#include "posix/UserFolders.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvex::platform {

namespace {

#ifndef ERROR_CANTREAD
#define ERROR_CANTREAD 1012L
#endif
#ifndef ERROR_CANTWRITE
#define ERROR_CANTWRITE 1013L
#endif

LONG fileError(int error)
{
    if (error == EACCES || error == EPERM || error == EROFS)
        return ERROR_ACCESS_DENIED;
    if (error == ENOSPC || error == EDQUOT)
        return ERROR_DISK_FULL;
    return ERROR_CANTWRITE;
}

bool makeFolders(const std::string& folder, mode_t mode)
{
    struct stat st;
    if (stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    std::string parent = PlatformSelf::folderOf(folder);
    if (parent != folder && parent != "." && !makeFolders(parent, mode))
        return false;
    return mkdir(folder.c_str(), mode) == 0 || errno == EEXIST;
}

bool writeAll(int fd, const std::string& text)
{
    for (size_t done = 0; done < text.size();) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Holds the scope's lock file for the length of a change.
class LockFile {
public:
    explicit LockFile(const std::string& path, mode_t mode)
    {
        _fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, mode);
        if (_fd < 0) {
            _error = errno;
            return;
        }
        while (flock(_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                _error = errno;
                close(_fd);
                _fd = -1;
                return;
            }
        }
    }
    ~LockFile()
    {
        if (_fd >= 0)
            close(_fd);   // releases the lock
    }
    bool held() const { return _fd >= 0; }
    int error() const { return _error; }

private:
    int _fd = -1;
    int _error = 0;
};

} // namespace

RegistryStore& RegistryStore::forScope(RegistryScope scope)
{
    static RegistryStore* user = new RegistryStore(RegistryScope::CurrentUser);
    static RegistryStore* machine = new RegistryStore(RegistryScope::LocalMachine);
    return scope == RegistryScope::LocalMachine ? *machine : *user;
}

std::string RegistryStore::filePath(RegistryScope scope)
{
    const char* moved = getenv("KX_REGISTRY_DIR");
    const char* fileName = scope == RegistryScope::LocalMachine ? "registry-machine.txt" : "registry-user.txt";
    if (moved && *moved)
        return std::string(moved) + "/" + fileName;
    if (scope == RegistryScope::LocalMachine)
        return PlatformSelf::folderOf(PlatformSelf::libraryFolder()) + "/etc/" + fileName;
    std::string folder = xdgFolder("XDG_CONFIG_HOME", ".config");
    if (folder.empty())
        folder = "/tmp/.config";
    return folder + "/Korvex/" + fileName;
}

LONG RegistryStore::refresh(const std::string& path, bool force)
{
    if (path != _path) {
        _path = path;
        _loaded = false;
    }
    struct stat st;
    Identity now;
    if (stat(path.c_str(), &st) == 0) {
        now.present = true;
        now.device = st.st_dev;
        now.inode = st.st_ino;
        now.size = st.st_size;
        now.modifiedSeconds = st.st_mtim.tv_sec;
        now.modifiedNanoseconds = st.st_mtim.tv_nsec;
    }
    if (_loaded && !force && now == _identity)
        return ERROR_SUCCESS;
    if (!now.present) {
        _tree.clear();
        _identity = now;
        _loaded = true;
        return ERROR_SUCCESS;
    }
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? refresh(path, true) : (errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_CANTREAD);
    // The identity of what is read, should the file be replaced between stat and open.
    if (fstat(fd, &st) == 0) {
        now.device = st.st_dev;
        now.inode = st.st_ino;
        now.size = st.st_size;
        now.modifiedSeconds = st.st_mtim.tv_sec;
        now.modifiedNanoseconds = st.st_mtim.tv_nsec;
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            close(fd);
            return ERROR_CANTREAD;
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    _tree.clear();
    // Lines that cannot be understood (a hand edit gone wrong) are skipped; the rest
    // stays usable.
    RegistryFile::read(text, _tree.root());
    _identity = now;
    _loaded = true;
    return ERROR_SUCCESS;
}

LONG RegistryStore::writeFile(const std::string& path)
{
    const bool machine = _scope == RegistryScope::LocalMachine;
    std::string text = RegistryFile::write(_tree.root(), machine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER");
    // Only one writer holds the lock file, so one temporary name serves every process;
    // a temporary left by a writer that died is simply overwritten.
    std::string temporary = path + ".tmp";
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, machine ? 0644 : 0600);
    if (fd < 0)
        return fileError(errno);
    if (!writeAll(fd, text) || fsync(fd) != 0) {
        int error = errno;
        close(fd);
        unlink(temporary.c_str());
        return fileError(error);
    }
    struct stat st;
    fstat(fd, &st);
    close(fd);
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        int error = errno;
        unlink(temporary.c_str());
        return fileError(error);
    }
    // Make the rename itself durable.
    int folder = open(PlatformSelf::folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    _identity.present = true;
    _identity.device = st.st_dev;
    _identity.inode = st.st_ino;
    _identity.size = st.st_size;
    _identity.modifiedSeconds = st.st_mtim.tv_sec;
    _identity.modifiedNanoseconds = st.st_mtim.tv_nsec;
    return ERROR_SUCCESS;
}

LONG RegistryStore::read(const std::function<LONG(const RegistryTree&)>& reader)
{
    std::lock_guard<std::mutex> lock(_mutex);
    LONG status = refresh(filePath(_scope), false);
    if (status != ERROR_SUCCESS)
        return status;
    return reader(_tree);
}

LONG RegistryStore::modify(const std::function<LONG(RegistryTree&, bool& changed)>& writer)
{
    std::lock_guard<std::mutex> lock(_mutex);
    std::string path = filePath(_scope);
    const bool machine = _scope == RegistryScope::LocalMachine;
    if (!makeFolders(PlatformSelf::folderOf(path), machine ? 0755 : 0700))
        return ERROR_ACCESS_DENIED;
    LockFile lockFile(path + ".lock", machine ? 0644 : 0600);
    if (!lockFile.held())
        return fileError(lockFile.error());
    LONG status = refresh(path, true);
    if (status != ERROR_SUCCESS)
        return status;
    bool changed = false;
    status = writer(_tree, changed);
    if (!changed)
        return status;
    LONG written = writeFile(path);
    if (written != ERROR_SUCCESS) {
        _loaded = false;   // the tree holds a change the file does not
        return written;
    }
    return status;
}

FILETIME RegistryStore::lastWriteTime()
{
    struct stat st;
    if (stat(filePath(_scope).c_str(), &st) != 0)
        return FILETIME{0, 0};
    return fileTimeFromTimespec(st.st_mtim);
}

} // namespace korvex::platform
