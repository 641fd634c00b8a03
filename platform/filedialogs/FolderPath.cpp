#include "filedialogs/FolderPath.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "posix/PlatformText.h"

namespace korvex::filedialogs {

using platform::fromUtf8;
using platform::toUtf8;

std::wstring normalisePath(const std::wstring& path)
{
    std::wstring p = path;
    for (wchar_t& c : p) {
        if (c == L'\\') {
            c = L'/';
        }
    }
    if (p.empty() || p[0] != L'/') {
        std::wstring base = currentFolder();
        p = p.empty() ? base : base + L"/" + p;
    }
    std::vector<std::wstring> names;
    size_t i = 0;
    while (i < p.size()) {
        const size_t j = p.find(L'/', i);
        const size_t end = j == std::wstring::npos ? p.size() : j;
        std::wstring name = p.substr(i, end - i);
        if (name == L"..") {
            if (!names.empty()) {
                names.pop_back();
            }
        } else if (!name.empty() && name != L".") {
            names.push_back(std::move(name));
        }
        i = end + 1;
    }
    std::wstring out;
    for (const std::wstring& name : names) {
        out += L"/";
        out += name;
    }
    return out.empty() ? L"/" : out;
}

std::wstring joinPath(const std::wstring& folder, const std::wstring& name)
{
    if (!name.empty() && (name[0] == L'/' || name[0] == L'\\')) {
        return normalisePath(name);
    }
    return normalisePath(folder + L"/" + name);
}

std::wstring parentFolder(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L'/');
    if (slash == std::wstring::npos || slash == 0) {
        return L"/";
    }
    return path.substr(0, slash);
}

std::wstring lastName(const std::wstring& path)
{
    if (path == L"/") {
        return path;
    }
    const size_t slash = path.find_last_of(L'/');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::vector<std::wstring> ancestorsOf(const std::wstring& path)
{
    std::vector<std::wstring> out{L"/"};
    for (size_t i = 1; i < path.size(); ++i) {
        if (path[i] == L'/') {
            out.push_back(path.substr(0, i));
        }
    }
    if (path != L"/") {
        out.push_back(path);
    }
    return out;
}

bool isWithin(const std::wstring& path, const std::wstring& top)
{
    if (top == L"/" || path == top) {
        return true;
    }
    return path.size() > top.size() && path.compare(0, top.size(), top) == 0 && path[top.size()] == L'/';
}

std::wstring currentFolder()
{
    std::string buffer(4096, '\0');
    if (getcwd(buffer.data(), buffer.size()) == nullptr) {
        return L"/";
    }
    buffer.resize(buffer.find('\0'));
    return fromUtf8(buffer);
}

bool isFolder(const std::wstring& path)
{
    struct stat st {};
    return stat(toUtf8(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isFile(const std::wstring& path)
{
    struct stat st {};
    return stat(toUtf8(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool exists(const std::wstring& path)
{
    struct stat st {};
    return stat(toUtf8(path).c_str(), &st) == 0;
}

bool canList(const std::wstring& folder)
{
    DIR* d = opendir(toUtf8(folder).c_str());
    if (d == nullptr) {
        return false;
    }
    closedir(d);
    return true;
}

std::wstring extensionOf(const std::wstring& name)
{
    const size_t dot = name.find_last_of(L'.');
    if (dot == std::wstring::npos || dot == 0) {
        return {};
    }
    return name.substr(dot + 1);
}

}  // namespace korvex::filedialogs
