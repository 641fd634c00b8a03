// The lock used for all data shared between the application, audio and other threads.
//
// A critical section: recursive for the thread that holds it. The name appears only in
// error lines. The audio thread only ever calls tryLock on locks that the application
// thread may hold.
#pragma once

#include <string>

namespace korvex {

class Mutex {
public:
    explicit Mutex(const std::string& name);
    virtual ~Mutex();

    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    virtual bool isValid();
    // Waits until the lock is had; true.
    virtual bool lock();
    // Takes the lock only if it is free (or already held by this thread); never waits.
    virtual bool tryLock();
    // Gives the lock back; true.
    virtual bool unlock();

protected:
    std::string _name;
    bool _valid;

private:
    void* _criticalSection;
};

}  // namespace korvex
