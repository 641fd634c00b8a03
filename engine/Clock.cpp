#include "engine/Clock.h"

#include <algorithm>

namespace korvex {

namespace {

void addTo(std::vector<ClockListener*>& list, Mutex& lock, ClockListener* listener)
{
    lock.lock();
    if (listener != nullptr)
        list.push_back(listener);
    lock.unlock();
}

bool removeFrom(std::vector<ClockListener*>& list, Mutex& lock, ClockListener* listener)
{
    lock.lock();
    bool removed = false;
    if (listener != nullptr) {
        auto it = std::find(list.begin(), list.end(), listener);
        if (it != list.end()) {
            list.erase(it);
            removed = true;
        }
    }
    lock.unlock();
    return removed;
}

}  // namespace

Clock::Clock() : _preLock("ClockPre"), _postLock("ClockPost") {}

Clock::~Clock()
{
    _postLock.lock();
    _postListeners.clear();
    _preLock.lock();
    _preListeners.clear();
    _preLock.unlock();
    _postLock.unlock();
}

void Clock::addPreListener(ClockListener* listener) { addTo(_preListeners, _preLock, listener); }

void Clock::addPostListener(ClockListener* listener) { addTo(_postListeners, _postLock, listener); }

bool Clock::removePreListener(ClockListener* listener)
{
    return removeFrom(_preListeners, _preLock, listener);
}

bool Clock::removePostListener(ClockListener* listener)
{
    return removeFrom(_postListeners, _postLock, listener);
}

void Clock::notifyPre(uint64_t samplePosition)
{
    _preLock.lock();
    for (ClockListener* listener : _preListeners)
        listener->onClock(samplePosition, true);
    _preLock.unlock();
}

void Clock::notifyPost(uint64_t samplePosition)
{
    _postLock.lock();
    for (ClockListener* listener : _postListeners)
        listener->onClock(samplePosition, false);
    _postLock.unlock();
}

}  // namespace korvex
