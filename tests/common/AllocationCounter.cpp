#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
thread_local bool tCounting = false;
thread_local long tAllocations = 0;

}  // namespace

void* operator new(size_t size)
{
    if (gCounting.load(std::memory_order_relaxed))
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (tCounting)
        ++tAllocations;
    if (void* block = std::malloc(size != 0 ? size : 1))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept { std::free(block); }

void operator delete(void* block, size_t) noexcept { std::free(block); }

namespace korvex::test {

void startCountingAllocations()
{
    gAllocations = 0;
    gCounting = true;
}

long stopCountingAllocations()
{
    gCounting = false;
    return gAllocations.load();
}

void startCountingThreadAllocations()
{
    tAllocations = 0;
    tCounting = true;
}

long stopCountingThreadAllocations()
{
    tCounting = false;
    return tAllocations;
}

}  // namespace korvex::test
