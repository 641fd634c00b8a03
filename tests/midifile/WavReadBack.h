// A rendered WAV file read back with libsndfile (its left channel as floats), and where
// its notes start.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <sndfile.h>

namespace wavtest {

struct Wav {
    int64_t frames = 0;
    int channels = 0;
    int format = 0;
    std::vector<float> left;
};

// Nothing (0 frames, 0 channels) when the file cannot be opened.
inline Wav readWav(const std::string& path)
{
    Wav wav;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return wav;
    wav.frames = info.frames;
    wav.channels = info.channels;
    wav.format = info.format;
    std::vector<float> interleaved(static_cast<size_t>(info.frames) * info.channels);
    sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    for (int64_t i = 0; i < info.frames; ++i)
        wav.left.push_back(interleaved[static_cast<size_t>(i * info.channels)]);
    return wav;
}

// Frames where sound starts after at least `quiet` frames of silence.
inline std::vector<int64_t> onsets(const std::vector<float>& x, float threshold, size_t quiet)
{
    std::vector<int64_t> result;
    size_t silent = quiet;
    for (size_t i = 0; i < x.size(); ++i) {
        if (std::fabs(x[i]) > threshold) {
            if (silent >= quiet)
                result.push_back(static_cast<int64_t>(i));
            silent = 0;
        } else {
            ++silent;
        }
    }
    return result;
}

}  // namespace wavtest
