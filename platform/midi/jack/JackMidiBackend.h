// JACK MIDI: inputs are the MIDI ports of other clients that produce data, outputs the
// ones that take it. Each open port is a JACK client of its own with one port
// connected to the chosen one, so that closing it (jack_client_close) is also the end
// of its process callbacks.
#pragma once

#include "../MidiBackend.h"

namespace korvex::midi {

class JackMidiBackend : public MidiBackend {
public:
    const char* name() const override { return "JACK"; }
    void listPorts(std::vector<MidiPortEntry>& inputs, std::vector<MidiPortEntry>& outputs) override;
    MMRESULT openInput(const MidiPortEntry& port, MidiInputFeed& feed,
                       std::unique_ptr<MidiInputConnection>& connection) override;
    MMRESULT openOutput(const MidiPortEntry& port,
                        std::unique_ptr<MidiOutputConnection>& connection) override;
};

}  // namespace korvex::midi
