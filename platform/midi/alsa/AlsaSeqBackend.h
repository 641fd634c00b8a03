// The ALSA sequencer: inputs are the ports we may subscribe to for reading, outputs the
// ones we may write to; private ports (NO_EXPORT), the system client's and our own are
// left out. Hardware ports come first, the kernel's "Midi Through" loopback last. Where
// the sequencer device cannot be opened (no /dev/snd/seq), it lists nothing. Each open
// port has a sequencer client of its own.
#pragma once

#include "../MidiBackend.h"

namespace korvex::midi {

class AlsaSeqBackend : public MidiBackend {
public:
    const char* name() const override { return "ALSA"; }
    void listPorts(std::vector<MidiPortEntry>& inputs, std::vector<MidiPortEntry>& outputs) override;
    MMRESULT openInput(const MidiPortEntry& port, MidiInputFeed& feed,
                       std::unique_ptr<MidiInputConnection>& connection) override;
    MMRESULT openOutput(const MidiPortEntry& port,
                        std::unique_ptr<MidiOutputConnection>& connection) override;
};

}  // namespace korvex::midi
