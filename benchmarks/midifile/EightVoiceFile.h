// The benchmarks' dense MIDI file, the folder they work in and the length of the WAV
// files they render. The file: 3 minutes at 120 BPM in 4/4 (90 bars), eight lines on
// eight channels, each always sounding a note (the next starts as the previous ends), with
// notes of an eighth to a half note, velocities that vary, and a few controller changes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <sndfile.h>

#include "SmfWriter.h"

namespace midifile_bench {

constexpr double kEightVoiceSeconds = 180.0;

// A folder of that name in the temporary folder, made on first use.
inline std::filesystem::path workFolder(const std::string& name)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(path);
    return path;
}

// The frames the WAV file's header counts; 0 when it cannot be read.
inline int64_t wavFrames(const std::string& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return 0;
    sf_close(file);
    return info.frames;
}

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
