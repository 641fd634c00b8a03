// Turns irregular calls into ticks at a fixed rate.
//
// A caller that polls often gets true once per period; one that polls rarely gets true
// on every call but never more than once per call. No lock: one thread at a time.
#pragma once

namespace korvex {

class TimerRectifier {
public:
    // rate in ticks per second.
    explicit TimerRectifier(double rate);
    virtual ~TimerRectifier();

    // True when a period has gathered; accumulated receives the time gathered towards
    // this tick (seconds, below two periods).
    virtual bool tick(double& accumulated);
    virtual bool tick();

    // Rates of 0, below 0 or not a number leave the period unchanged.
    void setRate(double rate);
    double getRate() const;
    // Starts gathering again from now.
    void reset();

private:
    double _period;
    double _lastTime;
    double _accumulator;
    double _lastDelta;
};

}  // namespace korvex
