// Reading a Standard MIDI File into a MIDIFile through portsmf's reader. The reader's own
// header stays inside MIDIFileReader.cpp: it defines macros (NOTEON, PROGRAM, ...) that
// would leak into every file that includes it.
#pragma once

#include <cstdio>

namespace korvex {

class MIDIFile;

// Parses the open file from its current position to its end into target: header, tracks,
// events, tempo changes and time signatures. The reader's complaints reach the log; a
// damaged file leaves what was read before the damage. False (error line) only when the
// header gives 0 ticks per quarter note or memory runs out: the target must not be used
// then. Application thread.
bool readStandardMIDIFile(MIDIFile& target, std::FILE* file);

}  // namespace korvex
