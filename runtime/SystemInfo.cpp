#include "SystemInfo.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <ctime>
#include <vector>

#include <windows.h>

#include "ByteOrder.h"
#include "HighResClock.h"
#include "CpuId.h"
#include "LogLine.h"
#include "Random.h"
#include "Registry.h"
#include "TextConversion.h"

namespace korvex {

namespace {

std::atomic<double> gCpuSpeedMHz{0.0};
std::atomic<double> gSecondsPerTick{0.0};
std::atomic<uint32_t> gProcessorCount{0};
std::atomic<bool> gInitialisePending{true};

const std::string kDashes(79, '-');

uint32_t highestLeaf()
{
    uint32_t r[4];
    cpuidRegisters(0, 0, r);
    return r[0];
}

std::string vendorText()
{
    uint32_t r[4];
    cpuidRegisters(0, 0, r);
    char vendor[13] = {};
    std::memcpy(vendor, &r[1], 4);
    std::memcpy(vendor + 4, &r[3], 4);
    std::memcpy(vendor + 8, &r[2], 4);
    return vendor;
}

bool announces3DNow()
{
    uint32_t r[4];
    cpuidRegisters(0x80000000u, 0, r);
    if (r[0] <= 0x7fffffffu)
        return false;
    cpuidRegisters(0x80000001u, 0, r);
    return (r[3] & 0x80000000u) != 0;
}

}  // namespace

double getCpuSpeedMHz() { return gCpuSpeedMHz.load(); }
double getSecondsPerTick() { return gSecondsPerTick.load(); }
uint32_t getProcessorCount() { return gProcessorCount.load(); }

// The processor of this platform is x86-64, on which processor identification, MMX, SSE
// and SSE2 always exist: the probes run their instruction and cannot fault.
bool probeCpuid()
{
    uint32_t r[4];
    cpuidRegisters(0, 0, r);
    return true;
}

bool probeMMX()
{
    __asm__ __volatile__("pxor %%mm0, %%mm0\n\temms" ::: "mm0");
    return true;
}

bool probeSSE()
{
    __asm__ __volatile__("xorps %%xmm0, %%xmm0" ::: "xmm0");
    return true;
}

bool probeSSE2()
{
    __asm__ __volatile__("xorpd %%xmm0, %%xmm0" ::: "xmm0");
    return true;
}

bool probeInstructionSet(uint32_t bit)
{
    switch (bit) {
    case CPU_FEATURE_MMX:
        return probeMMX();
    case CPU_FEATURE_SSE:
        return probeSSE();
    case CPU_FEATURE_SSE2:
        return probeSSE2();
    case CPU_FEATURE_3DNOW:
        // A processor that does not announce 3DNow! would fault on it: no guard catches
        // that fault here, so only an announced instruction set is run.
        if (!announces3DNow())
            return false;
        __asm__ __volatile__("femms");
        return true;
    default:
        return true;
    }
}

uint32_t getCpuInfo(CpuInfoRecord* record)
{
    if (!probeCpuid())
        return 0;
    uint32_t r[4];
    const std::string vendor = vendorText();
    const uint32_t maxLeaf = highestLeaf();

    uint32_t extendedEdx = 0;
    std::string brand;
    cpuidRegisters(0x80000000u, 0, r);
    const uint32_t maxExtended = r[0];
    if (maxExtended > 0x7fffffffu) {
        cpuidRegisters(0x80000001u, 0, r);
        extendedEdx = r[3];
        if (maxExtended >= 0x80000004u) {
            char text[49] = {};
            for (uint32_t i = 0; i < 3; ++i) {
                cpuidRegisters(0x80000002u + i, 0, r);
                std::memcpy(text + 16 * i, r, 16);
            }
            brand = text;
        }
    }

    uint32_t leaf1[4] = {0, 0, 0, 0};
    if (maxLeaf >= 1)
        cpuidRegisters(1, 0, leaf1);
    KX_LOG_I << "cpuid(1) " << std::hex << " EAX:0x" << leaf1[0] << " EBX:0x" << leaf1[1] << " ECX:0x" << leaf1[2]
             << " EDX:0x" << leaf1[3];

    const uint32_t eax = leaf1[0], ecx = leaf1[2], edx = leaf1[3];
    uint32_t supported = 0;
    if (edx & (1u << 23))
        supported |= CPU_FEATURE_MMX;
    if (extendedEdx & (1u << 31))
        supported |= CPU_FEATURE_3DNOW;
    if (edx & (1u << 25))
        supported |= CPU_FEATURE_SSE;
    if (edx & (1u << 26))
        supported |= CPU_FEATURE_SSE2;
    if (ecx & 1u)
        supported |= CPU_FEATURE_SSE3;

    uint32_t usable = 0;
    for (uint32_t bit : {CPU_FEATURE_MMX, CPU_FEATURE_SSE, CPU_FEATURE_SSE2, CPU_FEATURE_3DNOW})
        if ((supported & bit) && probeInstructionSet(bit))
            usable |= bit;
    if (supported & CPU_FEATURE_SSE3)
        usable |= CPU_FEATURE_SSE3;

    if (record != nullptr) {
        std::memset(record, 0, sizeof *record);
        std::memcpy(record->vendor, vendor.c_str(), vendor.size() < 15 ? vendor.size() : 15);
        record->family = (eax >> 8) & 0xF;
        record->extendedFamily = record->family == 15 ? (eax >> 20) & 0xFF : 0;
        record->model = (eax >> 4) & 0xF;
        record->extendedModel = (record->family == 6 || record->family == 15) ? (eax >> 16) & 0xF : 0;
        record->stepping = eax & 0xF;
        record->supported = supported;
        record->usable = usable;
        KX_LOG_I << "Embedded CPU vendor: " << vendor;
        if (brand.empty())
            KX_LOG_I << "Embedded CPU name:   not found!";
        else
            KX_LOG_I << "Embedded CPU name:   " << brand;
    }
    return supported;
}

bool getIntelCoreInfo(uint32_t& hyperThreading, uint32_t& coresPerPackage, uint32_t& logicalPerCore)
{
    if (vendorText() != "GenuineIntel")
        return false;
    hyperThreading = 0;
    coresPerPackage = 1;
    logicalPerCore = 1;
    const uint32_t maxLeaf = highestLeaf();
    uint32_t logical = 1;
    uint32_t r[4];
    if (maxLeaf >= 1) {
        cpuidRegisters(1, 0, r);
        if (r[3] & (1u << 28)) {
            hyperThreading = 1;
            logical = (r[1] >> 16) & 0xFF;
        }
    }
    if (maxLeaf >= 4) {
        cpuidRegisters(4, 0, r);
        coresPerPackage = ((r[0] >> 26) & 0x3F) + 1;
        logicalPerCore = logical / coresPerPackage;
    }
    return true;
}

void logCpuFeatures(uint32_t bits)
{
    auto has = [bits](uint32_t bit) { return (bits & bit) ? 1 : 0; };
    KX_LOG_I << "MMX :" << has(CPU_FEATURE_MMX) << " 3DNOW :" << has(CPU_FEATURE_3DNOW) << " SSE :"
             << has(CPU_FEATURE_SSE) << " SSE2 :" << has(CPU_FEATURE_SSE2) << " SSE3 :" << has(CPU_FEATURE_SSE3);
}

void logCpuDetails()
{
    KX_LOG_I << kDashes;
    CpuInfoRecord info;
    std::memset(&info, 0, sizeof info);
    getCpuInfo(&info);
    KX_LOG_I << "family  : " << info.family << " ex:" << info.extendedFamily;
    KX_LOG_I << "model   : " << info.model << " ex:" << info.extendedModel;
    KX_LOG_I << "stepping: " << info.stepping;
    KX_LOG_I << "feature : 0x" << std::hex << info.supported;
    logCpuFeatures(info.supported);
    KX_LOG_I << "os_support:\t0x" << std::hex << info.usable;
    logCpuFeatures(info.usable);
    uint32_t hyperThreading = 0, cores = 0, logical = 0;
    if (getIntelCoreInfo(hyperThreading, cores, logical))
        KX_LOG_I << "Intel HT/Multicore :" << hyperThreading << "," << cores << "," << logical;
    else
        KX_LOG_I << "Intel HT/Multicore : no info";
    DWORD_PTR processMask = 0, systemMask = 0;
    GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask);
    KX_LOG_I << "AffinityMasks: 0x" << std::hex << processMask << " 0x" << systemMask;
}

void logProcessInfo()
{
    KX_LOG_I << kDashes;
    SYSTEM_INFO system;
    std::memset(&system, 0, sizeof system);
    GetSystemInfo(&system);
    KX_LOG_I << "page size: 0x" << std::hex << system.dwPageSize;
    KX_LOG_I << "min add  : 0x" << std::hex << reinterpret_cast<uintptr_t>(system.lpMinimumApplicationAddress);
    KX_LOG_I << "max add  : 0x" << std::hex << reinterpret_cast<uintptr_t>(system.lpMaximumApplicationAddress);
    KX_LOG_I << "granula  : 0x" << std::hex << system.dwAllocationGranularity;
    if (system.dwAllocationGranularity != 65536)
        KX_LOG_W << "dwAllocationGranularity not 64Kb!";

    KX_LOG_I << kDashes;
    SIZE_T minimum = 0, maximum = 0;
    if (!GetProcessWorkingSetSize(GetCurrentProcess(), &minimum, &maximum))
        KX_LOG_E << "GetProcessWorkingSetSize failed:" << GetLastError();
    else
        KX_LOG_I << "process working size: (" << minimum << "," << maximum << ")";
    const BOOL boosted = SetProcessWorkingSetSize(GetCurrentProcess(), 134217728, 134217728);
    KX_LOG_I << "process working size boost result: " << (boosted ? 1 : 0);
    if (!GetProcessWorkingSetSize(GetCurrentProcess(), &minimum, &maximum))
        KX_LOG_E << "GetProcessWorkingSetSize failed:" << GetLastError();
    else
        KX_LOG_I << "new process working size: (" << minimum << "," << maximum << ")";
    KX_LOG_I << kDashes;
    KX_LOG_I << "OEM Code Page:" << GetOEMCP();
}

void logSystemInformation()
{
    if (isLittleEndian())
        KX_LOG_I << "System: Little Endian";
    else
        KX_LOG_I << "System: Big Endian";
    probeMMX();
    probeSSE();
    probeSSE2();
    logCpuDetails();
    logProcessInfo();
}

std::string getOSName()
{
    OSVERSIONINFOEXA version;
    std::memset(&version, 0, sizeof version);
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&version)))
        return std::string();
    const DWORD major = version.dwMajorVersion, minor = version.dwMinorVersion;
    const std::string servicePack = version.szCSDVersion;
    std::string name;
    switch (version.dwPlatformId) {
    case VER_PLATFORM_WIN32s:
        name = "Windows " + std::to_string(major) + "." + std::to_string(minor);
        break;
    case VER_PLATFORM_WIN32_WINDOWS:
        if (minor == 0)
            name = "Windows 95";
        else if (minor == 10)
            name = "Windows 98";
        else if (minor == 90)
            name = "Windows Me";
        break;
    default:
        if (major == 6) {
            if (minor == 0)
                name = "Windows Vista " + servicePack;
            else if (minor == 1)
                name = "Windows 7 " + servicePack;
            else if (minor == 2)
                name = "Windows 8 " + servicePack;
            else
                name = "Windows 6." + std::to_string(minor) + " " + servicePack;
        } else if (major == 5 && minor == 0) {
            name = "Windows 2000 " + servicePack;
        } else if (major == 5 && minor == 1) {
            name = "Windows XP " + servicePack;
        } else if (major >= 5) {
            name = "Windows " + std::to_string(major) + "." + std::to_string(minor);
        } else {
            name = "Windows NT " + std::to_string(major) + "." + std::to_string(minor) + " " + servicePack;
        }
        break;
    }
    if (GetSystemMetrics(SM_SERVERR2) > 0)
        name += " Windows Server 2003 R2";
    if (GetSystemMetrics(SM_MEDIACENTER) > 0)
        name += " Media Center Edition ";
    if (GetSystemMetrics(SM_STARTER) > 0)
        name += " Starter Edition ";
    if (GetSystemMetrics(SM_TABLETPC) > 0)
        name += " Tablet PC Edition ";
    name += " (build " + std::to_string(version.dwBuildNumber) + ")";
    return name;
}

std::string getFileVersionText(const std::wstring& path)
{
    std::string text = "nothing to say";
    const UINT previousMode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    if (size > 0) {
        std::vector<unsigned char> block(size);
        void* fixed = nullptr;
        UINT length = 0;
        if (GetFileVersionInfoW(path.c_str(), handle, size, block.data()) &&
            VerQueryValueW(block.data(), L"\\", &fixed, &length) && fixed != nullptr &&
            length >= sizeof(VS_FIXEDFILEINFO)) {
            const VS_FIXEDFILEINFO* info = static_cast<const VS_FIXEDFILEINFO*>(fixed);
            text = std::to_string(HIWORD(info->dwFileVersionMS)) + "." + std::to_string(LOWORD(info->dwFileVersionMS)) +
                   "." + std::to_string(HIWORD(info->dwFileVersionLS)) + "." +
                   std::to_string(LOWORD(info->dwFileVersionLS));
        }
    }
    SetErrorMode(previousMode);
    return text;
}

void logDllVersions()
{
    static const char* const kLibraries[] = {
        "ntdll.dll",    "kernel32.dll", "user32.dll",  "gdi32.dll",    "advapi32.dll", "shell32.dll",
        "winmm.dll",    "comdlg32.dll", "comctl32.dll", "ole32.dll",   "opengl32.dll", "glu32.dll",
        "rewire.dll",   "msvcr80.dll",  "msvcp80.dll", "msvcrt.dll",   "MSVCP60.DLL",
    };
    KX_LOG_I << "Windows DLL versions loaded:";
    for (const char* library : kLibraries) {
        HMODULE module = GetModuleHandleA(library);
        if (module == nullptr) {
            KX_LOG_I << library << "not found!";
            continue;
        }
        WCHAR file[2048] = {};
        if (GetModuleFileNameW(module, file, 2048) == 0) {
            KX_LOG_E << library << " ouch";
            continue;
        }
        KX_LOG_I << toNarrow(file) << "(" << getFileVersionText(file) << ")";
    }
}

bool mathSelfTest()
{
    struct Case {
        float input;
        int floorValue;
        float ceilValue;
    };
    static const Case kCases[] = {
        {3.14159f, 3, 4.0f},          {4.5623f, 4, 5.0f},          {-3.14159f, -4, -3.0f},
        {-4.5623f, -5, -4.0f},        {65536.5f, 65536, 65537.0f}, {-65536.5f, -65537, -65536.0f},
        {-0.4f, -1, 0.0f},            {-0.5f, -1, 0.0f},           {-0.6f, -1, 0.0f},
    };
    bool passed = true;
    for (const Case& c : kCases) {
        if (static_cast<int>(std::floor(c.input)) != c.floorValue)
            passed = false;
        if (static_cast<float>(std::ceil(c.input)) != c.ceilValue)
            passed = false;
    }
    return passed;
}

void measureCpuSpeed()
{
    double speed = 0.0;
    uint32_t registryMHz = 0;
    if (readRegistryDWORD(L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", L"~MHz", registryMHz, 1) &&
        registryMHz != 0) {
        speed = registryMHz;
    } else {
        KX_LOG_W << "using old method to check cpu speed";
        LARGE_INTEGER frequency;
        frequency.QuadPart = 0;
        if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0) {
            LARGE_INTEGER start, now;
            QueryPerformanceCounter(&start);
            const uint64_t ticksBefore = readTSC();
            do {
                QueryPerformanceCounter(&now);
            } while (now.QuadPart - start.QuadPart < frequency.QuadPart);
            const uint64_t ticksAfter = readTSC();
            speed = double(ticksAfter - ticksBefore) * 1e-6;
        }
    }
    gCpuSpeedMHz = speed;
    gSecondsPerTick = speed > 0.0 ? 1.0 / (speed * 1000000.0) : 0.0;

    SYSTEM_INFO system;
    std::memset(&system, 0, sizeof system);
    GetSystemInfo(&system);
    gProcessorCount = system.dwNumberOfProcessors;
    KX_LOG_I << "Arch:" << system.u.s.wProcessorArchitecture << " level:" << system.wProcessorLevel
             << " rev:" << system.wProcessorRevision;
    KX_LOG_I << "Detecting CPU speed: " << speed << " Mhz";
    KX_LOG_I << "Active CPUs : " << system.dwNumberOfProcessors;
}

void initSystem(uint32_t timerMethod)
{
    if (!gInitialisePending.exchange(false))
        return;
    switch (timerMethod) {
    case 0:
        KX_LOG_I << "TIMER METHOD: QueryPerformanceCounter()";
        TimerMethod = 0;
        break;
    case 1:
        KX_LOG_I << "TIMER METHOD: rdtsc";
        TimerMethod = 1;
        break;
    case 2:
        KX_LOG_I << "TIMER METHOD: timeGetTime()";
        TimerMethod = 2;
        break;
    default:
        KX_LOG_E << "TIMER METHOD Unknown !! " << timerMethod;
        TimerMethod = 0;
        break;
    }
    DWORD adjustment = 0, increment = 0;
    BOOL disabled = FALSE;
    GetSystemTimeAdjustment(&adjustment, &increment, &disabled);
    KX_LOG_I << "GetSystemTimeAdjustment: " << adjustment << "," << increment << "," << (disabled ? 1 : 0);
    measureCpuSpeed();
    logSystemInformation();
    KX_LOG_I << "win32 custom OS Detection : " << getOSName();
    KX_LOG_I << "win32 _MSC_VER:" << 1600;
    seedRandom(static_cast<uint32_t>(std::time(nullptr)));
    {
        LogLine line('I');
        line << "Testing random numbers: ";
        for (int i = 0; i < 4; ++i)
            line << (i > 0 ? " " : "") << randomUnit();
    }
    KX_LOG_I << "Math assessments--------";
    if (mathSelfTest())
        KX_LOG_I << "Math assessments passed";
    else
        KX_LOG_I << "Math assessments FAILED!!!!";
    KX_LOG_I << "Initialising System Done!";
}

}  // namespace korvex
