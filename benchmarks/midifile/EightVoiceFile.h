// The benchmarks' dense MIDI file: 3 minutes at 120 BPM in 4/4 (90 bars), eight lines on
// eight channels, each always sounding a note (the next starts as the previous ends), with
// notes of an eighth to a half note, velocities that vary, and a few controller changes.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "SmfWriter.h"

namespace midifile_bench {

constexpr double kEightVoiceSeconds = 180.0;

// Writes the file to path (once per process and path is enough) and returns the path.
inline std::string writeEightVoiceFile(const std::string& path)
{
    const int division = 480;
    const int totalTicks = 360 * division;
    static const int kScale[] = {0, 2, 4, 5, 7, 9, 11, 12};
    std::vector<smf::Track> tracks(9);
    tracks[0].tempo(0, 120).timeSignature(0, 4, 2).text(0, 3, "benchmark").endOfTrack(totalTicks);
    for (int voice = 0; voice < 8; ++voice) {
        smf::Track& track = tracks[voice + 1];
        track.control(0, voice, 7, 100).control(0, voice, 10, 16 * voice);
        const int lengths[] = {240, 480, 240, 720, 960, 240, 480, 480};
        int at = 0;
        int step = 0;
        while (at < totalTicks) {
            const int length = std::min(lengths[(step + voice) % 8], totalTicks - at);
            const int key = 40 + voice * 5 + kScale[(step * 3 + voice) % 8];
            track.noteOn(0, voice, key, 70 + (step * 11 + voice * 7) % 50);
            if (step % 16 == 0)
                track.control(0, voice, 1, (step * 5) % 128);
            track.noteOff(static_cast<uint32_t>(length), voice, key);
            at += length;
            ++step;
        }
        track.endOfTrack(0);
    }
    return smf::writeFile(path, smf::file(1, division, tracks));
}

}  // namespace midifile_bench
