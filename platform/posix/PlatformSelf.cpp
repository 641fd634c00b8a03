#include "PlatformSelf.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

namespace korvex::platform {

const std::string& PlatformSelf::programPath()
{
    static const std::string path = [] {
        char buffer[PATH_MAX];
        ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
    }();
    return path;
}

std::string PlatformSelf::programFolder()
{
    return folderOf(programPath());
}

const std::string& PlatformSelf::libraryPath()
{
    static const std::string path = [] {
        Dl_info info{};
        if (!dladdr(reinterpret_cast<void*>(&PlatformSelf::folderOf), &info) || !info.dli_fname)
            return std::string();
        char resolved[PATH_MAX];
        if (realpath(info.dli_fname, resolved))
            return std::string(resolved);
        return std::string(info.dli_fname);
    }();
    return path;
}

std::string PlatformSelf::libraryFolder()
{
    return folderOf(libraryPath());
}

std::string PlatformSelf::folderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

} // namespace korvex::platform
