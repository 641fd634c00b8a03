// Whole-file reads and writes for small documents (presets): a write never leaves half a
// file behind, and a read takes only what a document can be.
//
// No log lines, no state; failures are reported by the result. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korvex {

// Writes the bytes to a new file beside path, flushes it to the disk and renames it over
// path (a replaced file keeps its permissions). True only when every byte was written and
// the rename took place. On any failure (folder missing or not writable, path naming
// something other than a regular file, disk full, a short write) the file at path keeps
// its old content and the new file is removed.
bool replaceFile(const std::wstring& path, const void* data, size_t size);

// Reads a regular file of 1 to maxSize bytes whole. The bytes are what the read actually
// delivered. False, with bytes empty, for a path that is missing or is no regular file (a
// folder, a pipe, a device), for an empty file, a file larger than maxSize and a read
// error. The file is opened without waiting, so a named pipe never blocks the caller.
bool readRegularFile(const std::wstring& path, size_t maxSize, std::vector<uint8_t>& bytes);

}  // namespace korvex
