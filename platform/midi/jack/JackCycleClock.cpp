#include "JackCycleClock.h"

#include "../MidiClock.h"

namespace korvex::midi {

void JackCycleClock::begin(jack_client_t* client, jack_nframes_t nframes)
{
    jack_nframes_t currentFrames;
    jack_time_t currentUs, nextUs;
    float periodUs;
    _nowUs = monotonicMicros();
    // JACK's own microseconds may run on another clock; move them onto ours.
    int64_t offset = int64_t(_nowUs) - int64_t(jack_get_time());
    if (jack_get_cycle_times(client, &currentFrames, &currentUs, &nextUs, &periodUs) == 0 && nframes > 0) {
        _cycleStartUs = uint64_t(int64_t(currentUs) + offset);
        _usPerFrame = double(nextUs - currentUs) / double(nframes);
    } else {
        _cycleStartUs = _nowUs;
        _usPerFrame = 0.0;
    }
}

uint32_t JackCycleClock::stampOf(jack_nframes_t frame) const
{
    uint64_t us = _cycleStartUs + uint64_t(double(frame) * _usPerFrame);
    // Never a stamp later than the moment we see the event.
    if (us > _nowUs) us = _nowUs;
    return uint32_t(us / 1000u);
}

}  // namespace korvex::midi
