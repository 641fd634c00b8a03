#include "ThreadAllocations.h"

#include <cstdlib>
#include <new>

namespace {

thread_local bool tCounting = false;
thread_local long tAllocations = 0;

}  // namespace

void* operator new(size_t size)
{
    if (tCounting)
        ++tAllocations;
    if (void* block = std::malloc(size != 0 ? size : 1))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept { std::free(block); }

void operator delete(void* block, size_t) noexcept { std::free(block); }

namespace korvex::instrumenttest {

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

}  // namespace korvex::instrumenttest
