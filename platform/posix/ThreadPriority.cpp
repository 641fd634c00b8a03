#include "ThreadPriority.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>
#include <sys/resource.h>

namespace korvex::platform {

namespace {

// Taken when the library is loaded, normally on the program's first thread.
const int g_baseNice = [] {
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, 0);
    return errno ? 0 : nice;
}();

struct Level {
    int level;
    int niceDelta;
};
constexpr Level kLevels[] = {
    {THREAD_PRIORITY_IDLE, 19},          {THREAD_PRIORITY_LOWEST, 10},
    {THREAD_PRIORITY_BELOW_NORMAL, 5},   {THREAD_PRIORITY_NORMAL, 0},
    {THREAD_PRIORITY_ABOVE_NORMAL, -5},  {THREAD_PRIORITY_HIGHEST, -10},
    {THREAD_PRIORITY_TIME_CRITICAL, -20},
};

bool niceFor(int level, int& nice)
{
    for (const Level& l : kLevels) {
        if (l.level == level) {
            nice = std::clamp(g_baseNice + l.niceDelta, -20, 19);
            return true;
        }
    }
    return false;
}

// The level last set on each thread, to answer the same level back where several
// levels meet at the end of the nice range.
std::mutex& levelsMutex()
{
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}
std::map<DWORD, int>& levelsSet()
{
    static std::map<DWORD, int>* levels = new std::map<DWORD, int>;
    return *levels;
}

} // namespace

BOOL ThreadPriority::set(DWORD tid, int level)
{
    int nice;
    if (!niceFor(level, nice)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) != 0) {
        SetLastError(errno == ESRCH ? ERROR_INVALID_HANDLE : ERROR_PRIVILEGE_NOT_HELD);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(levelsMutex());
    levelsSet()[tid] = level;
    return TRUE;
}

int ThreadPriority::get(DWORD tid)
{
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
    if (errno) {
        SetLastError(ERROR_INVALID_HANDLE);
        return THREAD_PRIORITY_ERROR_RETURN;
    }
    {
        std::lock_guard<std::mutex> lock(levelsMutex());
        auto it = levelsSet().find(tid);
        int expected;
        if (it != levelsSet().end() && niceFor(it->second, expected) && expected == nice)
            return it->second;
    }
    int best = THREAD_PRIORITY_NORMAL, bestDistance = INT_MAX;
    for (const Level& l : kLevels) {
        int candidate;
        niceFor(l.level, candidate);
        int distance = std::abs(candidate - nice);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = l.level;
        }
    }
    return best;
}

} // namespace korvex::platform
