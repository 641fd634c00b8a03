// One open JACK MIDI output: a client with one output port connected to the
// destination. send() (any one thread at a time, real-time ones included) queues
// messages in a lock-free ring; the process callback writes them into the port's
// buffer, each as one event, splitting only a message larger than one event can be.
// open() returns once the connection carries data.
#pragma once

#include "../ByteRing.h"
#include "../MidiBackend.h"

#include <jack/jack.h>

#include <atomic>

namespace korvex::midi {

class JackMidiOutput : public MidiOutputConnection {
public:
    static MMRESULT open(const std::string& destination, std::unique_ptr<MidiOutputConnection>& connection);
    ~JackMidiOutput() override;
    bool send(const uint8_t* bytes, size_t count) override;
    size_t maxSend() const override;

private:
    JackMidiOutput();
    static int process(jack_nframes_t nframes, void* self);
    static void shutdown(void* self);

    jack_client_t* _client = nullptr;
    jack_port_t* _port = nullptr;
    ByteRing _ring;                       // records: 32-bit length, then the bytes
    size_t _sentOfRecord = 0;             // process thread only
    std::atomic<uint32_t> _cycles{0};     // process callbacks run
    std::atomic<bool> _serverGone{false};
};

}  // namespace korvex::midi
