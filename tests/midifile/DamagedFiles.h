// Damaged and hostile Standard MIDI Files: what each should give, and a line its reading
// must leave in the log.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "SmfWriter.h"

namespace midifile_test {

// Each reads to a clean result with a line that says why.
struct DamagedCase {
    const char* name;
    smf::Bytes bytes;
    bool loads;        // read and init both succeed: the player loads it
    const char* line;  // a piece of a message ("L:text", L the level) that the log must hold
    double length;     // in quarter notes, when it loads
};

inline void PrintTo(const DamagedCase& c, std::ostream* out) { *out << c.name; }

inline smf::Bytes truncated()
{
    smf::Track track;
    track.noteOn(0, 0, 60, 100).noteOff(96 * 3, 0, 60).noteOn(0, 0, 62, 100).endOfTrack(96);
    smf::Bytes bytes = smf::file(1, 96, {track});
    bytes.resize(bytes.size() - 6);  // cut inside the last note-on
    return bytes;
}

// A format 1 file of one track.
inline smf::Bytes oneTrack(const smf::Track& track, int division = 96, int format = 1)
{
    return smf::file(format, division, {track});
}

inline std::vector<DamagedCase> damagedCases()
{
    using smf::Track;
    const std::string text = "RIFF....WAVEfmt definitely not a MIDI file";
    return {
        {"truncatedTrack", truncated(), true, "I:MIDIfile reader error: premature EOF", 3.0},
        {"noEndOfTrack", oneTrack(Track().noteOn(0, 0, 60, 100).noteOff(96 * 5, 0, 60)), true,
         "W:MIDIfile track 0 has no end of track, it ends at: 5", 5.0},
        {"divisionZero", oneTrack(Track().noteOn(10, 0, 60, 100).endOfTrack(10), 0), false,
         "E:MIDIfile header gives 0 ticks per quarter note, not loaded", 0.0},
        {"numeratorZero", oneTrack(Track().timeSignature(0, 0, 2).endOfTrack(96 * 8)), true,
         "W:MIDIFile: time signature 0/4 at ppq:0 ignored", 8.0},
        {"denominatorPower31", oneTrack(Track().timeSignature(0, 4, 31).endOfTrack(96 * 8)), true,
         "W:MIDIFile: time signature 4/2.14748e+09 at ppq:0 ignored", 8.0},
        {"denominatorPower255", oneTrack(Track().timeSignature(0, 4, 255).endOfTrack(96 * 8)), true,
         "W:MIDIFile: time signature 4/5.7896e+76 at ppq:0 ignored", 8.0},
        // Legal bytes, but bars of a billionth of a quarter note.
        {"denominatorPower30", oneTrack(Track().timeSignature(0, 4, 30).endOfTrack(96 * 8)), false,
         "E:MIDIFile( ", 0.0},
        {"hugeDelta", oneTrack(Track().noteOn(0x0FFFFFFF, 0, 60, 100).endOfTrack(0x0FFFFFFF), 1), false,
         "E:MIDIFile( ", 0.0},
        {"hugeSignatureTime", oneTrack(Track().timeSignature(0x0FFFFFFF, 3, 2).endOfTrack(0)), false,
         "E:MIDIFile( ", 0.0},
        {"notAMIDIFile", smf::Bytes(text.begin(), text.end()), true, "I:MIDIfile reader error: expecting MThd",
         4.0},
        {"empty", {}, true, "I:MIDIfile reader error: EOF while expecting MThd", 4.0},
        // The library's reader takes a tempo's three bytes (a signature's four) from its
        // message buffer whatever the event's length says.
        {"emptyTempoFirst", oneTrack(Track().meta(0, 0x51, {}).meta(0, 0x58, {}).endOfTrack(96 * 2)), true,
         "I:MIDIfile EOT at: 2", 2.0},
        {"formatTwo", oneTrack(Track().endOfTrack(96), 96, 2), true,
         "I:MIDIfile reader error: file format 2 not implemented", 1.0},
        {"runningStatusFirst", oneTrack(Track().raw(0, {0x3C, 0x40}).endOfTrack(96)), true,
         "I:MIDIfile reader error: unexpected running status", 4.0},
        {"moreTracksThanWritten", smf::file(1, 96, {Track().endOfTrack(96 * 2)}, 60000), true,
         "W:MIDIFile: 59999 of 60000 tracks are not in the file, taken as empty", 2.0},
    };
}

}  // namespace midifile_test
