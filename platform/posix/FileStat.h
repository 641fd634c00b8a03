// File properties in Win32 terms: attributes, the three file times, the size.
#pragma once

#include <windows.h>

#include <string>

namespace korvex::platform {

struct FileStat {
    DWORD attributes = 0;
    FILETIME creationTime{};
    FILETIME lastAccessTime{};
    FILETIME lastWriteTime{};
    uint64_t size = 0;
    bool isFolder = false;
    bool readOnly = false;

    // Reads the properties of path (relative to folderFd, or AT_FDCWD), following
    // symbolic links (a broken link is described itself). Returns 0 or an errno value.
    int read(int folderFd, const std::string& path);
    // The same for an open descriptor.
    int readOpen(int fd, const std::string& name);
};

} // namespace korvex::platform
