// Clocks, the multimedia timer and calendar conversions.
#include "FileTimeConversion.h"

#include <windows.h>

#include <ctime>

using namespace korvex::platform;

namespace {

int64_t monotonicNanoseconds()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Ticks since 1601 -> broken-down UTC time; false outside the SYSTEMTIME range.
bool systemTimeFromTicks(int64_t ticks, SYSTEMTIME* out)
{
    if (ticks < 0 || !out)
        return false;
    int64_t seconds = ticks / 10000000LL;
    time_t t = static_cast<time_t>(seconds - kSecondsFrom1601To1970);
    tm parts;
    if (!gmtime_r(&t, &parts))
        return false;
    int year = parts.tm_year + 1900;
    if (year < 1601 || year > 30827)
        return false;
    out->wYear = static_cast<WORD>(year);
    out->wMonth = static_cast<WORD>(parts.tm_mon + 1);
    out->wDayOfWeek = static_cast<WORD>(parts.tm_wday);
    out->wDay = static_cast<WORD>(parts.tm_mday);
    out->wHour = static_cast<WORD>(parts.tm_hour);
    out->wMinute = static_cast<WORD>(parts.tm_min);
    out->wSecond = static_cast<WORD>(parts.tm_sec);
    out->wMilliseconds = static_cast<WORD>((ticks % 10000000LL) / 10000);
    return true;
}

bool ticksFromSystemTime(const SYSTEMTIME* st, int64_t* ticks)
{
    static const int daysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (!st || st->wYear < 1601 || st->wYear > 30827 || st->wMonth < 1 || st->wMonth > 12 || st->wDay < 1
        || st->wHour > 23 || st->wMinute > 59 || st->wSecond > 59 || st->wMilliseconds > 999)
        return false;
    int days = daysInMonth[st->wMonth - 1] + (st->wMonth == 2 && isLeapYear(st->wYear) ? 1 : 0);
    if (st->wDay > days)
        return false;
    tm parts{};
    parts.tm_year = st->wYear - 1900;
    parts.tm_mon = st->wMonth - 1;
    parts.tm_mday = st->wDay;
    parts.tm_hour = st->wHour;
    parts.tm_min = st->wMinute;
    parts.tm_sec = st->wSecond;
    time_t t = timegm(&parts);
    *ticks = (int64_t(t) + kSecondsFrom1601To1970) * 10000000LL + int64_t(st->wMilliseconds) * 10000;
    return true;
}

int64_t realTimeTicks()
{
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return fileTimeTicks(fileTimeFromTimespec(ts));
}

// Offset of local time from UTC at the moment t, in ticks.
int64_t localOffsetTicks(time_t t)
{
    tm parts;
    localtime_r(&t, &parts);
    return int64_t(parts.tm_gmtoff) * 10000000LL;
}

} // namespace

KXAPI BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount)
{
    if (!lpPerformanceCount) {
        SetLastError(ERROR_NOACCESS);
        return FALSE;
    }
    lpPerformanceCount->QuadPart = monotonicNanoseconds();
    return TRUE;
}

KXAPI BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency)
{
    if (!lpFrequency) {
        SetLastError(ERROR_NOACCESS);
        return FALSE;
    }
    lpFrequency->QuadPart = 1000000000LL;
    return TRUE;
}

KXAPI DWORD GetTickCount()
{
    return static_cast<DWORD>(monotonicNanoseconds() / 1000000LL);
}

KXAPI ULONGLONG GetTickCount64()
{
    return static_cast<ULONGLONG>(monotonicNanoseconds() / 1000000LL);
}

KXAPI DWORD timeGetTime()
{
    return static_cast<DWORD>(monotonicNanoseconds() / 1000000LL);
}

KXAPI MMRESULT timeBeginPeriod(UINT)
{
    return TIMERR_NOERROR;
}

KXAPI MMRESULT timeEndPeriod(UINT)
{
    return TIMERR_NOERROR;
}

KXAPI void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime)
{
    if (lpSystemTimeAsFileTime)
        *lpSystemTimeAsFileTime = fileTimeFromTicks(realTimeTicks());
}

KXAPI void GetSystemTime(LPSYSTEMTIME lpSystemTime)
{
    systemTimeFromTicks(realTimeTicks(), lpSystemTime);
}

KXAPI void GetLocalTime(LPSYSTEMTIME lpSystemTime)
{
    systemTimeFromTicks(realTimeTicks() + localOffsetTicks(time(nullptr)), lpSystemTime);
}

KXAPI BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime)
{
    if (!lpFileTime || !systemTimeFromTicks(fileTimeTicks(*lpFileTime), lpSystemTime)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

KXAPI BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime)
{
    int64_t ticks;
    if (!lpFileTime || !ticksFromSystemTime(lpSystemTime, &ticks)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpFileTime = fileTimeFromTicks(ticks);
    return TRUE;
}

KXAPI BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime)
{
    if (!lpFileTime || !lpLocalFileTime) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // As on Windows: the bias in force now, whatever the date converted.
    *lpLocalFileTime = fileTimeFromTicks(fileTimeTicks(*lpFileTime) + localOffsetTicks(time(nullptr)));
    return TRUE;
}

KXAPI BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* lpTimeZoneInformation,
                                           const SYSTEMTIME* lpUniversalTime, LPSYSTEMTIME lpLocalTime)
{
    int64_t ticks;
    if (!lpLocalTime || !ticksFromSystemTime(lpUniversalTime, &ticks)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int64_t offset;
    if (lpTimeZoneInformation) {
        offset = -int64_t(lpTimeZoneInformation->Bias + lpTimeZoneInformation->StandardBias) * 60 * 10000000LL;
    } else {
        time_t t = static_cast<time_t>(ticks / 10000000LL - kSecondsFrom1601To1970);
        offset = localOffsetTicks(t);
    }
    if (!systemTimeFromTicks(ticks + offset, lpLocalTime)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

KXAPI LONG CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2)
{
    uint64_t a = static_cast<uint64_t>(fileTimeTicks(*lpFileTime1));
    uint64_t b = static_cast<uint64_t>(fileTimeTicks(*lpFileTime2));
    return a < b ? -1 : (a > b ? 1 : 0);
}

KXAPI BOOL GetSystemTimeAdjustment(PDWORD lpTimeAdjustment, PDWORD lpTimeIncrement, PBOOL lpTimeAdjustmentDisabled)
{
    if (!lpTimeAdjustment || !lpTimeIncrement || !lpTimeAdjustmentDisabled) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    timespec resolution;
    clock_getres(CLOCK_REALTIME, &resolution);
    int64_t ticks = (int64_t(resolution.tv_sec) * 1000000000LL + resolution.tv_nsec) / 100;
    DWORD increment = static_cast<DWORD>(ticks < 1 ? 1 : ticks);
    *lpTimeAdjustment = increment;
    *lpTimeIncrement = increment;
    *lpTimeAdjustmentDisabled = TRUE;
    return TRUE;
}
