// One open sequencer output: a client with one port subscribed to the destination.
// send() encodes the bytes into sequencer events and writes them directly, without
// waiting (the handle is non-blocking): a full sequencer queue makes it answer false.
#pragma once

#include "../MidiBackend.h"

#include <alsa/asoundlib.h>

namespace korvex::midi {

class AlsaSeqOutput : public MidiOutputConnection {
public:
    static MMRESULT open(const std::string& destination, std::unique_ptr<MidiOutputConnection>& connection);
    ~AlsaSeqOutput() override;
    bool send(const uint8_t* bytes, size_t count) override;
    size_t maxSend() const override;

private:
    AlsaSeqOutput() = default;

    snd_seq_t* _seq = nullptr;
    snd_midi_event_t* _encoder = nullptr;
    int _port = -1;
};

}  // namespace korvex::midi
