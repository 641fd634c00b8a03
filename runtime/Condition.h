// A MutexOLD with a manual-reset event.
//
// A signal given while nobody waits is kept: the next wait or waitFor returns at once.
// Only a waiter clears the event. Any thread may signal, with or without the mutex.
#pragma once

#include <cstdint>
#include <string>

#include "MutexOLD.h"

namespace korvex {

class Condition : public MutexOLD {
public:
    explicit Condition(const std::string& name);
    ~Condition() override;

    // The caller holds the mutex: gives it up, waits for the signal and the mutex
    // together and returns true holding the mutex again. Clears the signal.
    virtual bool wait();
    // Waits up to ms milliseconds for the signal alone; the mutex is neither given up
    // nor taken. False on time-out. Clears the signal in every case.
    virtual bool waitFor(uint32_t ms);
    // Sets the signal; a failure writes an error line.
    virtual void signal();
    // Sets the signal; reports nothing.
    virtual void signalQuietly();

protected:
    void* _event;
};

}  // namespace korvex
