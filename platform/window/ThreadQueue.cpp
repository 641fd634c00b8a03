#include "window/ThreadQueue.h"

#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <unordered_map>

#include "window/Window.h"
#include "window/WindowLifecycle.h"

namespace korvex::win {

uint64_t monotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
}

DWORD tickCount()
{
    return static_cast<DWORD>(monotonicMs());
}

InputState& InputState::get()
{
    static InputState* s = new InputState();
    return *s;
}

ThreadQueue::ThreadQueue(DWORD id) : tid(id)
{
    wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

ThreadQueue::~ThreadQueue()
{
    if (wakeFd >= 0) {
        close(wakeFd);
    }
}

void ThreadQueue::wake()
{
    if (wakeFd >= 0) {
        const uint64_t one = 1;
        ssize_t r = write(wakeFd, &one, sizeof(one));
        (void)r;
    }
}

void ThreadQueue::drainWake()
{
    if (wakeFd >= 0) {
        uint64_t value = 0;
        ssize_t r = read(wakeFd, &value, sizeof(value));
        (void)r;
    }
}

namespace {

std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>>& queues()
{
    static auto* m = new std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>>();
    return *m;
}

// Ends a thread's part of the window system when the thread ends: its windows go
// (without messages, as nothing can run on the thread any more), and senders waiting
// for it are released with a result of 0.
struct ThreadExit {
    bool armed = false;
    ~ThreadExit()
    {
        if (!armed) {
            return;
        }
        Lock lock(globalMutex());
        const DWORD tid = currentThreadId();
        auto it = queues().find(tid);
        if (it == queues().end()) {
            return;
        }
        std::shared_ptr<ThreadQueue> q = it->second;
        q->alive = false;
        std::vector<Window*> windows = WindowTree::windowsOfThread(tid);
        for (auto w = windows.rbegin(); w != windows.rend(); ++w) {
            finalizeWindowLocked(*w);
        }
        for (auto& sent : q->incoming) {
            sent->done = true;
            sent->result = 0;
            if (auto sender = sent->sender.lock()) {
                sender->wake();
            }
        }
        q->incoming.clear();
        queues().erase(tid);
    }
};

thread_local ThreadExit threadExit;

}  // namespace

std::shared_ptr<ThreadQueue> QueueRegistry::current()
{
    const DWORD tid = currentThreadId();
    auto& m = queues();
    auto it = m.find(tid);
    if (it != m.end()) {
        return it->second;
    }
    auto q = std::make_shared<ThreadQueue>(tid);
    m[tid] = q;
    threadExit.armed = true;
    return q;
}

std::shared_ptr<ThreadQueue> QueueRegistry::ofThread(DWORD tid)
{
    auto& m = queues();
    auto it = m.find(tid);
    return it == m.end() ? nullptr : it->second;
}

void QueueRegistry::remove(DWORD tid)
{
    queues().erase(tid);
}

}  // namespace korvex::win
