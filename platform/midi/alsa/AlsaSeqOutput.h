// One open sequencer output: a client of its own (AlsaSeqClient) whose private port is
// subscribed to the destination, and a writer thread.
//
// send() (any one thread at a time, real-time ones included: it never waits, allocates
// or takes a lock) copies the bytes into a lock-free ring, whole or not at all, and
// wakes the writer. The writer encodes them into sequencer events of at most 256 bytes
// (the kernel's own event size, so System Exclusive goes out in 256-byte chunks that a
// hardware port's buffer and a receiver's pool can take) and writes them. A receiver
// that is full is retried for a while; what it still refuses then is given up and
// logged. System Exclusive to a hardware port goes no faster than MIDI's wire rate,
// since its raw MIDI buffer drops what does not fit. When the destination goes
// (System:Announce), that is logged, what was queued is dropped, and send() answers
// false from then on.
#pragma once

#include "../ByteRing.h"
#include "../MidiBackend.h"
#include "AlsaSeqClient.h"

#include <alsa/asoundlib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace korvex::midi {

class AlsaSeqOutput : public MidiOutputConnection {
public:
    static MMRESULT open(const std::string& destination, std::unique_ptr<MidiOutputConnection>& connection);
    // Lets the writer finish what is queued (for a short while at most), then closes.
    ~AlsaSeqOutput() override;
    bool send(const uint8_t* bytes, size_t count) override;
    size_t maxSend() const override;

private:
    using Clock = std::chrono::steady_clock;

    AlsaSeqOutput();
    void run();
    void readAnnouncements();
    // Writes what it can; returns how long to wait before trying again (zero: the ring
    // is empty, wait for a wake).
    Clock::duration writeSome(Clock::time_point now);
    bool takeRecord();
    void giveUp(const char* why);
    void wake();

    AlsaSeqClient _client;
    snd_midi_event_t* _encoder = nullptr;
    ByteRing _ring;                          // records: 32-bit length, then the bytes
    int _wake = -1;                          // eventfd: the ring has data, or closing
    std::atomic<bool> _closing{false};
    std::atomic<bool> _gone{false};
    std::thread _thread;

    // Writer thread only.
    std::unique_ptr<uint8_t[]> _record;      // the record being written
    size_t _recordLength = 0;
    size_t _recordDone = 0;                  // bytes of it encoded
    size_t _written = 0;                     // bytes of it whose events are written
    bool _haveEvent = false;                 // _event is encoded and not yet written
    snd_seq_event_t _event{};
    Clock::time_point _fullSince{};          // the receiver first refused _event
    bool _refused = false;
    Clock::time_point _wireFree{};           // a hardware port's wire is busy until then
};

}  // namespace korvex::midi
