#pragma once
// The simulated controller's JACK MIDI client: an input port (what the host sends to
// the controller) and an output port (what the controller sends to the host), both
// named after the product so that a host's search for "Zef USB" finds them.
//
// Threads:
//   - open(), close() and every other public member: the control thread.
//   - process() runs in JACK's process thread. It copies each incoming event into the
//     input ring, writes the queued replies (at offset 0) and the due events of the
//     playing phrase into the output buffer, and nudges the control thread through an
//     event file descriptor. It never allocates, locks or blocks; the rings are
//     single-producer single-consumer and phrases change hands through atomics.

#include "ByteRing.h"

#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace korvex::zefsim {

// A phrase ready to play: events with their frame offsets from the phrase's start,
// channel already in the status bytes. Built and freed by the control thread, read by
// the process thread while it plays.
struct Phrase {
    struct Event {
        uint32_t frame = 0;
        uint8_t bytes[3] = {0, 0, 0};
        uint8_t size = 0;
    };
    std::vector<Event> events;
    size_t next = 0;             // process thread only
    jack_nframes_t start = 0;    // process thread only: frame time of the first block
};

class SimClient {
public:
    // Port short names; with a client name of 23 bytes or less the full port names
    // "<client>:<port>" stay within 31 bytes.
    static constexpr const char* kInputPortName = "Zef USB MIDI In";
    static constexpr const char* kOutputPortName = "Zef USB MIDI Out";

    SimClient();
    ~SimClient();
    SimClient(const SimClient&) = delete;
    SimClient& operator=(const SimClient&) = delete;

    // Connects to the server (serverName may be empty: JACK_DEFAULT_SERVER or the
    // default), registers both ports and activates. False with a reason in error.
    bool open(const std::string& clientName, const std::string& serverName, std::string& error);
    void close();

    std::string clientName() const;       // as the server granted it
    std::string inputPortName() const;    // full names
    std::string outputPortName() const;
    uint32_t sampleRate() const;

    // Readable whenever the process thread has handed something over (input, a
    // finished phrase) or the server has gone; the control thread drains it.
    int wakeFd() const { return _wakeFd; }
    void drainWake();

    // The oldest event that came in, copied to out (room for cap bytes); its size, 0
    // when none is waiting. An event larger than cap is dropped and counted.
    size_t takeInput(uint8_t* out, size_t cap);
    // Queues one message for the output port; false when the ring is full.
    bool send(const uint8_t* bytes, size_t size);

    // Hands a phrase to the process thread, which starts it in its next block. False
    // (phrase not taken) while another one is still playing.
    bool startPhrase(Phrase* phrase);
    // The phrase the process thread has finished with, or null; ownership returns.
    Phrase* takeFinishedPhrase();
    bool phraseInFlight() const { return _phraseInFlight; }

    bool outputConnected() const;
    bool serverGone() const { return _serverGone.load(std::memory_order_acquire); }
    unsigned inputOverflows() const { return _inputOverflows.load(std::memory_order_relaxed); }

private:
    static int processThunk(jack_nframes_t frames, void* self);
    static void shutdownThunk(void* self);
    int process(jack_nframes_t frames);
    void playPhrase(void* outBuffer, jack_nframes_t frames);
    void wake();

    jack_client_t* _client = nullptr;
    jack_port_t* _input = nullptr;
    jack_port_t* _output = nullptr;
    int _wakeFd = -1;

    ByteRing _inputRing;
    ByteRing _outputRing;
    std::atomic<unsigned> _inputOverflows{0};
    std::atomic<bool> _serverGone{false};

    std::atomic<Phrase*> _pendingPhrase{nullptr};
    std::atomic<Phrase*> _finishedPhrase{nullptr};
    Phrase* _playingPhrase = nullptr;   // process thread only
    bool _phraseInFlight = false;       // control thread only
};

} // namespace korvex::zefsim
