// Where the platform library and the program lie: the program's folder (of
// /proc/self/exe) and the folder of the platform library itself (found with dladdr of
// one of its own functions, so that a host that loads it from elsewhere finds it too).
#pragma once

#include <string>

namespace korvex::platform {

class PlatformSelf {
public:
    static const std::string& programPath();      // /proc/self/exe resolved
    static std::string programFolder();
    static const std::string& libraryPath();      // the platform library's file
    static std::string libraryFolder();
    // Folder part of a path without the trailing "/" ("/" for a file in the root).
    static std::string folderOf(const std::string& path);
};

} // namespace korvex::platform
