#include "WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "TextConversion.h"

namespace korvex {

namespace {

// Closes the descriptor when the scope ends.
class Descriptor {
public:
    explicit Descriptor(int fd) : _fd(fd) {}
    ~Descriptor()
    {
        if (_fd >= 0)
            ::close(_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return _fd; }
    // Closes now; false when the close reported an error (a write that failed late).
    bool close()
    {
        const int fd = _fd;
        _fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int _fd;
};

bool writeAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// A name beside the target that no other writer of this process or another picks.
std::string temporaryName(const std::string& target)
{
    static std::atomic<unsigned> counter{0};
    return target + "." + std::to_string(::getpid()) + "." + std::to_string(counter.fetch_add(1)) + ".part";
}

}  // namespace

bool replaceFile(const std::wstring& path, const void* data, size_t size)
{
    if (path.empty() || (data == nullptr && size > 0))
        return false;
    const std::string target = toNarrow(path);
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    if (replacing && !S_ISREG(old.st_mode))
        return false;
    const std::string temporary = temporaryName(target);
    // A new file gets the mode the user's file creation mask gives, as a plain create
    // would; a replaced one keeps its own.
    Descriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.get() < 0)
        return false;
    if (replacing)
        ::fchmod(file.get(), old.st_mode & 07777);
    const bool written = writeAll(file.get(), static_cast<const uint8_t*>(data), size) && ::fsync(file.get()) == 0;
    if (!file.close() || !written || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool readRegularFile(const std::wstring& path, size_t maxSize, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    if (path.empty() || maxSize == 0)
        return false;
    Descriptor file(::open(toNarrow(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0 ||
        static_cast<uint64_t>(status.st_size) > maxSize)
        return false;
    // Read to the end of the file, which may have changed since it was examined, and no
    // further than one byte beyond the bound, which shows a file too large.
    const size_t limit = maxSize + 1;
    bytes.resize(static_cast<size_t>(status.st_size) + 1);
    size_t total = 0;
    for (;;) {
        if (total == bytes.size()) {
            if (bytes.size() == limit)
                break;
            bytes.resize(bytes.size() > limit / 2 ? limit : bytes.size() * 2);
        }
        const ssize_t got = ::read(file.get(), bytes.data() + total, bytes.size() - total);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            bytes.clear();
            return false;
        }
        if (got == 0)
            break;
        total += static_cast<size_t>(got);
    }
    if (total == 0 || total > maxSize) {
        bytes.clear();
        return false;
    }
    bytes.resize(total);
    return true;
}

}  // namespace korvex
