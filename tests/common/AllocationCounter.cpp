#include "AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

// glibc's own aligned allocator, which the replacement below hands the work to.
extern "C" void* __libc_memalign(size_t alignment, size_t size);

namespace {

std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
thread_local bool tCounting = false;
thread_local long tAllocations = 0;

void countAllocation()
{
    if (gCounting.load(std::memory_order_relaxed))
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (tCounting)
        ++tAllocations;
}

}  // namespace

extern "C" int posix_memalign(void** block, size_t alignment, size_t size)
{
    countAllocation();
    *block = __libc_memalign(alignment, size);
    return *block != nullptr ? 0 : ENOMEM;
}

// Every form that a delete below frees is replaced, so that no block of another
// allocator (a sanitizer's own operator new, say) ever reaches std::free.
void* operator new(size_t size)
{
    countAllocation();
    if (void* block = std::malloc(size != 0 ? size : 1))
        return block;
    throw std::bad_alloc();
}

void* operator new[](size_t size) { return ::operator new(size); }

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    countAllocation();
    return std::malloc(size != 0 ? size : 1);
}

void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }

void operator delete(void* block) noexcept { std::free(block); }

void operator delete(void* block, size_t) noexcept { std::free(block); }

void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }

void operator delete[](void* block) noexcept { std::free(block); }

void operator delete[](void* block, size_t) noexcept { std::free(block); }

void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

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
