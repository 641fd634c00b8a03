// The MIDI file model on files of our own: events, tempo map, time signatures, bars, and
// files that are damaged or no MIDI files at all.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include <gtest/gtest.h>

#include "DamagedFiles.h"
#include "MIDIFileTestSupport.h"

using namespace korvex;
using namespace midifile_test;

namespace {

struct Bar {
    double start;
    double end;
    int numerator;
    int denominator;
};

std::vector<Bar> bars(const MIDIFile& file)
{
    std::vector<Bar> result;
    for (const MIDIMeasure& m : file.getMeasures())
        result.push_back({m.start, m.end, m.numerator, m.denominator});
    return result;
}

bool operator==(const Bar& a, const Bar& b)
{
    return a.start == b.start && a.end == b.end && a.numerator == b.numerator && a.denominator == b.denominator;
}

std::ostream& operator<<(std::ostream& out, const Bar& bar)
{
    return out << "{" << bar.start << "-" << bar.end << " " << bar.numerator << "/" << bar.denominator << "}";
}

struct Bytes3 {
    uint8_t status, data1, data2;
    bool operator==(const Bytes3& o) const { return status == o.status && data1 == o.data1 && data2 == o.data2; }
};

std::ostream& operator<<(std::ostream& out, const Bytes3& b)
{
    return out << std::hex << int(b.status) << " " << int(b.data1) << " " << int(b.data2) << std::dec;
}

std::vector<std::pair<double, Bytes3>> mergedEvents(const MIDIFile& file)
{
    std::vector<std::pair<double, Bytes3>> result;
    for (const auto& [time, event] : file.getMergedTrack().events) {
        Bytes3 b{};
        event->getBytes(b.status, b.data1, b.data2);
        result.emplace_back(time, b);
    }
    return result;
}

// The bar list of a file with signatures (tick, numerator, power of two) and its end.
struct BarCase {
    const char* name;
    int division;
    std::vector<std::array<int, 3>> signatures;
    uint32_t endTick;
    std::vector<Bar> expected;
    uint32_t expectedCount;
};

void PrintTo(const BarCase& c, std::ostream* out) { *out << c.name; }

class BarsOfFile : public ::testing::TestWithParam<BarCase> {};

TEST_P(BarsOfFile, FollowTheSignaturesToTheEnd)
{
    const BarCase& c = GetParam();
    smf::Track track;
    uint32_t at = 0;
    for (const auto& [tick, numerator, power] : c.signatures) {
        track.timeSignature(static_cast<uint32_t>(tick) - at, numerator, power);
        at = static_cast<uint32_t>(tick);
    }
    track.endOfTrack(c.endTick - at);
    Loaded loaded = readBytes(std::string(c.name) + ".mid", smf::file(1, c.division, {track}));
    ASSERT_TRUE(loaded.read && loaded.initialised);
    EXPECT_EQ(bars(*loaded.file), c.expected);
    EXPECT_EQ(loaded.file->getNumBars(), c.expectedCount);
}

INSTANTIATE_TEST_SUITE_P(
    Model, BarsOfFile,
    ::testing::Values(
        BarCase{"eight", 96, {{0, 4, 2}}, 8 * 96, {{0, 4, 4, 4}, {4, 8, 4, 4}}, 2},
        BarCase{"eightAndAHalf", 96, {{0, 4, 2}}, 8 * 96 + 48, {{0, 4, 4, 4}, {4, 8, 4, 4}, {8, 12, 4, 4}}, 3},
        // 8.00005 quarter notes: the sliver is within the tolerance, no third bar.
        BarCase{"eightAndASliver", 20000, {{0, 4, 2}}, 160001, {{0, 4, 4, 4}, {4, 8, 4, 4}}, 2},
        BarCase{"threeThenFour", 96, {{0, 3, 2}, {6 * 96, 4, 2}}, 14 * 96,
                {{0, 3, 3, 4}, {3, 6, 3, 4}, {6, 10, 4, 4}, {10, 14, 4, 4}}, 4},
        // 3/4 at quarter note 6 falls inside the second 4/4 bar: it starts where that bar
        // would have begun.
        BarCase{"signatureInsideABar", 96, {{0, 4, 2}, {6 * 96, 3, 2}}, 10 * 96,
                {{0, 4, 4, 4}, {4, 7, 3, 4}, {7, 10, 3, 4}}, 3},
        BarCase{"sixEight", 96, {{0, 6, 3}}, 6 * 96, {{0, 3, 6, 8}, {3, 6, 6, 8}}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MIDIFileModel, WithoutSignaturesTheFileIsInFourFour)
{
    LogCapture log;
    Loaded loaded = readBytes("nosig.mid", smf::file(1, 96, {smf::Track().noteOn(0, 0, 60, 100).noteOff(96, 0, 60).endOfTrack(96 * 3)}));
    ASSERT_TRUE(loaded.read && loaded.initialised);
    const std::vector<std::string> lines = messages(log);
    auto it = std::find(lines.begin(), lines.end(), "I:no time signatures in file?, creating a 4/4 at ppq = 0");
    ASSERT_NE(it, lines.end());
    ASSERT_NE(it + 1, lines.end());
    EXPECT_EQ(*(it + 1), "I:ppq:0 4/4");
    EXPECT_EQ(loaded.file->getLength(), 4.0);
    EXPECT_EQ(bars(*loaded.file), (std::vector<Bar>{{0, 4, 4, 4}}));
}

TEST(MIDIFileModel, LaterTempoAtATimeWinsFirstSignatureStays)
{
    smf::Track track;
    track.tempo(0, 100).tempo(0, 150).timeSignature(0, 3, 2).timeSignature(0, 5, 3).tempo(96 * 8, 90).endOfTrack(96);
    Loaded loaded = readBytes("tempi.mid", smf::file(1, 96, {track}));
    ASSERT_TRUE(loaded.read && loaded.initialised);
    const auto& tempi = loaded.file->getTempoMap();
    ASSERT_EQ(tempi.size(), 2u);
    EXPECT_NEAR(tempi.at(0.0), 150.0, 1e-3);
    EXPECT_NEAR(tempi.at(8.0), 90.0, 1e-3);
    ASSERT_EQ(loaded.file->getTimeSignatures().size(), 1u);
    EXPECT_EQ(loaded.file->getTimeSignatures().at(0.0), std::make_pair(3, 4));
    EXPECT_EQ(loaded.file->getLength(), 9.0);
}

TEST(MIDIFileModel, EventsComeBackAsTheirBytes)
{
    smf::Track track;
    track.noteOn(0, 2, 60, 127)
        .noteOn(0, 2, 61, 64)
        .noteOn(0, 2, 62, 1)
        .noteOn(48, 2, 60, 0)  // a note-on of velocity 0 ends the note
        .noteOff(0, 2, 61)
        .raw(0, {0xE2, 0x11, 0x40})
        .raw(0, {0xC2, 0x05})
        .raw(0, {0xD2, 0x33})
        .raw(0, {0xA2, 0x3C, 0x22})
        .control(0, 2, 2, 99)
        .endOfTrack(48);
    Loaded loaded = readBytes("bytes.mid", smf::file(0, 96, {track}));
    ASSERT_TRUE(loaded.read && loaded.initialised);
    const std::vector<std::pair<double, Bytes3>> expected = {
        {0.0, {0x92, 60, 127}}, {0.0, {0x92, 61, 64}}, {0.0, {0x92, 62, 1}},   {0.5, {0x82, 60, 0}},
        {0.5, {0x82, 61, 0}},   {0.5, {0xE2, 0x11, 0x40}}, {0.5, {0xC2, 5, 0}}, {0.5, {0xD2, 0x33, 0}},
        {0.5, {0xA2, 0x3C, 0x22}}, {0.5, {0xB2, 2, 99}},
    };
    EXPECT_EQ(mergedEvents(*loaded.file), expected);
}

TEST(MIDIFileModel, MergedTrackPutsLowerTracksFirstAtEqualTimes)
{
    smf::Track conductor;
    conductor.tempo(0, 120).endOfTrack(96 * 4);
    smf::Track first;
    first.noteOn(96, 0, 10, 100).noteOn(0, 0, 11, 100).endOfTrack(0);
    smf::Track second;
    second.noteOn(96, 1, 20, 100).noteOn(0, 1, 21, 100).endOfTrack(96 * 6);
    // Written as tracks 0, 1, 2; the second track's notes come after the first one's.
    Loaded loaded = readBytes("merge.mid", smf::file(1, 96, {conductor, second, first}));
    ASSERT_TRUE(loaded.read && loaded.initialised);
    std::vector<uint8_t> keys;
    for (const auto& [time, bytes] : mergedEvents(*loaded.file))
        keys.push_back(bytes.data1);
    EXPECT_EQ(keys, (std::vector<uint8_t>{20, 21, 10, 11}));
    EXPECT_EQ(loaded.file->getNumTracks(), 3u);
    EXPECT_EQ(loaded.file->getLength(), 7.0) << "the longest track";
}

TEST(MIDIFileModel, FormatZeroHasOneTrackWhateverTheHeaderSays)
{
    smf::Track track;
    track.noteOn(0, 0, 60, 90).endOfTrack(96 * 2);
    Loaded loaded = readBytes("format0.mid", smf::file(0, 96, {track}, 3));
    ASSERT_TRUE(loaded.read && loaded.initialised);
    EXPECT_EQ(loaded.file->getNumTracks(), 1u);
    EXPECT_EQ(loaded.file->getLength(), 2.0);
}

TEST(MIDIFileModel, NotAMIDIFileReadsAsOneEmptyBar)
{
    LogCapture log;
    const std::string text = "This is a text file, not music.\n";
    Loaded loaded = readBytes("text.mid", smf::Bytes(text.begin(), text.end()));
    ASSERT_TRUE(loaded.read);
    ASSERT_TRUE(loaded.initialised);
    std::vector<std::string> errors;
    for (const std::string& m : messages(log))
        if (m.rfind("I:MIDIfile reader error: ", 0) == 0)
            errors.push_back(m);
    // The reader names what it missed (the header's "MThd").
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("MThd"), std::string::npos) << errors.back();
    EXPECT_TRUE(loaded.file->getTracks().empty());
    EXPECT_TRUE(loaded.file->getMergedTrack().events.empty());
    EXPECT_EQ(loaded.file->getLength(), 4.0);
    EXPECT_EQ(bars(*loaded.file), (std::vector<Bar>{{0, 4, 4, 4}, {0, 4, 4, 4}}));
    EXPECT_EQ(loaded.file->getNumBars(), 1u);
}

TEST(MIDIFileModel, FindMeasureMovesForwardFromItsCursor)
{
    smf::Track track;
    track.timeSignature(0, 4, 2).endOfTrack(96 * 12);
    Loaded loaded = readBytes("find.mid", smf::file(1, 96, {track}));
    ASSERT_TRUE(loaded.initialised);
    MIDIFile& file = *loaded.file;
    uint32_t cursor = 0;
    MIDIMeasure bar;
    ASSERT_TRUE(file.findMeasure(cursor, 5.0, bar, false));
    EXPECT_EQ(cursor, 1u);
    EXPECT_EQ(bar.index, 1);
    EXPECT_FALSE(file.findMeasure(cursor, 1.0, bar, false)) << "behind the cursor";
    EXPECT_EQ(cursor, 3u) << "past the last bar";
    ASSERT_TRUE(file.findMeasure(cursor, 1.0, bar, true));
    EXPECT_EQ(cursor, 0u);
    EXPECT_FALSE(file.findMeasure(cursor, 12.0, bar, false)) << "the end belongs to no bar";
    EXPECT_FALSE(file.findMeasure(cursor, -1.0, bar, true));
}

TEST(MIDIFileModel, TextEventsAreReadWithinTheirLength)
{
    LogCapture log;
    smf::Track track;
    // The reader keeps one buffer for all messages: after the longer name, the shorter
    // text has the longer one's bytes behind it.
    track.text(0, 3, "Melody line").text(0, 1, "abc").text(0, 6, std::string("ab\0cd", 5)).endOfTrack(96);
    Loaded loaded = readBytes("text-events.mid", smf::file(1, 96, {track}));
    ASSERT_TRUE(loaded.initialised);
    EXPECT_TRUE(hasMessage(log, "I:TEXT : names : Melody line"));
    EXPECT_TRUE(hasMessage(log, "I:TEXT : texts : abc"));
    EXPECT_TRUE(hasMessage(log, "I:TEXT : markers : ab"));
}

TEST(MIDIFileModel, FileThatCannotBeOpenedIsNotRead)
{
    LogCapture log;
    const std::string path = smf::testFolder() + "/no-such-file.mid";
    Loaded loaded = readFile(path);
    EXPECT_FALSE(loaded.read);
    EXPECT_TRUE(hasMessage(log, "E:could not open midi file:" + path));
}

class DamagedFile : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedFile, ReadsToACleanResultWithALogLine)
{
    const DamagedCase& c = GetParam();
    LogCapture log;
    Loaded loaded = readBytes(std::string(c.name) + ".mid", c.bytes);
    EXPECT_EQ(loaded.read && loaded.initialised, c.loads);
    EXPECT_TRUE(hasMessageContaining(log, c.line)) << log.text();
    if (c.loads) {
        EXPECT_EQ(loaded.file->getLength(), c.length);
        EXPECT_GE(loaded.file->getNumBars(), 1u);
        EXPECT_LE(loaded.file->getNumBars(), MIDIFile::kMaxBars);
    }
}

INSTANTIATE_TEST_SUITE_P(Model, DamagedFile, ::testing::ValuesIn(damagedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MIDIFileModel, TruncatedTrackKeepsTheEventsBeforeTheCut)
{
    Loaded loaded = readBytes("cut.mid", truncated());
    ASSERT_TRUE(loaded.initialised);
    const auto events = mergedEvents(*loaded.file);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].first, 3.0);
    EXPECT_EQ(events[1].second, (Bytes3{0x80, 60, 0}));
}

// Files that count time in frames of time code: division bytes (minus frames per second,
// ticks per frame), the ticks of one second, and a note one and a half seconds in.
struct TimeCodeCase {
    const char* name;
    uint8_t framesCode;  // the division's high byte
    uint8_t ticksPerFrame;
    double ticksPerSecond;
};

class TimeCodeFile : public ::testing::TestWithParam<TimeCodeCase> {};

TEST_P(TimeCodeFile, KeepsEveryEventAtItsTimeInSecondsWhateverTheTempoEvents)
{
    const TimeCodeCase& c = GetParam();
    const uint32_t oneAndAHalf = static_cast<uint32_t>(std::lround(1.5 * c.ticksPerSecond));
    smf::Track track;
    // A tempo event of 40 BPM before the note, and another after it: neither counts.
    track.tempo(0, 40).noteOn(oneAndAHalf, 0, 60, 100).tempo(10, 200).noteOff(oneAndAHalf - 10, 0, 60).endOfTrack();
    LogCapture log;
    Loaded loaded = readBytes(std::string("timecode-") + c.name + ".mid",
                              smf::file(0, (c.framesCode << 8) | c.ticksPerFrame, {track}));
    ASSERT_TRUE(loaded.initialised);
    EXPECT_TRUE(hasMessageContaining(log, "MIDIfile time code: "));
    EXPECT_TRUE(hasMessageContaining(log, "MIDIfile tempo events ignored"));
    // 120 quarter notes per minute: two quarter notes a second.
    const std::map<double, double> tempo = {{0.0, 120.0}};
    EXPECT_EQ(loaded.file->getTempoMap(), tempo);
    const auto events = mergedEvents(*loaded.file);
    ASSERT_EQ(events.size(), 2u);
    const double seconds = oneAndAHalf / c.ticksPerSecond;
    EXPECT_NEAR(seconds, 1.5, 0.001);
    EXPECT_NEAR(events[0].first, 2 * seconds, 1e-9);
    EXPECT_NEAR(events[1].first, 2 * 2 * seconds, 1e-9);
    EXPECT_NEAR(loaded.file->getLength(), 2 * 2 * seconds, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Model, TimeCodeFile,
                         ::testing::Values(TimeCodeCase{"25fps", 0xE7, 40, 1000.0},
                                           TimeCodeCase{"24fps", 0xE8, 4, 96.0},
                                           TimeCodeCase{"30fps", 0xE2, 80, 2400.0},
                                           TimeCodeCase{"2997fps", 0xE3, 100, 100 * 30000.0 / 1001.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MIDIFileModel, TimeCodeWithoutTicksPerFrameIsRefused)
{
    smf::Track track;
    track.noteOn(10, 0, 60, 100).endOfTrack();
    LogCapture log;
    Loaded loaded = readBytes("timecode-no-ticks.mid", smf::file(0, 0xE700, {track}));
    EXPECT_FALSE(loaded.read);
    EXPECT_TRUE(hasMessageContaining(log, "frames per second of 0 ticks, not loaded"));
}

}  // namespace
