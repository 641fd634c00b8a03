// A counting semaphore built on a Condition; the count is kept under its mutex.
//
// release may come from the audio callback thread (it takes the mutex briefly).
#pragma once

#include <cstdint>
#include <string>

#include "Condition.h"

namespace korvex {

class Semaphore : public Condition {
public:
    // maximum 0: the count grows without limit.
    Semaphore(const std::string& name, uint32_t initialCount, uint32_t maximumCount);

    // The caller holds the mutex: gives it up, then waits up to ms milliseconds for the
    // signal and the mutex together. True holding the mutex; false on time-out, not
    // holding it. Clears the signal.
    bool waitFor(uint32_t ms) override;

    // Waits until the count is above 0, then takes one.
    virtual bool acquire();
    // Takes one if the count is above 0; never waits.
    virtual bool tryAcquire();
    // Like acquire, but each single wait lasts at most ms milliseconds; false on a
    // time-out.
    virtual bool acquireFor(uint32_t ms);
    // Adds one and signals; false (and no signal) when the count is at its maximum.
    virtual bool release();

protected:
    enum class WaitResult { Signalled, TimedOut, Failed };
    // waitFor with the three outcomes told apart.
    WaitResult waitForSignal(uint32_t ms);

    uint32_t _count;
    uint32_t _maximum;
};

}  // namespace korvex
