/*
 * Reads a preset file into memory and writes one through a temporary file renamed over the target.
 * Callers tell a missing file, an oversized one and a cut-off read apart by opened, size and bytes
 * together. A write keeps a fixed order: make the temporary file, write, flush, close, rename.
 * Calls share only an atomic counter used for temporary names.
 */
#include "app/program/ChunkFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "runtime/TextConversion.h"

namespace korvex::samplerapp {

namespace {

bool writeAll(int fd, const uint8_t* bytes, size_t size)
{
    // One write may take only part: of 10 bytes it may take 6, and the next turn offers the other
    // 4.
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// A new file beside target, made exclusively; -1 when none can be made there.
int createBeside(const std::string& target, std::string& made)
{
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[32];
        // Process id 255 with counter 3 gives ".~ff3"; a name already taken moves on to the next
        // counter value, other errors end the search.
        std::snprintf(suffix, sizeof suffix, ".~%x%x", static_cast<unsigned>(getpid()), counter.fetch_add(1));
        made = target + suffix;
        const int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

}  // namespace

ChunkFileContents readChunkFile(const std::wstring& path)
{
    ChunkFileContents file;
    // Without O_NONBLOCK opening a named pipe would wait for a writer.
    const int fd = ::open(toNarrow(path).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return file;
    struct stat info {};
    // Asked of the descriptor, not the path, so type and size belong to the file actually opened.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return file;
    }
    file.opened = true;
    file.size = static_cast<uint64_t>(info.st_size);
    if (file.size > 0 && file.size <= kMaxChunkFileSize) {
        file.bytes.resize(static_cast<size_t>(file.size));
        size_t got = 0;
        while (got < file.bytes.size()) {
            const ssize_t n = ::read(fd, file.bytes.data() + got, file.bytes.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        // A file cut from 100 to 60 bytes during the read leaves 60 here, and whole() is then
        // false.
        file.bytes.resize(got);
    }
    ::close(fd);
    return file;
}

ChunkFileWrite writeChunkFile(const std::wstring& path, const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return ChunkFileWrite::CannotWrite;
    const std::string target = toNarrow(path);
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    if (replacing && !S_ISREG(old.st_mode))
        return ChunkFileWrite::CannotCreate;
    std::string made;
    const int fd = createBeside(target, made);
    if (fd < 0)
        return ChunkFileWrite::CannotCreate;
    // The preset keeps the permissions it had.
    if (replacing)
        ::fchmod(fd, old.st_mode & 07777);
    const bool written = writeAll(fd, static_cast<const uint8_t*>(data), size) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    // The rename is reached only after write, flush and close succeeded; otherwise the temporary
    // file is removed.
    if (!written || !closed || ::rename(made.c_str(), target.c_str()) != 0) {
        ::unlink(made.c_str());
        return ChunkFileWrite::CannotWrite;
    }
    return ChunkFileWrite::Done;
}

}  // namespace korvex::samplerapp
