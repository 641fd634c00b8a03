// A file of tempo and time-signature changes, and where its events land when it is played
// in blocks of 0.01 s.
#pragma once

#include <cstdint>
#include <vector>

#include "SmfWriter.h"

namespace midifile_test {

constexpr int kTicks = 1000;  // per quarter note: a tick is a thousandth

// 120 BPM and 4/4 from the start, 60 BPM from quarter note 1.01, 3/4 from 4, the end at 6;
// notes on channels 0 to 3, in one track (format 0) or beside a conductor track (format 1).
inline smf::Bytes tempoFile(int format)
{
    if (format == 0) {
        smf::Track merged;
        merged.tempo(0, 120).timeSignature(0, 4, 2);
        merged.noteOn(10, 0, 60, 100).noteOff(100, 0, 60);                // 0.010, 0.110
        merged.noteOn(895, 1, 61, 90).tempo(5, 60).noteOn(2, 2, 62, 80);  // 1.005, 1.010, 1.012
        merged.noteOff(93, 1, 61).noteOff(0, 2, 62);                      // 1.105
        merged.noteOn(898, 3, 63, 70).noteOff(100, 3, 63);                // 2.003, 2.103
        merged.timeSignature(4000 - 2103, 3, 2).endOfTrack(2000);         // 4, 6
        return smf::file(0, kTicks, {merged});
    }
    smf::Track conductor;
    conductor.tempo(0, 120).timeSignature(0, 4, 2).tempo(1010, 60).timeSignature(4000 - 1010, 3, 2).endOfTrack(2000);
    smf::Track notes;
    notes.noteOn(10, 0, 60, 100).noteOff(100, 0, 60);
    notes.noteOn(895, 1, 61, 90).noteOn(7, 2, 62, 80);
    notes.noteOff(93, 1, 61).noteOff(0, 2, 62);
    notes.noteOn(898, 3, 63, 70).noteOff(100, 3, 63);
    notes.endOfTrack(6000 - 2103);
    return smf::file(1, kTicks, {conductor, notes});
}

struct TempoFileEvent {
    int block;
    uint8_t status;
    uint8_t key;
    uint32_t frame;
};

// The events of tempoFile in the first 160 blocks.
inline const std::vector<TempoFileEvent>& tempoFileEvents()
{
    // 120 BPM: a block is 0.02 quarter notes, frame = (time - block start) / 0.02 * 440.
    // From 1.01 on at 60 BPM, and already in the block that holds the change (from 1.00):
    // 0.01 per block.
    static const std::vector<TempoFileEvent> events = {
        {0, 0x90, 60, 220},   // 0.010 in [0, 0.02)
        {5, 0x80, 60, 220},   // 0.110 in [0.10, 0.12)
        {50, 0x91, 61, 220},  // 1.005 in [1.00, 1.01)
        {51, 0x92, 62, 88},   // 1.012 in [1.01, 1.02)
        {60, 0x81, 61, 220},  // 1.105 in [1.10, 1.11)
        {60, 0x82, 62, 220},
        {150, 0x93, 63, 132}, // 2.003 in [2.00, 2.01)
    };
    return events;
}

}  // namespace midifile_test
