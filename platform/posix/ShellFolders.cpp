// Special folders: the application-data folder and the desktop, after the XDG base
// directory and user-directory conventions.
#include "PlatformText.h"
#include "UserFolders.h"

#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace korvex::platform;

namespace {

std::string desktopFolder()
{
    std::string home = homeFolder();
    std::ifstream in(xdgFolder("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_DESKTOP_DIR=";
        if (line.compare(0, key.size(), key) != 0)
            continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        if (!value.empty() && value[0] == '/')
            return value;
    }
    return home.empty() ? std::string() : home + "/Desktop";
}

bool isFolder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool makeFolders(const std::string& path)
{
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    return isFolder(path);
}

} // namespace

KXAPI HRESULT SHGetFolderPathW(HWND, int csidl, HANDLE, DWORD, LPWSTR pszPath)
{
    if (!pszPath)
        return E_INVALIDARG;
    pszPath[0] = 0;
    bool create = csidl & CSIDL_FLAG_CREATE;
    std::string folder;
    switch (csidl & ~CSIDL_FLAG_MASK) {
    case CSIDL_APPDATA:
        folder = xdgFolder("XDG_DATA_HOME", ".local/share");
        create = true;   // the profile folder it stands for always exists on Windows
        break;
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY:
        folder = desktopFolder();
        break;
    default:
        return E_INVALIDARG;
    }
    if (folder.empty())
        return E_FAIL;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    std::wstring wide = fromUtf8(folder);
    if (wide.size() + 1 > MAX_PATH)
        return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    if (!isFolder(folder)) {
        bool made = create && makeFolders(folder);
        if (!made && !(csidl & CSIDL_FLAG_DONT_VERIFY))
            return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    }
    copyToBuffer(wide, pszPath, MAX_PATH);
    return S_OK;
}
