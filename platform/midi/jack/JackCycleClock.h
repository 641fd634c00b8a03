// Time stamps of JACK MIDI events on the clock of timeGetTime.
#pragma once

#include <jack/jack.h>

#include <cstdint>

namespace korvex::midi {

// Time stamps of events in the current process cycle: converts frame offsets into
// milliseconds on the clock of timeGetTime. Real-time safe.
class JackCycleClock {
public:
    // Call at the start of each process callback.
    void begin(jack_client_t* client, jack_nframes_t nframes);
    uint32_t stampOf(jack_nframes_t frame) const;

private:
    uint64_t _cycleStartUs = 0;  // on CLOCK_MONOTONIC
    uint64_t _nowUs = 0;
    double _usPerFrame = 0.0;
};

}  // namespace korvex::midi
