// The fixed MIDI file of the audio regression test, as the code that first wrote it. The
// test plays the copy stored beside its reference render; this function only writes that
// copy anew when the reference is regenerated.
#pragma once

#include "SmfWriter.h"

namespace midifile_test {

// Format 1, 480 ticks per quarter note: a 4/4 bar at 150 BPM, then a 3/4 bar at 120 BPM
// (3.1 s in all). A breathed melody with pitch bends on channel 0, a two-note chord with a
// sustain pedal on channel 1, a short repeated note on channel 2.
inline smf::Bytes regressionFile()
{
    constexpr int q = 480;
    smf::Track conductor;
    conductor.tempo(0, 150).timeSignature(0, 4, 2).text(0, 3, "regression");
    conductor.tempo(4 * q, 120).timeSignature(0, 3, 2).endOfTrack(3 * q);

    smf::Track melody;
    melody.control(0, 0, 2, 40).noteOn(0, 0, 67, 100);
    melody.control(q / 4, 0, 2, 90).control(q / 4, 0, 2, 127);
    melody.raw(q / 4, {0xE0, 0x00, 0x50}).raw(q / 4, {0xE0, 0x00, 0x40});
    melody.noteOff(0, 0, 67).noteOn(0, 0, 71, 80).control(q / 2, 0, 2, 60);
    melody.noteOff(q / 2, 0, 71).noteOn(q / 4, 0, 74, 120);
    melody.noteOff(q + q / 4, 0, 74).noteOn(q, 0, 72, 90).control(q / 2, 0, 2, 30);
    melody.noteOff(q, 0, 72).endOfTrack(q / 2);

    smf::Track chord;
    chord.control(q, 1, 64, 127).noteOn(0, 1, 48, 70).noteOn(0, 1, 55, 70);
    chord.noteOff(2 * q, 1, 48).noteOff(0, 1, 55).control(q, 1, 64, 0);
    chord.noteOn(q / 2, 1, 50, 60).noteOff(q + q / 2, 1, 50).endOfTrack(0);

    smf::Track pulse;
    pulse.noteOn(q / 8, 2, 84, 50).noteOff(q / 8, 2, 84);
    for (int i = 0; i < 5; ++i)
        pulse.noteOn(q - q / 8, 2, 84, 50 + 12 * i).noteOff(q / 8, 2, 84);
    pulse.endOfTrack(0);

    return smf::file(1, q, {conductor, melody, chord, pulse});
}

}  // namespace midifile_test
