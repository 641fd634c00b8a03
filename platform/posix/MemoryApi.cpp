// Memory status, the process heap and working-set values in Win32 terms.
#include "HandleTable.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/resource.h>

using namespace korvex::platform;

namespace {

// The one heap of the process stands for the C library's heap.
const HANDLE kProcessHeap = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x7E0000));

std::atomic<SIZE_T> g_workingSetMinimum{204800};
std::atomic<SIZE_T> g_workingSetMaximum{1413120};

// Values of /proc/meminfo and /proc/self/status, in bytes (their "kB" units).
uint64_t procValue(const char* file, const char* key, bool& found)
{
    std::ifstream in(file);
    std::string line;
    size_t keyLength = strlen(key);
    while (std::getline(in, line)) {
        if (line.compare(0, keyLength, key) == 0 && line.size() > keyLength && line[keyLength] == ':') {
            found = true;
            return std::strtoull(line.c_str() + keyLength + 1, nullptr, 10) * 1024ull;
        }
    }
    return 0;
}

bool isCurrentProcess(HANDLE handle)
{
    return handle == GetCurrentProcess();
}

} // namespace

KXAPI HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes)
{
    void* block = (uFlags & LMEM_ZEROINIT) ? calloc(1, uBytes ? uBytes : 1) : malloc(uBytes ? uBytes : 1);
    if (!block)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return block;
}

KXAPI HLOCAL LocalFree(HLOCAL hMem)
{
    free(hMem);
    return nullptr;
}

KXAPI BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX lpBuffer)
{
    if (!lpBuffer || lpBuffer->dwLength != sizeof(MEMORYSTATUSEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool found = false, availableFound = false, ignored = false;
    uint64_t total = procValue("/proc/meminfo", "MemTotal", found);
    uint64_t available = procValue("/proc/meminfo", "MemAvailable", availableFound);
    if (!availableFound)
        available = procValue("/proc/meminfo", "MemFree", ignored);
    uint64_t swapTotal = procValue("/proc/meminfo", "SwapTotal", ignored);
    uint64_t swapFree = procValue("/proc/meminfo", "SwapFree", ignored);
    if (!found) {
        SetLastError(ERROR_GEN_FAILURE);
        return FALSE;
    }
    // The user part of the x86-64 address space, or the process's limit on it.
    uint64_t virtualTotal = 0x7FFFFFFEFFFFull - 0x10000ull + 1;
    rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < virtualTotal)
        virtualTotal = limit.rlim_cur;
    uint64_t virtualUsed = procValue("/proc/self/status", "VmSize", ignored);

    lpBuffer->ullTotalPhys = total;
    lpBuffer->ullAvailPhys = available;
    lpBuffer->dwMemoryLoad = total ? static_cast<DWORD>((total - available) * 100 / total) : 0;
    lpBuffer->ullTotalPageFile = total + swapTotal;
    lpBuffer->ullAvailPageFile = available + swapFree;
    lpBuffer->ullTotalVirtual = virtualTotal;
    lpBuffer->ullAvailVirtual = virtualUsed < virtualTotal ? virtualTotal - virtualUsed : 0;
    lpBuffer->ullAvailExtendedVirtual = 0;
    return TRUE;
}

KXAPI HANDLE GetProcessHeap()
{
    return kProcessHeap;
}

KXAPI DWORD GetProcessHeaps(DWORD NumberOfHeaps, PHANDLE ProcessHeaps)
{
    if (NumberOfHeaps >= 1 && ProcessHeaps)
        ProcessHeaps[0] = kProcessHeap;
    return 1;
}

KXAPI BOOL GetProcessWorkingSetSize(HANDLE hProcess, PSIZE_T lpMinimumWorkingSetSize, PSIZE_T lpMaximumWorkingSetSize)
{
    if (!isCurrentProcess(hProcess)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!lpMinimumWorkingSetSize || !lpMaximumWorkingSetSize) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpMinimumWorkingSetSize = g_workingSetMinimum.load();
    *lpMaximumWorkingSetSize = g_workingSetMaximum.load();
    return TRUE;
}

KXAPI BOOL SetProcessWorkingSetSize(HANDLE hProcess, SIZE_T dwMinimumWorkingSetSize, SIZE_T dwMaximumWorkingSetSize)
{
    if (!isCurrentProcess(hProcess)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (dwMinimumWorkingSetSize > dwMaximumWorkingSetSize) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    g_workingSetMinimum.store(dwMinimumWorkingSetSize);
    g_workingSetMaximum.store(dwMaximumWorkingSetSize);
    return TRUE;
}
