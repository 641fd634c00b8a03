#include "Memory.h"

#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include <windows.h>

#include "LogLine.h"

namespace korvex {

namespace {
constexpr size_t kAlignment = 16;
bool aligned(const void* block) { return (reinterpret_cast<uintptr_t>(block) % kAlignment) == 0; }
}  // namespace

void* alignedMalloc(size_t size)
{
    void* block = nullptr;
    if (posix_memalign(&block, kAlignment, size > 0 ? size : 1) != 0)
        return nullptr;
    return block;
}

void alignedFree(void* block) { std::free(block); }

void* alignedRealloc(void* block, size_t size)
{
    if (block == nullptr)
        return alignedMalloc(size);
    if (size == 0) {
        alignedFree(block);
        return nullptr;
    }
    const size_t oldSize = malloc_usable_size(block);
    void* moved = std::realloc(block, size);
    if (moved == nullptr)
        return nullptr;
    if (aligned(moved))
        return moved;
    // The C heap gave a block of weaker alignment: move it once more.
    void* fresh = alignedMalloc(size);
    if (fresh != nullptr)
        std::memcpy(fresh, moved, size < oldSize ? size : oldSize);
    std::free(moved);
    return fresh;
}

void freeBlock(void* block) { std::free(block); }

uint32_t compressedSizeBound(uint32_t n) { return n + n / 4096 + n / 16384 + 11; }

void getMemoryStatus(MemoryStatusRecord& status)
{
    std::memset(&status, 0, sizeof status);
    MEMORYSTATUSEX memory;
    std::memset(&memory, 0, sizeof memory);
    memory.dwLength = sizeof memory;
    if (GlobalMemoryStatusEx(&memory)) {
        status.totalPhysical = memory.ullTotalPhys;
        status.availablePhysical = memory.ullAvailPhys;
        status.totalPageFile = memory.ullTotalPageFile;
        status.availablePageFile = memory.ullAvailPageFile;
        status.totalVirtual = memory.ullTotalVirtual;
        status.availableVirtual = memory.ullAvailVirtual;
    }
    // The C library here has no small-block heap: its threshold is 0.
    status.smallBlockHeapThreshold = 0;
    status.processHeaps = GetProcessHeaps(0, nullptr);
}

uint64_t getAvailableMemory()
{
    MemoryStatusRecord status;
    getMemoryStatus(status);
    return status.availablePageFile < status.availableVirtual ? status.availablePageFile : status.availableVirtual;
}

void logMemoryFootprint()
{
    MemoryStatusRecord status;
    getMemoryStatus(status);
    const uint64_t mb = 1048576;
    std::ostringstream text;
    text << "\n"
         << "Current Memory footprint:" << "\n"
         << status.totalPhysical / mb << " total Mbytes of physical memory.\n"
         << status.availablePhysical / mb << " free  Mbytes of physical memory.\n"
         << "\n"
         << status.totalPageFile / mb << " total Mbytes of paging file.\n"
         << status.availablePageFile / mb << " free  Mbytes of paging file.\n"
         << "\n"
         << status.totalVirtual / mb << " total Mbytes of virtual memory.\n"
         << status.availableVirtual / mb << " free  Mbytes of virtual memory.\n"
         << "_get_sbh_threshold():" << status.smallBlockHeapThreshold << "\n"
         << "distincs process heaps:" << status.processHeaps << "\n";
    KX_LOG_I << text.str();
}

}  // namespace korvex
