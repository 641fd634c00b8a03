#include "FileUtils.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>

#include <windows.h>

#include "HighResClock.h"
#include "PathUtils.h"
#include "StringUtils.h"

namespace korvex {

namespace {

std::wstring shellFolder(int csidl)
{
    WCHAR path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path)))
        return std::wstring();
    return path;
}

std::wstring collapseDoubledSeparators(const std::wstring& path)
{
    std::wstring out;
    out.reserve(path.size());
    for (wchar_t c : path) {
        const bool separator = (c == L'/' || c == L'\\');
        if (separator && !out.empty() && (out.back() == L'/' || out.back() == L'\\'))
            continue;
        out += c;
    }
    return out;
}

std::wstring joinPath(const std::wstring& folder, const std::wstring& name)
{
    return folder + L"/" + name;
}

// Breadth-first over folder and the folders below it (names beginning with "." are not
// entered; each folder once); visit is called with every folder reached.
template <typename Visit>
void walkFolders(const std::wstring& start, Visit visit)
{
    std::deque<std::wstring> pending{start};
    std::set<std::wstring> seen{start};
    while (!pending.empty()) {
        const std::wstring folder = pending.front();
        pending.pop_front();
        visit(folder);
        WIN32_FIND_DATAW entry;
        HANDLE find = FindFirstFileW(joinPath(folder, L"*").c_str(), &entry);
        if (find == INVALID_HANDLE_VALUE)
            continue;
        do {
            if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || entry.cFileName[0] == L'.')
                continue;
            const std::wstring below = joinPath(folder, entry.cFileName);
            if (seen.insert(below).second)
                pending.push_back(below);
        } while (FindNextFileW(find, &entry));
        FindClose(find);
    }
}

std::mutex gTempFolderLock;
bool gTempFolderKnown = false;
std::wstring gTempFolder;

}  // namespace

bool isFolder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

int64_t getModificationTime(const std::wstring& path)
{
    struct stat info;
    if (stat(toNarrow(path).c_str(), &info) != 0)
        return 0;
    return static_cast<int64_t>(info.st_mtime);
}

bool isRelativePath(const std::wstring& path)
{
    // Here a path that begins with "/" is absolute as well as one with a drive letter.
    if (!path.empty() && path[0] == L'/')
        return false;
    return path.size() < 2 || path[1] != L':';
}

bool isFolderWritable(const std::wstring& folder)
{
    if (folder.empty())
        return false;
    std::wostringstream name;
    name << folder << L"/ kvx" << readTSC() << L".tmp";
    const std::wstring probe = name.str();
    std::FILE* file = std::fopen(toNarrow(probe).c_str(), "wb");
    if (file == nullptr)
        return false;
    std::fclose(file);
    deleteFile(probe);
    return true;
}

void toSafeFileName(std::wstring& name)
{
    for (wchar_t& c : name)
        if (std::wcschr(L"\\/*?><|: ", c) != nullptr && c != L'\0')
            c = L'_';
}

std::wstring getAppDataRoot() { return shellFolder(CSIDL_APPDATA); }

std::wstring getDesktopFolder() { return shellFolder(CSIDL_DESKTOP); }

std::wstring getUserName()
{
    constexpr DWORD kUnits = 2048;
    WCHAR name[kUnits] = {};
    DWORD size = kUnits;
    if (!GetUserNameW(name, &size))
        return std::wstring();
    return name;
}

std::wstring getTempFolder()
{
    std::lock_guard<std::mutex> hold(gTempFolderLock);
    if (gTempFolderKnown)
        return gTempFolder;
    gTempFolderKnown = true;
    // Windows reads the variable "temp" without regard to case.
    for (const char* variable : {"temp", "TEMP"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0' && isFolder(toWide(value))) {
            gTempFolder = toWide(value);
            return gTempFolder;
        }
    }
    WCHAR path[MAX_PATH] = {};
    const DWORD length = GetTempPathW(MAX_PATH, path);
    if (length > 0 && length < MAX_PATH) {
        gTempFolder = getFolder(path);
        if (!isFolder(gTempFolder))
            gTempFolder.clear();
    }
    return gTempFolder;
}

std::wstring makeTempName(const std::wstring& suffix)
{
    std::wostringstream name;
    name << getTempFolder() << L"/kvx" << readTSC() << suffix;
    return name.str();
}

int createFolderPath(const std::wstring& folder)
{
    if (CreateDirectoryW(folder.c_str(), nullptr))
        return 0;
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS)
        return 0;
    if (error != ERROR_PATH_NOT_FOUND)
        return 2;
    const std::wstring parent = getFolder(folder);
    // A path without a parent of its own ends the climb.
    if (parent.empty() || parent == folder || createFolderPath(parent) != 0)
        return 2;
    if (CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS)
        return 0;
    return 2;
}

bool deleteFile(const std::wstring& path) { return DeleteFileW(path.c_str()) != FALSE; }

void* readWholeFile(const std::wstring& path, uint32_t& size, int32_t extra)
{
    size = 0;
    // A negative extra would make the block smaller than the bytes read into it.
    if (extra < 0)
        return nullptr;
    std::FILE* file = std::fopen(toNarrow(path).c_str(), "rb");
    if (file == nullptr)
        return nullptr;
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        length = std::ftell(file);
    if (length < 0 || length > long(UINT32_MAX) - extra || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return nullptr;
    }
    const size_t total = size_t(length) + size_t(extra);
    void* block = std::calloc(total > 0 ? total : 1, 1);
    if (block == nullptr) {
        std::fclose(file);
        return nullptr;
    }
    const size_t read = std::fread(block, 1, size_t(length), file);
    std::fclose(file);
    if (read < size_t(length)) {
        std::free(block);
        return nullptr;
    }
    size = static_cast<uint32_t>(length);
    return block;
}

bool detectFileEncoding(const std::wstring& path, TextEncoding& encoding, uint32_t& markLength)
{
    std::FILE* file = std::fopen(toNarrow(path).c_str(), "rb");
    if (file == nullptr)
        return false;
    unsigned char bytes[4] = {};
    const size_t read = std::fread(bytes, 1, 4, file);
    std::fclose(file);
    if (read < 4)
        return false;
    return detectByteOrderMark(bytes, encoding, markLength);
}

std::string fileTimesText(const std::wstring& path)
{
    std::string text = "Error";
    HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return text;
    FILETIME created, accessed, written;
    SYSTEMTIME createdUtc, writtenUtc, createdLocal, writtenLocal;
    if (GetFileTime(file, &created, &accessed, &written) && FileTimeToSystemTime(&created, &createdUtc) &&
        FileTimeToSystemTime(&written, &writtenUtc) &&
        SystemTimeToTzSpecificLocalTime(nullptr, &createdUtc, &createdLocal) &&
        SystemTimeToTzSpecificLocalTime(nullptr, &writtenUtc, &writtenLocal)) {
        auto fields = [](const SYSTEMTIME& t) {
            return twoDigits(t.wHour) + ":" + twoDigits(t.wMinute) + ":" + twoDigits(t.wSecond) + " " +
                   twoDigits(t.wDay) + "-" + twoDigits(t.wMonth) + "-" + std::to_string(t.wYear);
        };
        text = "Creation : " + fields(createdLocal) + " | Modification : " + fields(writtenLocal);
    }
    CloseHandle(file);
    return text;
}

bool readTextLines(const std::wstring& path, std::vector<std::wstring>& lines)
{
    std::ifstream in(toNarrow(path), std::ios::binary);
    if (!in.is_open())
        return false;
    std::string line;
    while (readTextLine(in, line))
        lines.push_back(toWide(line));
    return true;
}

bool readKeyValueFile(const std::wstring& path, std::map<std::string, std::string>& values, char separator)
{
    std::ifstream in(toNarrow(path), std::ios::binary);
    if (!in.is_open())
        return false;
    std::string line;
    while (readTextLine(in, line)) {
        const size_t at = line.find(separator);
        if (at == std::string::npos)
            continue;
        values[trimWhitespace(line.substr(0, at))] = trimWhitespace(line.substr(at + 1));
    }
    return true;
}

void collectFiles(const std::wstring& folder, const std::wstring& pattern, std::set<std::wstring>& files)
{
    walkFolders(folder, [&](const std::wstring& current) {
        WIN32_FIND_DATAW entry;
        HANDLE find = FindFirstFileW(joinPath(current, pattern).c_str(), &entry);
        if (find == INVALID_HANDLE_VALUE)
            return;
        do {
            if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
                files.insert(joinPath(current, entry.cFileName));
        } while (FindNextFileW(find, &entry));
        FindClose(find);
    });
}

void collectFolders(const std::wstring& folder, std::set<std::wstring>& folders)
{
    walkFolders(folder, [&](const std::wstring& current) { folders.insert(collapseDoubledSeparators(current)); });
}

int32_t folderSize(const std::wstring& folder)
{
    std::set<std::wstring> files;
    collectFiles(folder, L"*.*", files);
    int64_t total = 0;
    for (const std::wstring& file : files)
        total += getFileSize(file);
    return static_cast<int32_t>(total);
}

bool shellOpen(const std::wstring& path)
{
    SHELLEXECUTEINFOW info;
    std::memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_ASYNCOK;
    info.lpVerb = L"open";
    info.lpFile = path.c_str();
    info.lpParameters = nullptr;
    info.nShow = SW_SHOW;
    return ShellExecuteExW(&info) != FALSE;
}

bool runProgram(const std::wstring& programFile)
{
    if (GetFileAttributesW(programFile.c_str()) == INVALID_FILE_ATTRIBUTES)
        return false;
    STARTUPINFOW startup;
    std::memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    std::memset(&process, 0, sizeof process);
    if (!CreateProcessW(programFile.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

}  // namespace korvex
