#pragma once
// The test's own JACK MIDI client: sends events to the simulated controller's input
// port and records what arrives from its output port, with the frame time of each.
// The process callback takes a mutex: good enough for a test peer, never for the
// product's audio path.

#include <jack/jack.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace zefsimtest {

using Bytes = std::vector<uint8_t>;

class MidiPeer {
public:
    struct Message {
        Bytes bytes;
        jack_nframes_t frame = 0; // frame time at which it arrived
    };

    MidiPeer() = default;
    ~MidiPeer();
    MidiPeer(const MidiPeer&) = delete;
    MidiPeer& operator=(const MidiPeer&) = delete;

    bool open(const std::string& clientName);
    // Connects our output to the controller's input and its output to our input.
    bool connect(const std::string& simInput, const std::string& simOutput);
    jack_client_t* client() const { return _client; }

    // Queues events; those queued together go out in one block, in order.
    void send(const std::vector<Bytes>& events);
    void send(const Bytes& event) { send(std::vector<Bytes>{event}); }

    // Waits until at least count messages have arrived (or timeoutMs passed) and
    // returns everything received so far.
    std::vector<Message> waitFor(size_t count, int timeoutMs = 3000);
    // Takes the received messages out.
    std::vector<Message> take();

private:
    static int processThunk(jack_nframes_t frames, void* self);
    int process(jack_nframes_t frames);

    jack_client_t* _client = nullptr;
    jack_port_t* _out = nullptr;
    jack_port_t* _in = nullptr;
    std::mutex _mutex;
    std::condition_variable _arrived;
    std::deque<Bytes> _outgoing;
    std::vector<Message> _received;
};

} // namespace zefsimtest
