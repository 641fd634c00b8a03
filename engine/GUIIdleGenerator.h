// GUI idle ticks: paced occasional work on the application thread.
#pragma once

#include <memory>
#include <vector>

#include "runtime/Mutex.h"
#include "runtime/TimerRectifier.h"

namespace korvex {

class GUIIdleListener;

// Not a thread and no timer: it ticks only when asked (the engine's status poll), at most
// at its rate. Everything runs on the application thread, so its list takes no lock.
// Listeners are not owned.
class GUIIdleGenerator {
public:
    // rate: ticks per second.
    explicit GUIIdleGenerator(double rate);
    virtual ~GUIIdleGenerator();

    GUIIdleGenerator(const GUIIdleGenerator&) = delete;
    GUIIdleGenerator& operator=(const GUIIdleGenerator&) = delete;

    void addListener(GUIIdleListener* listener);
    // Removes the first equal entry; false for null or a listener not in the list.
    bool removeListener(GUIIdleListener* listener);

    // When a period has gathered since the last tick, calls every listener in list order
    // with the gathered time in milliseconds; otherwise does nothing.
    void tick();

private:
    std::vector<GUIIdleListener*> _listeners;
    std::unique_ptr<TimerRectifier> _rectifier;
    Mutex _lock;  // "GUIIdle": kept with the generator, not taken (one thread only)
};

}  // namespace korvex
