#include "TimerRectifier.h"

#include <cmath>

#include "HighResClock.h"

namespace korvex {

namespace {
double now()
{
    double seconds = 0.0;
    getTimeSeconds(&seconds);
    return seconds;
}
}  // namespace

TimerRectifier::TimerRectifier(double rate)
    : _period(1.0 / rate), _lastTime(now()), _accumulator(0.0), _lastDelta(0.0)
{
}

TimerRectifier::~TimerRectifier() = default;

bool TimerRectifier::tick(double& accumulated)
{
    double time = now();
    if (_lastTime > time)
        time = _lastTime;
    double delta = time - _lastTime;
    _lastTime = time;
    if (delta > _period || std::isnan(delta))
        delta = _period;
    _lastDelta = delta;
    accumulated = _accumulator + delta;
    if (_accumulator + delta < _period) {
        _accumulator += delta;
        return false;
    }
    _accumulator = 0.0;
    return true;
}

bool TimerRectifier::tick()
{
    double ignored = 0.0;
    return tick(ignored);
}

void TimerRectifier::setRate(double rate)
{
    if (rate > 0.0)
        _period = 1.0 / rate;
}

double TimerRectifier::getRate() const { return 1.0 / _period; }

void TimerRectifier::reset()
{
    _lastTime = now();
    _accumulator = 0.0;
}

}  // namespace korvex
