// One open sequencer input: a client of its own (AlsaSeqClient) whose private port is
// subscribed to the source, and a reader thread that turns the source's events back
// into the byte stream and hands it to the feed, stamped on arrival.
//
// The client asks for the largest input pool, so that a burst (System Exclusive comes
// in events of up to 256 bytes, 11 pool cells each) waits for the reader instead of
// overflowing. Should the pool overflow all the same, the kernel clears it: that is
// logged (the first time; the count when the input closes), and a System Exclusive block
// that was open is ended as an error, since its middle is lost. Events of any client
// but the source are dropped. When the source goes (System:Announce), that is logged,
// an open block is ended as an error, and the input stays silent.
//
// open() and the destructor run on ordinary threads; the feed is called from the
// reader thread only, which logs from there (it is no real-time thread).
#pragma once

#include "../MidiBackend.h"
#include "AlsaSeqClient.h"

#include <alsa/asoundlib.h>

#include <atomic>
#include <memory>
#include <thread>

namespace korvex::midi {

class AlsaSeqInput : public MidiInputConnection {
public:
    // See AlsaSeqClient::open for the results.
    static MMRESULT open(const std::string& source, MidiInputFeed& feed,
                         std::unique_ptr<MidiInputConnection>& connection);
    // Ends the reader thread, even while the source floods it.
    ~AlsaSeqInput() override;

private:
    explicit AlsaSeqInput(MidiInputFeed& feed) : _feed(feed) {}
    void run();
    // False when the reader must end.
    bool readAll();
    void take(const snd_seq_event_t& event);
    void post(const uint8_t* bytes, size_t count);
    void cutOpenSysex();

    MidiInputFeed& _feed;
    AlsaSeqClient _client;
    snd_midi_event_t* _decoder = nullptr;
    std::unique_ptr<uint8_t[]> _bytes;  // one decoded event
    size_t _byteCapacity = 0;
    int _wake = -1;                     // eventfd that ends the reader thread
    std::atomic<bool> _closing{false};
    std::thread _thread;

    // Reader thread only.
    bool _sysexOpen = false;  // the stream posted so far ends inside a System Exclusive block
    bool _sourceGone = false;
    unsigned _overflows = 0;
};

}  // namespace korvex::midi
