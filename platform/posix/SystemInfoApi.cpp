// System information in Win32 terms: processor, version, user and computer names.
#include "ErrnoMapping.h"
#include "HandleTable.h"
#include "PlatformText.h"

#include <win32/Intrin.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sched.h>
#include <unistd.h>

using namespace korvex::platform;

namespace {

std::atomic<UINT> g_errorMode{0};

bool isProcessHandle(HANDLE handle)
{
    if (handle == GetCurrentProcess())
        return true;
    auto object = HandleTable::instance().find(handle);
    return object && object->kind() == ObjectKind::Process;
}

template <class Record>
bool fillVersion(Record* record)
{
    if (!record)
        return false;
    if (record->dwOSVersionInfoSize != sizeof(Record))
        return false;
    record->dwMajorVersion = 6;
    record->dwMinorVersion = 2;
    record->dwBuildNumber = 9200;
    record->dwPlatformId = VER_PLATFORM_WIN32_NT;
    memset(record->szCSDVersion, 0, sizeof record->szCSDVersion);
    return true;
}

template <class Plain, class Extended>
BOOL getVersion(Plain* record)
{
    if (!record) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (record->dwOSVersionInfoSize == sizeof(Extended)) {
        auto* extended = reinterpret_cast<Extended*>(record);
        fillVersion(extended);
        extended->wServicePackMajor = 0;
        extended->wServicePackMinor = 0;
        extended->wSuiteMask = 0;
        extended->wProductType = VER_NT_WORKSTATION;
        extended->wReserved = 0;
        return TRUE;
    }
    if (!fillVersion(record)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    return TRUE;
}

BOOL returnName(const std::string& name, LPWSTR buffer, LPDWORD size)
{
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::wstring wide = fromUtf8(name);
    if (!buffer || *size < wide.size() + 1) {
        *size = static_cast<DWORD>(wide.size() + 1);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    copyToBuffer(wide, buffer, *size);
    *size = static_cast<DWORD>(wide.size() + 1);
    return TRUE;
}

} // namespace

KXAPI void GetSystemInfo(LPSYSTEM_INFO lpSystemInfo)
{
    if (!lpSystemInfo)
        return;
    memset(lpSystemInfo, 0, sizeof *lpSystemInfo);
    lpSystemInfo->u.s.wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
    long page = sysconf(_SC_PAGESIZE);
    lpSystemInfo->dwPageSize = static_cast<DWORD>(page);
    lpSystemInfo->dwAllocationGranularity = static_cast<DWORD>(page);
    lpSystemInfo->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(static_cast<uintptr_t>(0x10000));
    lpSystemInfo->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(static_cast<uintptr_t>(0x7FFFFFFEFFFFull));
    long processors = sysconf(_SC_NPROCESSORS_ONLN);
    lpSystemInfo->dwNumberOfProcessors = static_cast<DWORD>(processors > 0 ? processors : 1);
    DWORD_PTR mask = 0;
    for (long i = 0; i < processors && i < 64; ++i)
        mask |= DWORD_PTR(1) << i;
    lpSystemInfo->dwActiveProcessorMask = mask;
    lpSystemInfo->dwProcessorType = PROCESSOR_AMD_X8664;
    int regs[4];
    __cpuid(regs, 1);
    unsigned eax = static_cast<unsigned>(regs[0]);
    unsigned family = (eax >> 8) & 0xF, model = (eax >> 4) & 0xF, stepping = eax & 0xF;
    if (family == 0xF)
        family += (eax >> 20) & 0xFF;
    if (family == 0x6 || family >= 0xF)
        model += ((eax >> 16) & 0xF) << 4;
    lpSystemInfo->wProcessorLevel = static_cast<WORD>(family);
    lpSystemInfo->wProcessorRevision = static_cast<WORD>((model << 8) | stepping);
}

KXAPI void GetNativeSystemInfo(LPSYSTEM_INFO lpSystemInfo)
{
    GetSystemInfo(lpSystemInfo);
}

KXAPI BOOL GetProcessAffinityMask(HANDLE hProcess, PDWORD_PTR lpProcessAffinityMask, PDWORD_PTR lpSystemAffinityMask)
{
    if (!lpProcessAffinityMask || !lpSystemAffinityMask) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (hProcess != GetCurrentProcess()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    cpu_set_t set;
    CPU_ZERO(&set);
    DWORD_PTR processMask = 0;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int i = 0; i < 64; ++i)
            if (CPU_ISSET(i, &set))
                processMask |= DWORD_PTR(1) << i;
    long processors = sysconf(_SC_NPROCESSORS_CONF);
    DWORD_PTR systemMask = 0;
    for (long i = 0; i < processors && i < 64; ++i)
        systemMask |= DWORD_PTR(1) << i;
    *lpProcessAffinityMask = processMask;
    *lpSystemAffinityMask = systemMask | processMask;
    return TRUE;
}

KXAPI BOOL GetVersionExA(LPOSVERSIONINFOA lpVersionInformation)
{
    return getVersion<OSVERSIONINFOA, OSVERSIONINFOEXA>(lpVersionInformation);
}

KXAPI BOOL GetVersionExW(LPOSVERSIONINFOW lpVersionInformation)
{
    return getVersion<OSVERSIONINFOW, OSVERSIONINFOEXW>(lpVersionInformation);
}

KXAPI BOOL IsWow64Process(HANDLE hProcess, PBOOL Wow64Process)
{
    if (!Wow64Process) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!isProcessHandle(hProcess)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *Wow64Process = FALSE;
    return TRUE;
}

KXAPI BOOL GetUserNameW(LPWSTR lpBuffer, LPDWORD pcbBuffer)
{
    std::string name;
    passwd entry, *result = nullptr;
    char text[4096];
    if (getpwuid_r(geteuid(), &entry, text, sizeof text, &result) == 0 && result && result->pw_name)
        name = result->pw_name;
    else if (const char* user = getenv("USER"))
        name = user;
    if (name.empty()) {
        SetLastError(ERROR_GEN_FAILURE);
        return FALSE;
    }
    return returnName(name, lpBuffer, pcbBuffer);
}

KXAPI BOOL GetComputerNameW(LPWSTR lpBuffer, LPDWORD nSize)
{
    char host[HOST_NAME_MAX + 1] = {};
    if (gethostname(host, sizeof host - 1) != 0) {
        setErrnoError();
        return FALSE;
    }
    // As on Windows, the size counts the name without its null on success.
    BOOL ok = returnName(host, lpBuffer, nSize);
    if (ok)
        --*nSize;
    return ok;
}

KXAPI UINT SetErrorMode(UINT uMode)
{
    return g_errorMode.exchange(uMode);
}

KXAPI UINT GetErrorMode()
{
    return g_errorMode.load();
}
