// The process-wide clock and thin time wrappers. Any thread may read the clock.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>

namespace korvex {

// The clock's source: 0 performance counter (the one in force), 1 processor time-stamp
// counter, 2 multimedia timer, other values read 0.0. Only initSystem changes it.
extern std::atomic<uint32_t> TimerMethod;

// Stores the clock in seconds. The first reading of the performance counter writes the
// line "QueryPerformanceFrequency freq:" with the counter's frequency.
void getTimeSeconds(double* seconds);
// The processor's time-stamp counter.
uint64_t readTSC();
// Performance counter in milliseconds.
double getMilliseconds();
void sleepMilliseconds(uint32_t ms);
// The C library's time and localtime.
time_t currentTime(time_t* value);
struct tm* toLocalTime(const time_t* value);

}  // namespace korvex
