// One open JACK MIDI input: a client with one input port connected from the source.
// Its process callback (JACK's real-time thread) hands every event to the feed with
// the event's time stamp. open() returns once the connection carries data.
#pragma once

#include "../MidiBackend.h"
#include "JackCycleClock.h"

#include <jack/jack.h>

#include <atomic>

namespace korvex::midi {

class JackMidiInput : public MidiInputConnection {
public:
    // MMSYSERR_NODRIVER when no server answers or the source port is gone.
    static MMRESULT open(const std::string& source, MidiInputFeed& feed,
                         std::unique_ptr<MidiInputConnection>& connection);
    ~JackMidiInput() override;

private:
    explicit JackMidiInput(MidiInputFeed& feed) : _feed(feed) {}
    static int process(jack_nframes_t nframes, void* self);

    MidiInputFeed& _feed;
    jack_client_t* _client = nullptr;
    jack_port_t* _port = nullptr;
    JackCycleClock _clock;
    std::atomic<uint32_t> _cycles{0};  // process callbacks run
};

}  // namespace korvex::midi
