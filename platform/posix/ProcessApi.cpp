// Win32 processes over posix_spawn, the process's command line, and its priority class.
#include "CommandLine.h"
#include "ErrnoMapping.h"
#include "HandleTable.h"
#include "PlatformSelf.h"
#include "PlatformText.h"
#include "ProcessObject.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

using namespace korvex::platform;

namespace {

std::atomic<DWORD> g_priorityClass{NORMAL_PRIORITY_CLASS};

bool isCurrentProcess(HANDLE handle)
{
    return handle == GetCurrentProcess();
}

std::string absolutePath(const std::string& path)
{
    if (path.empty() || path[0] == '/')
        return path;
    char folder[PATH_MAX];
    if (!getcwd(folder, sizeof folder))
        return path;
    return std::string(folder) + "/" + path;
}

std::vector<std::string> environmentBlock(LPVOID block, bool wide)
{
    std::vector<std::string> entries;
    if (wide) {
        for (const wchar_t* p = static_cast<const wchar_t*>(block); *p; p += wcslen(p) + 1)
            entries.push_back(toUtf8(p));
    } else {
        for (const char* p = static_cast<const char*>(block); *p; p += strlen(p) + 1)
            entries.emplace_back(p);
    }
    return entries;
}

} // namespace

KXAPI BOOL CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine, LPSECURITY_ATTRIBUTES,
                          LPSECURITY_ATTRIBUTES, BOOL, DWORD dwCreationFlags, LPVOID lpEnvironment,
                          LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW, LPPROCESS_INFORMATION lpProcessInformation)
{
    if (!lpProcessInformation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<std::wstring> wideArguments;
    if (lpCommandLine && *lpCommandLine)
        wideArguments = CommandLine::split(lpCommandLine, true);
    std::wstring program;
    if (lpApplicationName && *lpApplicationName) {
        program = lpApplicationName;
        if (wideArguments.empty())
            wideArguments.push_back(program);
    } else if (!wideArguments.empty()) {
        program = wideArguments.front();
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }

    std::string file = nativePath(program.c_str());
    if (file.find('/') != std::string::npos) {
        file = absolutePath(file);
        struct stat st;
        if (stat(file.c_str(), &st) != 0) {
            setPathError(file);
            return FALSE;
        }
        if (S_ISDIR(st.st_mode)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
    } else {
        // Windows looks in the program's own folder before the search path.
        std::string local = PlatformSelf::programFolder() + "/" + file;
        if (access(local.c_str(), X_OK) == 0)
            file = local;
    }

    std::string folder;
    if (lpCurrentDirectory && *lpCurrentDirectory) {
        folder = nativePath(lpCurrentDirectory);
        struct stat st;
        if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            SetLastError(ERROR_DIRECTORY);
            return FALSE;
        }
    }

    std::vector<std::string> arguments;
    for (const std::wstring& a : wideArguments)
        arguments.push_back(toUtf8(a));
    std::vector<std::string> environment;
    if (lpEnvironment)
        environment = environmentBlock(lpEnvironment, (dwCreationFlags & CREATE_UNICODE_ENVIRONMENT) != 0);

    DWORD error = ERROR_SUCCESS;
    auto process = ProcessObject::spawn(file, arguments, lpEnvironment ? &environment : nullptr, folder, error);
    if (!process) {
        SetLastError(error);
        return FALSE;
    }
    HandleTable& table = HandleTable::instance();
    lpProcessInformation->hProcess = table.insert(process);
    lpProcessInformation->hThread = table.insert(process);
    lpProcessInformation->dwProcessId = static_cast<DWORD>(process->pid());
    lpProcessInformation->dwThreadId = static_cast<DWORD>(process->pid());
    return TRUE;
}

KXAPI BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode)
{
    if (!lpExitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (isCurrentProcess(hProcess)) {
        *lpExitCode = STILL_ACTIVE;
        return TRUE;
    }
    auto process = HandleTable::instance().find<ProcessObject>(hProcess, ObjectKind::Process);
    if (!process) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(WaitHub::instance().mutex());
    *lpExitCode = process->hasEnded() ? process->exitCode() : STILL_ACTIVE;
    return TRUE;
}

KXAPI BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode)
{
    if (isCurrentProcess(hProcess))
        _exit(static_cast<int>(uExitCode));
    auto process = HandleTable::instance().find<ProcessObject>(hProcess, ObjectKind::Process);
    if (!process) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(WaitHub::instance().mutex());
    if (!process->terminate(uExitCode)) {
        SetLastError(ERROR_ACCESS_DENIED);   // as on Windows for a process that has ended
        return FALSE;
    }
    return TRUE;
}

KXAPI DWORD GetProcessId(HANDLE Process)
{
    if (isCurrentProcess(Process))
        return GetCurrentProcessId();
    auto process = HandleTable::instance().find<ProcessObject>(Process, ObjectKind::Process);
    if (!process) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return static_cast<DWORD>(process->pid());
}

KXAPI DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(getpid());
}

KXAPI void ExitProcess(UINT uExitCode)
{
    exit(static_cast<int>(uExitCode));
}

KXAPI DWORD GetPriorityClass(HANDLE hProcess)
{
    if (!isCurrentProcess(hProcess) && !HandleTable::instance().find<ProcessObject>(hProcess, ObjectKind::Process)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return g_priorityClass.load();
}

KXAPI BOOL SetPriorityClass(HANDLE hProcess, DWORD dwPriorityClass)
{
    if (!isCurrentProcess(hProcess)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    switch (dwPriorityClass) {
    case NORMAL_PRIORITY_CLASS:
    case IDLE_PRIORITY_CLASS:
    case HIGH_PRIORITY_CLASS:
    case REALTIME_PRIORITY_CLASS:
    case BELOW_NORMAL_PRIORITY_CLASS:
    case ABOVE_NORMAL_PRIORITY_CLASS:
        g_priorityClass.store(dwPriorityClass);
        return TRUE;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
}

KXAPI LPWSTR GetCommandLineW()
{
    static std::wstring* line = [] {
        std::ifstream in("/proc/self/cmdline", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::wstring> arguments;
        size_t start = 0;
        while (start < bytes.size()) {
            size_t end = bytes.find('\0', start);
            if (end == std::string::npos)
                end = bytes.size();
            arguments.push_back(fromUtf8(bytes.substr(start, end - start)));
            start = end + 1;
        }
        return new std::wstring(CommandLine::join(arguments));
    }();
    return line->data();
}

KXAPI LPWSTR* CommandLineToArgvW(LPCWSTR lpCmdLine, int* pNumArgs)
{
    if (!lpCmdLine || !pNumArgs) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<std::wstring> arguments;
    if (*lpCmdLine)
        arguments = CommandLine::split(lpCmdLine, true);
    else
        arguments.push_back(fromUtf8(PlatformSelf::programPath()));
    // One block: the pointer array (null-terminated), then the strings.
    size_t pointers = (arguments.size() + 1) * sizeof(LPWSTR);
    size_t characters = 0;
    for (const std::wstring& a : arguments)
        characters += a.size() + 1;
    auto* block = static_cast<unsigned char*>(LocalAlloc(LMEM_FIXED, pointers + characters * sizeof(wchar_t)));
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    LPWSTR* argv = reinterpret_cast<LPWSTR*>(block);
    wchar_t* text = reinterpret_cast<wchar_t*>(block + pointers);
    for (size_t i = 0; i < arguments.size(); ++i) {
        argv[i] = text;
        wmemcpy(text, arguments[i].c_str(), arguments[i].size() + 1);
        text += arguments[i].size() + 1;
    }
    argv[arguments.size()] = nullptr;
    *pNumArgs = static_cast<int>(arguments.size());
    return argv;
}
