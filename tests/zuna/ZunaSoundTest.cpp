// What the instrument plays: pitch, breath and velocity loudness, brightness, pitch
// bend, legato, event timing to the frame, determinism and full event blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "PresetChunk.h"
#include "SignalAnalysis.h"
#include "ZunaHost.h"

using namespace zunatest;
using korvex::Zuna::Preset::Param;

namespace {

constexpr int kRate = 48000;
constexpr size_t ms(double milliseconds) { return static_cast<size_t>(milliseconds * kRate / 1000.0); }

double noteFrequency(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Share of the signal's energy in its first difference: grows with upper harmonics.
double brightness(const std::vector<float>& x, size_t begin, size_t length)
{
    std::vector<float> d(length);
    for (size_t i = 0; i < length; ++i) {
        d[i] = x[begin + i] - x[begin + i - 1];
    }
    return rms(d, 0, length) / rms(x, begin, length);
}

double steadyRms(const std::vector<TimedEvent>& events)
{
    ZunaHost host;
    Stereo out = host.render(events, ms(300));
    return rms(out.left, ms(100), ms(200));
}

std::unique_ptr<ZunaHost> hostWith(const PresetValues& values)
{
    auto host = std::make_unique<ZunaHost>();
    EXPECT_EQ(host->loadChunk(makeChunk(values)), KSE_RESULT_OK);
    return host;
}

}  // namespace

struct PitchCase {
    int note;
    bool withBreath;
};

class ZunaPitch : public testing::TestWithParam<PitchCase> {};

TEST_P(ZunaPitch, FundamentalMatchesThePlayedNote)
{
    const PitchCase c = GetParam();
    std::vector<TimedEvent> events;
    if (c.withBreath) {
        events.push_back(breath(0, 3, 100));
    }
    events.push_back(noteOn(0, 3, c.note, 100));
    ZunaHost host;
    Stereo out = host.render(events, ms(400));
    const double expected = noteFrequency(c.note);
    EXPECT_NEAR(fundamental(out.left, ms(200), ms(200), kRate), expected, expected * 0.003);
    EXPECT_NEAR(fundamental(out.right, ms(200), ms(200), kRate), expected, expected * 0.003);
}

INSTANTIATE_TEST_SUITE_P(Notes, ZunaPitch,
                         testing::Values(PitchCase{40, false}, PitchCase{57, false},
                                         PitchCase{69, false}, PitchCase{81, false},
                                         PitchCase{96, false}, PitchCase{45, true},
                                         PitchCase{69, true}, PitchCase{88, true}));

TEST(ZunaBreath, ZeroIsSilenceAndRisingBreathSounds)
{
    ZunaHost host;
    Stereo out = host.render({breath(0, 0, 0), noteOn(0, 0, 60, 100), breath(ms(300), 0, 127),
                              breath(ms(600), 0, 0)},
                             ms(900));
    EXPECT_TRUE(allZero(out.left, 0, ms(300)) && allZero(out.right, 0, ms(300)))
        << "a held note without breath is silent";
    EXPECT_GT(rms(out.left, ms(400), ms(150)), 0.02);
    // Breath back to 0: silent again after the short smoothing, the note still held.
    EXPECT_TRUE(allZero(out.left, ms(610), ms(290)) && allZero(out.right, ms(610), ms(290)));
}

TEST(ZunaBreath, FullBreathGivesTheFullLevel)
{
    // Breath 127 is the same loudness as the loudest note velocity: identical output.
    ZunaHost byBreath, byVelocity;
    Stereo a = byBreath.render({breath(0, 0, 127), noteOn(0, 0, 60, 20)}, ms(200));
    Stereo b = byVelocity.render({noteOn(0, 0, 60, 127)}, ms(200));
    EXPECT_EQ(a, b);
}

TEST(ZunaBreath, MoreBreathIsLouderAndBrighter)
{
    double lastRms = 0.0, lastBrightness = 0.0;
    for (int value : {8, 32, 64, 96, 127}) {
        ZunaHost host;
        Stereo out = host.render({breath(0, 0, value), noteOn(0, 0, 57, 100)}, ms(300));
        const double level = rms(out.left, ms(100), ms(200));
        const double tone = brightness(out.left, ms(100), ms(200));
        EXPECT_GT(level, lastRms * 1.2) << "breath " << value;
        EXPECT_GT(tone, lastBrightness) << "breath " << value;
        lastRms = level;
        lastBrightness = tone;
    }
}

TEST(ZunaVelocity, SetsLoudnessUntilTheChannelHasBreath)
{
    const double soft = steadyRms({noteOn(0, 0, 60, 20)});
    const double medium = steadyRms({noteOn(0, 0, 60, 60)});
    const double loud = steadyRms({noteOn(0, 0, 60, 127)});
    EXPECT_GT(soft, 0.0);
    EXPECT_GT(medium, soft * 1.5);
    EXPECT_GT(loud, medium * 1.5);

    // Breath on another channel leaves this one on velocity.
    EXPECT_DOUBLE_EQ(steadyRms({breath(0, 5, 0), noteOn(0, 0, 60, 60)}), medium);

    // Once the channel has breath, velocity no longer matters.
    ZunaHost a, b;
    EXPECT_EQ(a.render({breath(0, 0, 90), noteOn(0, 0, 60, 20)}, ms(200)),
              b.render({breath(0, 0, 90), noteOn(0, 0, 60, 120)}, ms(200)));
}

TEST(ZunaVelocity, ResetAllControllersAndRestartReturnTheChannelToVelocity)
{
    // Breath 0 would silence the note; after the channel's reset velocity sounds again.
    const double medium = steadyRms({noteOn(0, 0, 60, 60)});
    EXPECT_DOUBLE_EQ(steadyRms({breath(0, 0, 0), control(0, 0, 121, 0), noteOn(0, 0, 60, 60)}),
                     medium);

    ZunaHost host;
    host.render({breath(0, 0, 0)}, 256);
    host.restart();
    Stereo out = host.render({noteOn(0, 0, 60, 60)}, ms(300));
    EXPECT_DOUBLE_EQ(rms(out.left, ms(100), ms(200)), medium);
}

struct BendCase {
    int value14;
    double semitones;  // with the initial bend range of 2 semitones
};

class ZunaBend : public testing::TestWithParam<BendCase> {};

TEST_P(ZunaBend, ShiftsThePitch)
{
    const BendCase c = GetParam();
    ZunaHost host;
    Stereo out = host.render({pitchBend(0, 0, c.value14), noteOn(0, 0, 69, 100)}, ms(400));
    const double expected = noteFrequency(69.0 + c.semitones);
    EXPECT_NEAR(fundamental(out.left, ms(200), ms(200), kRate), expected, expected * 0.003);
}

INSTANTIATE_TEST_SUITE_P(Values, ZunaBend,
                         testing::Values(BendCase{8192, 0.0}, BendCase{16383, 2.0 * 8191 / 8192},
                                         BendCase{0, -2.0}, BendCase{12288, 1.0}));

TEST(ZunaBend, ChangesASoundingNote)
{
    ZunaHost host;
    Stereo out = host.render({noteOn(0, 0, 69, 100), pitchBend(ms(300), 0, 0)}, ms(600));
    EXPECT_NEAR(fundamental(out.left, ms(100), ms(200), kRate), 440.0, 1.5);
    EXPECT_NEAR(fundamental(out.left, ms(350), ms(200), kRate), noteFrequency(67.0), 1.5);
}

// A bend acts from its own frame, wherever it falls between the instrument's control
// updates: the output is the same up to it and moves on at once (the phase at the bend's
// frame is the one already reached). Events on another channel change nothing at all,
// not even a (silent) note on there that the instrument must bring every voice up to.
TEST(ZunaBend, TakesEffectAtItsFrameAndOnlyOnItsChannel)
{
    const size_t frames = ms(60);
    ZunaHost plainHost;
    const Stereo plain = plainHost.render({noteOn(0, 0, 69, 100)}, frames);
    const auto firstDifference = [&](const Stereo& other) {
        size_t i = 0;
        while (i < frames && plain.left[i] == other.left[i] && plain.right[i] == other.right[i]) {
            ++i;
        }
        return i;
    };
    for (size_t at : {size_t{1000}, size_t{1013}, size_t{1031}, size_t{1300}}) {
        ZunaHost host;
        const Stereo bent = host.render({noteOn(0, 0, 69, 100), pitchBend(at, 0, 12288)}, frames);
        const size_t first = firstDifference(bent);
        EXPECT_GE(first, at) << "bend at " << at;
        EXPECT_LE(first, at + 1) << "bend at " << at;
    }
    ZunaHost busy;
    const Stereo elsewhere = busy.render({noteOn(0, 0, 69, 100), breath(37, 5, 90), pitchBend(500, 5, 0),
                                          breath(1001, 5, 0), noteOn(1500, 5, 60, 100)},
                                         frames);
    EXPECT_EQ(firstDifference(elsewhere), frames);
}

// A slow attack and a fast release make a new attack plain to see.
PresetValues slowAttack(int voiceMode)
{
    return PresetValues::initial()
        .set(Param::AttackMs, 200.0f)
        .set(Param::ReleaseMs, 5.0f)
        .set(Param::VoiceMode, static_cast<float>(voiceMode));
}

TEST(ZunaLegato, NewNoteTakesOverTheVoiceWithoutANewAttack)
{
    const std::vector<TimedEvent> phrase = {breath(0, 0, 100), noteOn(0, 0, 60, 100),
                                            noteOn(ms(400), 0, 67, 100),
                                            noteOff(ms(410), 0, 60)};
    for (int mode : {korvex::Zuna::Preset::VoiceModeLegato, korvex::Zuna::Preset::VoiceModeAuto}) {
        SCOPED_TRACE(mode);
        auto host = hostWith(slowAttack(mode));
        Stereo out = host->render(phrase, ms(800));
        EXPECT_NEAR(fundamental(out.left, ms(200), ms(180), kRate), noteFrequency(60), 1.0);
        EXPECT_NEAR(fundamental(out.left, ms(550), ms(200), kRate), noteFrequency(67), 1.0);
        const double before = rms(out.left, ms(350), ms(50));
        for (double at = 400; at < 480; at += 10) {
            EXPECT_GT(rms(out.left, ms(at), ms(10)), 0.8 * before) << "at " << at << " ms";
        }
    }
    // Played polyphonically the new note starts its own slow attack.
    auto poly = hostWith(slowAttack(korvex::Zuna::Preset::VoiceModePoly));
    Stereo out = poly->render(phrase, ms(800));
    EXPECT_LT(rms(out.left, ms(420), ms(20)), 0.5 * rms(out.left, ms(350), ms(50)));
}

TEST(ZunaLegato, ReleasingTheNewNoteReturnsToTheHeldOne)
{
    ZunaHost host;
    Stereo out = host.render({breath(0, 0, 100), noteOn(0, 0, 60, 100), noteOn(ms(200), 0, 64, 100),
                              noteOff(ms(500), 0, 64)},
                             ms(800));
    EXPECT_NEAR(fundamental(out.left, ms(300), ms(180), kRate), noteFrequency(64), 1.0);
    EXPECT_NEAR(fundamental(out.left, ms(600), ms(190), kRate), noteFrequency(60), 1.0);
    EXPECT_GT(rms(out.left, ms(500), ms(300)), 0.02) << "the held note keeps sounding";
}

TEST(ZunaLegato, ChannelsWithoutBreathPlayChordsInAutoMode)
{
    // Velocity channel: two held notes are two voices. Breath channel: one voice.
    const double single = steadyRms({noteOn(0, 0, 60, 100)});
    const double chord = steadyRms({noteOn(0, 0, 60, 100), noteOn(0, 0, 67, 100)});
    EXPECT_GT(chord, 1.25 * single);

    const double breathSingle = steadyRms({breath(0, 0, 100), noteOn(0, 0, 67, 100)});
    const double breathOverlap =
        steadyRms({breath(0, 0, 100), noteOn(0, 0, 60, 100), noteOn(0, 0, 67, 100)});
    EXPECT_NEAR(breathOverlap, breathSingle, 0.15 * breathSingle);
}

class ZunaOnset : public testing::TestWithParam<uint32_t> {};

TEST_P(ZunaOnset, EventAtOffsetKStartsAtFrameK)
{
    const uint32_t k = GetParam();
    ZunaHost host;
    Stereo out = host.render({noteOn(256 + k, 0, 60, 100)}, 3 * 256);
    EXPECT_EQ(firstNonZero(out.left), 256 + k);
    EXPECT_EQ(firstNonZero(out.right), 256 + k);
}

INSTANTIATE_TEST_SUITE_P(Offsets, ZunaOnset, testing::Values(0u, 1u, 37u, 128u, 255u));

TEST(ZunaOnset, LateAndBackwardOffsetsNeverMoveBackInTime)
{
    ZunaHost host;
    auto block = std::make_unique<KSE_EVENT_BLOCK>();
    std::vector<float> left(256), right(256);

    // An offset past the block takes effect on its last frame.
    block->count = 1;
    block->events[0] = {0x90, 60, 100, 0, 1000, 0, 0.0f};
    ASSERT_EQ(host.process(block.get(), left.data(), right.data(), 256), KSE_RESULT_OK);
    EXPECT_EQ(firstNonZero(left), 255u);

    // An offset below its predecessor's takes effect at the predecessor's frame.
    ZunaHost other;
    block->count = 2;
    block->events[0] = {0xB0, 7, 100, 0, 100, 0, 0.0f};
    block->events[1] = {0x90, 60, 100, 0, 50, 0, 0.0f};
    ASSERT_EQ(other.process(block.get(), left.data(), right.data(), 256), KSE_RESULT_OK);
    EXPECT_EQ(firstNonZero(left), 100u);
}

std::vector<TimedEvent> richPhrase()
{
    std::vector<TimedEvent> events;
    for (int channel = 0; channel < 3; ++channel) {
        events.push_back(breath(0, channel, 40));
        for (int step = 0; step < 12; ++step) {
            const uint64_t at = ms(60.0 * step + 17.0 * channel);
            events.push_back(noteOn(at, channel, 55 + channel * 5 + (step * 7) % 12, 90));
            events.push_back(breath(at + 300, channel, 40 + (step * 13) % 80));
            events.push_back(pitchBend(at + 700, channel, 8192 + (step % 3 - 1) * 2000));
            events.push_back(noteOff(at + ms(70), channel, 55 + channel * 5 + (step * 7) % 12));
        }
    }
    events.push_back(noteOn(ms(100), 9, 72, 110));  // a velocity voice alongside
    events.push_back(noteOff(ms(500), 9, 72));
    return events;
}

TEST(ZunaDeterminism, SameInputGivesTheSameOutput)
{
    ZunaHost a, b;
    const Stereo first = a.render(richPhrase(), ms(1000));
    EXPECT_GT(rms(first.left, 0, ms(1000)), 0.01);
    EXPECT_EQ(first, b.render(richPhrase(), ms(1000)));
    a.restart();
    EXPECT_EQ(first, a.render(richPhrase(), ms(1000))) << "a restarted engine plays afresh";
}

TEST(ZunaEvents, FullBlockOf1024EventsIsTakenWhole)
{
    // 255 groups of note on, breath, bend and note off, four groups to a frame, three
    // volume changes, then one more note on as the 1024th record, on the last frame.
    auto block = std::make_unique<KSE_EVENT_BLOCK>();
    block->count = KSE_MAX_EVENTS;
    for (uint32_t i = 0; i < 1020; ++i) {
        const uint32_t group = i / 4;
        const uint8_t channel = static_cast<uint8_t>(group % 16);
        const uint8_t note = static_cast<uint8_t>(36 + group % 48);
        const uint32_t frame = group / 4;
        switch (i % 4) {
        case 0: block->events[i] = {static_cast<uint8_t>(0x90 | channel), note, 100, 0, frame, 0, 0.0f}; break;
        case 1: block->events[i] = {static_cast<uint8_t>(0xB0 | channel), 2, static_cast<uint8_t>(1 + group % 127), 0, frame, 0, 0.0f}; break;
        case 2: block->events[i] = {static_cast<uint8_t>(0xE0 | channel), 0, static_cast<uint8_t>(group % 128), 0, frame, 0, 0.0f}; break;
        default: block->events[i] = {static_cast<uint8_t>(0x80 | channel), note, 0, 0, frame, 0, 0.0f}; break;
        }
    }
    for (uint32_t i = 1020; i < 1023; ++i) {
        block->events[i] = {0xB0, 7, 100, 0, 200, 0, 0.0f};
    }
    block->events[KSE_MAX_EVENTS - 1] = {0x9F, 90, 127, 0, 255, 0, 0.0f};

    auto renderTwoBlocks = [&](uint32_t count) {
        block->count = count;
        ZunaHost host;
        Stereo out;
        out.left.resize(512);
        out.right.resize(512);
        EXPECT_EQ(host.process(block.get(), out.left.data(), out.right.data(), 256), KSE_RESULT_OK);
        EXPECT_EQ(host.process(nullptr, out.left.data() + 256, out.right.data() + 256, 256),
                  KSE_RESULT_OK);
        return out;
    };
    const Stereo full = renderTwoBlocks(KSE_MAX_EVENTS);
    for (float v : full.left) {
        ASSERT_TRUE(std::isfinite(v));
    }
    const Stereo withoutLast = renderTwoBlocks(KSE_MAX_EVENTS - 1);
    // Every earlier note ended on the frame it began; only the last one sounds on.
    EXPECT_TRUE(allZero(withoutLast.left, 255, 257));
    EXPECT_GT(rms(full.left, 256, 256), 1e-5);
    EXPECT_EQ(std::vector<float>(full.left.begin(), full.left.begin() + 255),
              std::vector<float>(withoutLast.left.begin(), withoutLast.left.begin() + 255));
    EXPECT_NE(full.left[255], withoutLast.left[255]) << "the 1024th event starts at frame 255";

    // A count above the limit reads exactly the same 1024 records.
    EXPECT_EQ(renderTwoBlocks(0xFFFFFFFFu), full);
}
