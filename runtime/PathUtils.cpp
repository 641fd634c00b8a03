#include "PathUtils.h"

#include <fstream>

#include <windows.h>

#include "TextConversion.h"

namespace korvex {

namespace {

// The last separator: the last "\" if there is one, else the last "/".
size_t lastSeparator(const std::wstring& path)
{
    size_t backslash = path.rfind(L'\\');
    return backslash != std::wstring::npos ? backslash : path.rfind(L'/');
}

constexpr size_t kSlashLimit = 2047;

}  // namespace

bool pathExists(const std::wstring& path, bool wantFile)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return wantFile ? !folder : folder;
}

int32_t getFileSize(const std::wstring& path)
{
    std::ifstream in(toNarrow(path), std::ios::binary);
    if (!in.is_open())
        return 0;
    const std::streampos start = in.tellg();
    in.seekg(0, std::ios::end);
    const std::streampos end = in.tellg();
    if (start < 0 || end < 0)
        return 0;
    return static_cast<int32_t>(end - start);
}

std::wstring getFileName(const std::wstring& path)
{
    const size_t separator = lastSeparator(path);
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

std::wstring getFolder(const std::wstring& path)
{
    if (path.empty())
        return std::wstring();
    const size_t separator = lastSeparator(path);
    return separator == std::wstring::npos ? L"." : path.substr(0, separator);
}

std::wstring getExtension(const std::wstring& path)
{
    const size_t dot = path.rfind(L'.');
    return dot == std::wstring::npos ? std::wstring() : path.substr(dot + 1);
}

std::wstring stripExtension(const std::wstring& path)
{
    const size_t dot = path.rfind(L'.');
    return dot == std::wstring::npos ? path : path.substr(0, dot);
}

std::wstring toForwardSlashes(const std::wstring& path)
{
    std::wstring out = path.substr(0, kSlashLimit);
    for (wchar_t& c : out)
        if (c == L'\\')
            c = L'/';
    return out;
}

std::string toForwardSlashes(const std::string& path)
{
    std::string out = path.substr(0, kSlashLimit);
    for (char& c : out)
        if (c == '\\')
            c = '/';
    return out;
}

std::string toForwardSlashes(const char* path)
{
    return path == nullptr ? std::string() : toForwardSlashes(std::string(path));
}

std::wstring getAppDataFolder(const std::wstring& firm, const std::wstring& product)
{
    WCHAR root[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, root)))
        return std::wstring();
    std::wstring folder = root;
    // The whole path must fit the MAX_PATH buffer it is built in.
    if (folder.size() + 1 + firm.size() + 1 + product.size() >= MAX_PATH)
        return std::wstring();
    folder += L"/" + firm;
    if (GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES)
        CreateDirectoryW(folder.c_str(), nullptr);
    folder += L"/" + product;
    if (GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES)
        CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

std::wstring getAppDataFolder(const std::string& firm, const std::string& product)
{
    return getAppDataFolder(toWide(firm), toWide(product));
}

std::wstring getAppDataFolder(const char* firm, const char* product)
{
    return getAppDataFolder(std::string(firm ? firm : ""), std::string(product ? product : ""));
}

std::wstring getModuleFileName(HMODULE module)
{
    constexpr DWORD kUnits = 2048;
    WCHAR name[kUnits] = {};
    const DWORD length = GetModuleFileNameW(module, name, kUnits);
    if (length == 0)
        return std::wstring();
    return std::wstring(name, length < kUnits ? length : kUnits - 1);
}

int copyFile(const std::wstring& source, const std::wstring& target, bool overwrite)
{
    if (CopyFileW(source.c_str(), target.c_str(), overwrite ? FALSE : TRUE))
        return 0;
    const DWORD error = GetLastError();
    return (error == ERROR_ACCESS_DENIED || error == ERROR_FILE_EXISTS) ? 1 : 2;
}

}  // namespace korvex
