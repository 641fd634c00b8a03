// Non-GUI idle ticks: one per request, without arguments.
#pragma once

#include <vector>

#include "runtime/Mutex.h"

namespace korvex {

// Called with the generator's lock held: must not add or remove non-GUI idle listeners.
class NonGUIIdleListener {
public:
    virtual ~NonGUIIdleListener() = default;
    virtual void onIdle() = 0;
};

// Ticked on the application thread (the engine's status poll). Its lock "NONGUIIdle"
// lets other threads add or remove listeners while a tick runs. Listeners are not owned.
class NonGUIIdleGenerator {
public:
    NonGUIIdleGenerator();
    virtual ~NonGUIIdleGenerator();

    NonGUIIdleGenerator(const NonGUIIdleGenerator&) = delete;
    NonGUIIdleGenerator& operator=(const NonGUIIdleGenerator&) = delete;

    void addListener(NonGUIIdleListener* listener);
    // Removes the first equal entry; false for null or a listener not in the list.
    bool removeListener(NonGUIIdleListener* listener);

    // Calls every listener once, in list order.
    void tick();

private:
    std::vector<NonGUIIdleListener*> _listeners;
    Mutex _lock;
};

}  // namespace korvex
