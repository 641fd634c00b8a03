// Folders and files the file and path tests make below the test program's home.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "TextConversion.h"

namespace korvex::filetest {

// A new, empty folder <home>/<area>/<name>: a test never sees what an earlier run left.
inline std::filesystem::path testFolder(const char* area, const char* name)
{
    std::filesystem::path folder = std::filesystem::path(std::getenv("KX_TEST_HOME")) / area / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

inline std::wstring wide(const std::filesystem::path& p) { return toWide(p.string()); }

inline void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace korvex::filetest
