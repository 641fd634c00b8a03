#include "engine/GUIIdleGenerator.h"

#include <algorithm>

#include "engine/Context.h"

namespace korvex {

GUIIdleGenerator::GUIIdleGenerator(double rate)
    : _rectifier(std::make_unique<TimerRectifier>(rate)), _lock("GUIIdle")
{
}

GUIIdleGenerator::~GUIIdleGenerator()
{
    _listeners.clear();
    _rectifier.reset();
}

void GUIIdleGenerator::addListener(GUIIdleListener* listener)
{
    if (listener != nullptr)
        _listeners.push_back(listener);
}

bool GUIIdleGenerator::removeListener(GUIIdleListener* listener)
{
    if (listener == nullptr)
        return false;
    auto it = std::find(_listeners.begin(), _listeners.end(), listener);
    if (it == _listeners.end())
        return false;
    _listeners.erase(it);
    return true;
}

void GUIIdleGenerator::tick()
{
    double elapsedSeconds = 0.0;
    if (!_rectifier->tick(elapsedSeconds))
        return;
    const double elapsedMs = elapsedSeconds * 1000.0;
    for (GUIIdleListener* listener : _listeners)
        listener->onIdle(elapsedMs);
}

}  // namespace korvex
