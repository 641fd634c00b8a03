// A lock over a Win32 mutex object: the base of Condition and Semaphore.
//
// Failures write an error line with the lock's name and give false; nothing throws.
#pragma once

#include <string>

namespace korvex {

class MutexOLD {
public:
    explicit MutexOLD(const std::string& name);
    virtual ~MutexOLD();

    MutexOLD(const MutexOLD&) = delete;
    MutexOLD& operator=(const MutexOLD&) = delete;

    // False when the Win32 mutex could not be created.
    virtual bool isValid();
    // Waits without time limit.
    virtual bool lock();
    // False without an error line when another thread holds the lock.
    virtual bool tryLock();
    virtual bool unlock();

protected:
    std::string _name;
    bool _valid;
    void* _mutex;
};

}  // namespace korvex
