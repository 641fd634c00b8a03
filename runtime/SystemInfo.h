// The one-time system initialisation and the machine report it writes into the log.
// The system's start-up does not call initSystem; the report is a diagnostic facility.
#pragma once

#include <cstdint>
#include <string>

namespace korvex {

// Instruction-set bits of CpuInfoRecord.
enum : uint32_t {
    CPU_FEATURE_MMX = 1,
    CPU_FEATURE_SSE = 2,
    CPU_FEATURE_SSE2 = 4,
    CPU_FEATURE_3DNOW = 8,
    CPU_FEATURE_SSE3 = 16,
};

struct CpuInfoRecord {
    char vendor[16];
    uint32_t family;
    uint32_t extendedFamily;
    uint32_t model;
    uint32_t extendedModel;
    uint32_t stepping;
    uint32_t supported;  // what processor identification announces
    uint32_t usable;     // what also runs without a fault
};

// Chooses the clock source (TimerMethod), writes the report and runs the self-tests;
// only the first call of the process does anything.
void initSystem(uint32_t timerMethod);
// Processor speed from the registry ("~MHz"), else measured over one second.
void measureCpuSpeed();
void logSystemInformation();
// Supported instruction-set bits; 0 without processor identification.
uint32_t getCpuInfo(CpuInfoRecord* record);
void logCpuDetails();
void logProcessInfo();
void logDllVersions();
void logCpuFeatures(uint32_t bits);
std::string getOSName();
// "a.b.c.d" from the file's version resource, or "nothing to say".
std::string getFileVersionText(const std::wstring& path);
bool getIntelCoreInfo(uint32_t& hyperThreading, uint32_t& coresPerPackage,
                      uint32_t& logicalPerCore);
bool probeCpuid();
bool probeMMX();
bool probeSSE();
bool probeSSE2();
bool probeInstructionSet(uint32_t bit);
bool mathSelfTest();

// Values measureCpuSpeed stores: speed in MHz, seconds per time-stamp tick (used by
// clock method 1) and number of processors; 0 before it ran.
double getCpuSpeedMHz();
double getSecondsPerTick();
uint32_t getProcessorCount();

}  // namespace korvex
