// Preset files: the instrument's state chunk as a file of its own, nothing else.
//
// Reading takes only a regular file of 1 byte up to kMaxChunkFileSize; a named pipe or a
// device is refused without waiting on it. Writing never destroys the file it replaces:
// the chunk goes into a new file beside it, which replaces the old one only once every
// byte is on disk, so a failed or short write leaves the old preset as it was.
//
// No log lines, no state; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korvex::samplerapp {

// Far above any state chunk, far below what a mistaken file would cost to read.
inline constexpr uint64_t kMaxChunkFileSize = 64ull << 20;

struct ChunkFileContents {
    // A regular file was opened.
    bool opened = false;
    // Its size when opened.
    uint64_t size = 0;
    // What was read: the whole file, or fewer bytes when the read ended early; nothing
    // for an empty or oversized file.
    std::vector<uint8_t> bytes;

    bool whole() const { return opened && !bytes.empty() && bytes.size() == size; }
};

ChunkFileContents readChunkFile(const std::wstring& path);

enum class ChunkFileWrite {
    Done,
    // The new file could not be made beside the old one (folder missing or unwritable),
    // or the path names something that is not a regular file.
    CannotCreate,
    // Writing, flushing or the replacement failed, or there was nothing to write.
    CannotWrite,
};

ChunkFileWrite writeChunkFile(const std::wstring& path, const void* data, size_t size);

}  // namespace korvex::samplerapp
