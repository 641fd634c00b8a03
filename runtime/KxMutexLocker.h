// Holds a korvex::Mutex for the length of a scope.
//
// The owner of the scope checks isLocked() and, if the lock failed, writes its own
// error line and goes on; the destructor gives the lock back only if it was had.
#pragma once

#include "Mutex.h"

namespace korvex {

class KxMutexLocker {
public:
    explicit KxMutexLocker(Mutex& mutex) : _mutex(mutex), _locked(mutex.lock()) {}
    ~KxMutexLocker()
    {
        if (_locked)
            _mutex.unlock();
    }

    KxMutexLocker(const KxMutexLocker&) = delete;
    KxMutexLocker& operator=(const KxMutexLocker&) = delete;

    bool isLocked() const { return _locked; }

private:
    Mutex& _mutex;
    bool _locked;
};

}  // namespace korvex

using korvex::KxMutexLocker;
