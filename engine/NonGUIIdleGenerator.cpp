#include "engine/NonGUIIdleGenerator.h"

#include <algorithm>

namespace korvex {

NonGUIIdleGenerator::NonGUIIdleGenerator() : _lock("NONGUIIdle") {}

NonGUIIdleGenerator::~NonGUIIdleGenerator() { _listeners.clear(); }

void NonGUIIdleGenerator::addListener(NonGUIIdleListener* listener)
{
    if (listener == nullptr)
        return;
    _lock.lock();
    _listeners.push_back(listener);
    _lock.unlock();
}

bool NonGUIIdleGenerator::removeListener(NonGUIIdleListener* listener)
{
    if (listener == nullptr)
        return false;
    _lock.lock();
    bool removed = false;
    auto it = std::find(_listeners.begin(), _listeners.end(), listener);
    if (it != _listeners.end()) {
        _listeners.erase(it);
        removed = true;
    }
    _lock.unlock();
    return removed;
}

void NonGUIIdleGenerator::tick()
{
    _lock.lock();
    for (NonGUIIdleListener* listener : _listeners)
        listener->onIdle();
    _lock.unlock();
}

}  // namespace korvex
