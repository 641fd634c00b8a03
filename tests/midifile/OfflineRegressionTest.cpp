// Audio regression: a fixed MIDI file (reference/regression.mid) rendered offline through
// the Zuna instrument into a 16-bit WAV must match the stored render
// (reference/regression.flac, 16-bit stereo) frame by frame within a small tolerance, from
// the first frame to a while after the file's end.
//
// After a deliberate change of the sound, regenerate both files into the source tree with
//     KX_UPDATE_MIDI_REFERENCE=1 ctest -R midifile_regression_tests
// (or run the test program with that variable set), listen to the new render, and commit it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sndfile.h>

#include "OfflineRenderSession.h"
#include "RegressionFile.h"
#include "SmfWriter.h"

using namespace midifile_test;
using korvex::test::OfflineRender;
using korvex::test::OfflineRenderFixture;
using korvex::test::op;
using korvex::test::renderOffline;

namespace {

constexpr int kRate = OfflineRenderFixture::kRate;
constexpr uint32_t kBlock = OfflineRenderFixture::kBlock;
// The file lasts 4 quarter notes at 150 BPM and 3 at 120: 3.1 s. The compared stretch goes
// on for 0.4 s more, over the ends the player sends and the voices' release.
constexpr int64_t kComparedFrames = static_cast<int64_t>(3.5 * kRate);
// Whole seconds the recording must hold before the render stops: the compared stretch,
// however fast or slow the render thread ran past the end.
constexpr uint32_t kRecordedSeconds = 4;
// At most this far apart in any sample (16-bit steps; about -60 dB of full scale) and
// this far in root mean square: rounding differences of another compiler or C library
// pass, a note that moves by one frame or sounds otherwise does not.
constexpr int kMaxStepDifference = 32;
constexpr double kMaxRmsStepDifference = 2.0;

const std::string kReferenceFolder = KX_MIDIFILE_REFERENCE_DIR;
const std::string kReferenceMidi = kReferenceFolder + "/regression.mid";
const std::string kReferenceRender = kReferenceFolder + "/regression.flac";

struct Audio {
    int channels = 0;
    int64_t frames = 0;
    std::vector<short> samples;  // interleaved
};

Audio readAudio(const std::string& path, int64_t maxFrames)
{
    Audio audio;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return audio;
    audio.channels = info.channels;
    audio.frames = std::min<int64_t>(info.frames, maxFrames);
    audio.samples.resize(static_cast<size_t>(audio.frames * info.channels));
    audio.frames = sf_readf_short(file, audio.samples.data(), audio.frames);
    sf_close(file);
    return audio;
}

bool writeReference(const std::string& path, const Audio& audio)
{
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = audio.channels;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    const sf_count_t written = sf_writef_short(file, audio.samples.data(), audio.frames);
    sf_close(file);
    return written == audio.frames;
}

bool updating()
{
    const char* update = std::getenv("KX_UPDATE_MIDI_REFERENCE");
    return update != nullptr && *update != '\0' && std::string(update) != "0";
}

class OfflineRegression : public OfflineRenderFixture {};

TEST_F(OfflineRegression, RenderMatchesTheStoredReference)
{
    if (updating())
        smf::writeFile(kReferenceMidi, regressionFile());
    ASSERT_TRUE(std::ifstream(kReferenceMidi).good()) << kReferenceMidi;

    const std::string wavPath = smf::testFolder() + "/regression.wav";
    const OfflineRender render = renderOffline(kReferenceMidi, wavPath, kRecordedSeconds);
    ASSERT_EQ(render.failedOpcode, 0);
    ASSERT_EQ(render.finalPosition, 1.0);

    const Audio rendered = readAudio(wavPath, kComparedFrames);
    ASSERT_EQ(rendered.channels, 2);
    ASSERT_EQ(rendered.frames, kComparedFrames) << "the render is shorter than the compared stretch";

    if (updating()) {
        ASSERT_TRUE(writeReference(kReferenceRender, rendered)) << kReferenceRender;
        GTEST_SKIP() << "reference written to " << kReferenceRender;
    }

    const Audio reference = readAudio(kReferenceRender, kComparedFrames);
    ASSERT_EQ(reference.channels, 2) << "no reference at " << kReferenceRender;
    ASSERT_EQ(reference.frames, kComparedFrames);

    int referencePeak = 0;
    int maxDifference = 0;
    int64_t worstFrame = 0;
    double squares = 0.0;
    for (size_t i = 0; i < rendered.samples.size(); ++i) {
        referencePeak = std::max(referencePeak, std::abs(static_cast<int>(reference.samples[i])));
        const int difference = std::abs(rendered.samples[i] - reference.samples[i]);
        squares += static_cast<double>(difference) * difference;
        if (difference > maxDifference) {
            maxDifference = difference;
            worstFrame = static_cast<int64_t>(i) / rendered.channels;
        }
    }
    const double rms = std::sqrt(squares / static_cast<double>(rendered.samples.size()));
    RecordProperty("max_step_difference", maxDifference);
    RecordProperty("rms_step_difference", std::to_string(rms));

    EXPECT_GT(referencePeak, 3000) << "the reference is (nearly) silent";
    EXPECT_LE(maxDifference, kMaxStepDifference) << "worst at frame " << worstFrame;
    EXPECT_LE(rms, kMaxRmsStepDifference);
}

}  // namespace
