// One open sequencer input: a client with one port subscribed to the source, and a
// reader thread of its own that turns the sequencer's events back into the byte stream
// and hands it to the feed, stamped on arrival.
#pragma once

#include "../MidiBackend.h"

#include <alsa/asoundlib.h>

#include <thread>

namespace korvex::midi {

class AlsaSeqInput : public MidiInputConnection {
public:
    // MMSYSERR_NODRIVER when the sequencer or the source port is gone.
    static MMRESULT open(const std::string& source, MidiInputFeed& feed,
                         std::unique_ptr<MidiInputConnection>& connection);
    ~AlsaSeqInput() override;

private:
    explicit AlsaSeqInput(MidiInputFeed& feed) : _feed(feed) {}
    void run();

    MidiInputFeed& _feed;
    snd_seq_t* _seq = nullptr;
    snd_midi_event_t* _decoder = nullptr;
    int _wake = -1;  // eventfd that ends the reader thread
    std::thread _thread;
};

}  // namespace korvex::midi
