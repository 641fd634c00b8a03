// The ordered table of MIDI backends: inputs and outputs are listed backend by backend
// in this order.
#include "MidiBackend.h"

#include "alsa/AlsaSeqBackend.h"
#include "jack/JackMidiBackend.h"

namespace korvex::midi {

std::span<MidiBackend* const> midiBackends()
{
    static AlsaSeqBackend alsa;
    static JackMidiBackend jack;
    static MidiBackend* const table[] = {&alsa, &jack};
    return table;
}

}  // namespace korvex::midi
