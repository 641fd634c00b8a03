// Heap blocks aligned to 16 bytes for audio buffers and DSP state, and a memory report.
//
// Aligned blocks are freed only with alignedFree. Allocation may be used from any
// thread, but never on the audio thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvex {

void* alignedMalloc(size_t size);
void alignedFree(void* block);
// Size 0 frees the block and gives null; a null block allocates.
void* alignedRealloc(void* block, size_t size);
// A block of the ordinary C heap.
void freeBlock(void* block);

// n + n/4096 + n/16384 + 11: the worst-case size of a deflate stream of n bytes.
uint32_t compressedSizeBound(uint32_t n);

struct MemoryStatusRecord {
    uint64_t totalPhysical;
    uint64_t availablePhysical;
    uint64_t totalPageFile;
    uint64_t availablePageFile;
    uint64_t totalVirtual;
    uint64_t availableVirtual;
    uint32_t smallBlockHeapThreshold;
    uint32_t processHeaps;
};

void getMemoryStatus(MemoryStatusRecord& status);
// The smaller of the available page file and the available virtual address space.
uint64_t getAvailableMemory();
// One information line (several lines of text) with the memory sizes in megabytes.
void logMemoryFootprint();

}  // namespace korvex
