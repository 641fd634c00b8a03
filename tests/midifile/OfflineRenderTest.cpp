// A MIDI file rendered offline through the Zuna instrument into a 16-bit WAV file, read
// back with libsndfile: its length is the file's, and its notes start where the file puts
// them; after the file's end the render keeps the sample rate's pace.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include <gtest/gtest.h>
#include <sndfile.h>

#include "OfflineRenderSession.h"
#include "SmfWriter.h"
#include "WavReadBack.h"

using korvex::test::OfflineRender;
using korvex::test::OfflineRenderFixture;
using korvex::test::op;
using korvex::test::renderOffline;
using wavtest::onsets;
using wavtest::readWav;
using wavtest::Wav;

namespace {

constexpr int kRate = OfflineRenderFixture::kRate;
constexpr uint32_t kBlock = OfflineRenderFixture::kBlock;

class OfflineMIDIRender : public OfflineRenderFixture {};

TEST_F(OfflineMIDIRender, WavHoldsTheFileWithItsNotesInPlace)
{
    // 100 BPM (0.6 s a quarter note), 3/4: notes at quarter notes 1, 2.5, 4.25 and 6, each
    // half a quarter note long; the file ends at 7.5, inside its third bar, which ends at 9.
    const int division = 480;
    smf::Track track;
    track.tempo(0, 100).timeSignature(0, 3, 2);
    const std::vector<double> starts = {1.0, 2.5, 4.25, 6.0};
    double at = 0.0;
    int key = 60;
    for (double start : starts) {
        track.noteOn(static_cast<uint32_t>((start - at) * division), 0, key, 110);
        track.noteOff(division / 2, 0, key);
        at = start + 0.5;
        key += 4;
    }
    track.endOfTrack(static_cast<uint32_t>((7.5 - at) * division));
    const std::string midi = smf::write("render.mid", smf::file(0, division, {track}));
    const std::string wavPath = smf::testFolder() + "/render.wav";

    const OfflineRender render = renderOffline(midi, wavPath);
    ASSERT_EQ(render.failedOpcode, 0);
    EXPECT_EQ(render.finalPosition, 1.0);

    const Wav wav = readWav(wavPath);
    ASSERT_EQ(wav.channels, 2);
    // A WAV take below 4 GiB: a WAV file with the extensible header.
    EXPECT_EQ(wav.format, SF_FORMAT_WAVEX | SF_FORMAT_PCM_16);
    // The player plays to the end of the last bar (9 quarter notes) and then stands; the
    // render thread goes on (silent) until the host's stop arrives, which audio start's
    // own pause of a quarter second delays: that tail follows.
    const double secondsPerQuarter = 0.6;
    const int64_t barsEnd = static_cast<int64_t>(9 * secondsPerQuarter * kRate);
    EXPECT_GE(wav.frames, barsEnd - kBlock);
    const size_t lastNoteEnd = static_cast<size_t>((starts.back() + 0.5) * secondsPerQuarter * kRate);
    const size_t decayed = lastNoteEnd + kRate;
    ASSERT_GT(wav.left.size(), decayed);
    float tailPeak = 0.0f;
    for (size_t i = decayed; i < wav.left.size(); ++i)
        tailPeak = std::max(tailPeak, std::fabs(wav.left[i]));
    EXPECT_EQ(tailPeak, 0.0f) << "nothing sounds after the file";
    RecordProperty("frames_behind_the_file", std::to_string(wav.frames - barsEnd));

    const std::vector<int64_t> found = onsets(wav.left, 1e-3f, kRate / 10);
    ASSERT_EQ(found.size(), starts.size());
    for (size_t i = 0; i < starts.size(); ++i) {
        const int64_t expected = static_cast<int64_t>(std::lround(starts[i] * secondsPerQuarter * kRate));
        EXPECT_NEAR(static_cast<double>(found[i]), static_cast<double>(expected), kBlock)
            << "note " << i << " at " << starts[i];
    }
}

TEST_F(OfflineMIDIRender, TimeCodeFilePlaysItsNotesAtTheirSeconds)
{
    // 25 frames per second of 40 ticks: 1000 ticks a second. Notes at 0.5, 1.3 and 2.05 s,
    // each 0.2 s long; a tempo event of 40 BPM on the way, which such a file ignores.
    smf::Track track;
    track.tempo(0, 40);
    const std::vector<double> starts = {0.5, 1.3, 2.05};
    double at = 0.0;
    int key = 62;
    for (double start : starts) {
        track.noteOn(static_cast<uint32_t>(std::lround((start - at) * 1000)), 0, key, 110);
        track.noteOff(200, 0, key);
        at = start + 0.2;
        key += 5;
    }
    track.endOfTrack(100);
    const std::string midi = smf::write("timecode.mid", smf::file(0, 0xE728, {track}));
    const std::string wavPath = smf::testFolder() + "/timecode.wav";

    const OfflineRender render = renderOffline(midi, wavPath);
    ASSERT_EQ(render.failedOpcode, 0);
    EXPECT_EQ(render.finalPosition, 1.0);
    const Wav wav = readWav(wavPath);
    const std::vector<int64_t> found = onsets(wav.left, 1e-3f, kRate / 10);
    ASSERT_EQ(found.size(), starts.size());
    for (size_t i = 0; i < starts.size(); ++i)
        EXPECT_NEAR(static_cast<double>(found[i]), starts[i] * kRate, kBlock) << "note " << i << " at " << starts[i] << " s";
}

TEST_F(OfflineMIDIRender, AfterTheFileTheRenderKeepsTheSampleRatesPace)
{
    // One bar of 4/4 at 120 BPM: 2 seconds, rendered at once; the 2 seconds the recording
    // goes on after it take as long as they last.
    smf::Track track;
    track.tempo(0, 120).timeSignature(0, 4, 2).noteOn(0, 0, 60, 100).noteOff(480, 0, 60).endOfTrack(480 * 2);
    const std::string midi = smf::write("paced.mid", smf::file(0, 480, {track}));
    const std::string wavPath = smf::testFolder() + "/paced.wav";

    const auto start = std::chrono::steady_clock::now();
    const OfflineRender render = renderOffline(midi, wavPath, 4);
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(render.failedOpcode, 0);
    EXPECT_EQ(render.finalPosition, 1.0);
    EXPECT_LT(render.renderSeconds, 1.0) << "the file itself is rendered without pacing";
    // Without pacing all of it takes the quarter second that audio start pauses.
    EXPECT_GE(total, 1.9);
    EXPECT_LT(total, 3.0);
    const Wav wav = readWav(wavPath);
    EXPECT_GE(wav.frames, 4 * kRate);
    EXPECT_LT(wav.frames, 4 * kRate + kRate / 5);
}

}  // namespace
