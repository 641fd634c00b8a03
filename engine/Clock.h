// The engine instance's block clock: where each audio block starts.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/Mutex.h"

namespace korvex {

// Hears of every block just before (pre) and just after (post) the graph processes it.
// Called on the thread that processes blocks, with the list's lock held: it must not add
// or remove listeners of the same list.
class ClockListener {
public:
    virtual ~ClockListener() = default;
    // samplePosition: frames the instance processed before this block; the same value
    // for the pre and the post call of one block.
    virtual void onClock(uint64_t samplePosition, bool pre) = 0;
};

// Listeners are not owned. Adding and removing may come from any thread; the list's
// lock ("ClockPre" or "ClockPost") makes them wait for a notification in progress.
// A listener added twice is called twice per block and must be removed twice.
class Clock {
public:
    Clock();
    virtual ~Clock();

    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;

    void addPreListener(ClockListener* listener);
    void addPostListener(ClockListener* listener);
    // Remove the first equal entry; false for null or a listener not in the list.
    bool removePreListener(ClockListener* listener);
    bool removePostListener(ClockListener* listener);

    // The block thread's two steps.
    void notifyPre(uint64_t samplePosition);
    void notifyPost(uint64_t samplePosition);

private:
    std::vector<ClockListener*> _postListeners;
    std::vector<ClockListener*> _preListeners;
    Mutex _preLock;
    Mutex _postLock;
};

}  // namespace korvex
