// The player's opcodes through engineOpcode in the test's process, with an instrument of the
// test's own in slot 0 that keeps every event it gets, and the graph's blocks rendered on the
// test's thread at 44.1 kHz in blocks of 441 frames (0.01 s).
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include <KorvexEngine.h>

#include "DamagedFiles.h"
#include "EngineLog.h"
#include "EngineOp.h"
#include "SmfWriter.h"
#include "TempoFile.h"
#include "engine/EngineManager.h"
#include "engine/Instance.h"
#include "engine/graph/GraphManager.h"
#include "engine/graph/Module.h"

using namespace korvex;
using namespace midifile_test;

namespace {

constexpr uint32_t kBlock = 441;

using korvex::test::op;
using korvex::test::arg;

struct Received {
    int block;
    MIDIEvent event;
};

// Keeps every event with the number of the block that brought it.
class RecordingInstrument : public Module {
public:
    RecordingInstrument()
    {
        _numOutputs = 2;
        received.reserve(1 << 14);
    }
    void processMidi(std::vector<MIDIEvent>* events, float**, float**, uint32_t, int32_t) override
    {
        for (const MIDIEvent& e : *events)
            received.push_back({blocks, e});
        ++blocks;
    }
    std::vector<Received> received;
    int blocks = 0;
};

class PlayerOpcodes : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(op(KE_ENGINE_INITIALIZE), KE_RESULT_DONE);
        ASSERT_EQ(engineOpcode(KE_ENGINE_AUDIODEVICE_SETTINGS, 0, 0, 44100, kBlock, 0, 0.0f), KE_RESULT_DONE);
    }
    void TearDown() override { op(KE_ENGINE_SHUTDOWN); }

    void addInstrument()
    {
        Instance* instance = EngineManager::getInstance()->getEngineInstance();
        instrument = new RecordingInstrument();
        instrument->initialize(instance, instance->getDSPInfo());
        ASSERT_TRUE(GraphManager::getInstance()->addInstrument(0, instrument));
    }
    void render(int blocks)
    {
        std::vector<float> left(kBlock), right(kBlock);
        float* outputs[2] = {left.data(), right.data()};
        for (int i = 0; i < blocks; ++i)
            GraphManager::getInstance()->process(outputs, kBlock);
    }
    int32_t load(const std::string& name, const smf::Bytes& bytes)
    {
        const std::string path = smf::write(name, bytes);
        return op(KE_ENGINE_MIDI_LOAD, arg(path.c_str()));
    }
    double position()
    {
        double fraction = -1.0;
        EXPECT_EQ(op(KE_ENGINE_MIDI_POSITION_GET, arg(&fraction)), KE_RESULT_DONE);
        return fraction;
    }

    RecordingInstrument* instrument = nullptr;
};

TEST_F(PlayerOpcodes, LoadAnswers)
{
    EXPECT_EQ(op(KE_ENGINE_MIDI_LOAD, 0), KE_RESULT_UNHANDLED);
    const std::string absent = smf::testFolder() + "/absent.mid";
    EXPECT_EQ(op(KE_ENGINE_MIDI_LOAD, arg(absent.c_str())), KE_RESULT_FAILED);
    EXPECT_EQ(load("tempo.mid", tempoFile(1)), KE_RESULT_DONE);
    EXPECT_EQ(load("division0.mid", oneTrack(smf::Track().endOfTrack(96), 0)), KE_RESULT_FAILED);
    EXPECT_EQ(position(), 0.0) << "nothing loaded";
    const std::vector<std::string> lines = test::engineLogMessages();
    EXPECT_EQ(test::countMessage(lines, "KE_ENGINE_MIDI_LOAD"), 4);
}

TEST_F(PlayerOpcodes, SeekAndPosition)
{
    ASSERT_EQ(load("tempo.mid", tempoFile(0)), KE_RESULT_DONE);
    EXPECT_EQ(op(KE_ENGINE_MIDI_SEEK, 0, 0, 50), KE_RESULT_DONE);
    EXPECT_DOUBLE_EQ(position(), 0.5);
    EXPECT_EQ(op(KE_ENGINE_MIDI_POSITION_GET, 0), KE_RESULT_FAILED);
    EXPECT_EQ(op(KE_ENGINE_MIDI_SEEK, 0, 0, 25), KE_RESULT_DONE);
    EXPECT_DOUBLE_EQ(position(), 0.25);
    EXPECT_EQ(op(KE_ENGINE_MIDI_PLAY), KE_RESULT_DONE);
    EXPECT_EQ(op(KE_ENGINE_MIDI_STOP), KE_RESULT_DONE);
    const std::vector<std::string> lines = test::engineLogMessages();
    EXPECT_EQ(test::countMessage(lines, "KE_ENGINE_MIDI_SEEK"), 2);
    EXPECT_EQ(test::countMessage(lines, "KE_ENGINE_MIDI_PLAY"), 1);
    EXPECT_EQ(test::countMessage(lines, "KE_ENGINE_MIDI_STOP"), 1);
    EXPECT_EQ(test::countMessage(lines, "KE_ENGINE_MIDI_POSITION_GET"), 0) << "polled silently";
}

TEST_F(PlayerOpcodes, WithoutAnInstrumentThePlayerStands)
{
    ASSERT_EQ(load("tempo.mid", tempoFile(1)), KE_RESULT_DONE);
    ASSERT_EQ(op(KE_ENGINE_MIDI_PLAY), KE_RESULT_DONE);
    render(20);
    EXPECT_EQ(position(), 0.0);
    addInstrument();
    render(20);
    EXPECT_NEAR(position(), 20 * 0.02 / 6.0, 1e-9);
}

class PlayerOpcodesFormats : public PlayerOpcodes, public ::testing::WithParamInterface<int> {};

TEST_P(PlayerOpcodesFormats, FilePlaysIntoTheInstrumentAndStopEndsItsNotes)
{
    addInstrument();
    ASSERT_EQ(load("tempo.mid", tempoFile(GetParam())), KE_RESULT_DONE);
    ASSERT_EQ(op(KE_ENGINE_MIDI_PLAY), KE_RESULT_DONE);
    render(155);  // key 63 sounds from block 150 to 160
    const std::vector<TempoFileEvent>& expected = tempoFileEvents();
    ASSERT_EQ(instrument->received.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const Received& r = instrument->received[i];
        EXPECT_EQ(r.block, expected[i].block);
        EXPECT_EQ(r.event.status, expected[i].status);
        EXPECT_EQ(r.event.data1, expected[i].key);
        EXPECT_EQ(r.event.frameOffset, expected[i].frame);
    }
    EXPECT_NEAR(position(), (1.01 + 104 * 0.01) / 6.0, 1e-9);

    instrument->received.clear();
    ASSERT_EQ(op(KE_ENGINE_MIDI_STOP), KE_RESULT_DONE);
    render(3);
    ASSERT_EQ(instrument->received.size(), 49u) << "the controllers of 16 channels and one note end";
    for (const Received& r : instrument->received) {
        EXPECT_EQ(r.block, 155);
        EXPECT_EQ(r.event.frameOffset, 0u);
    }
    EXPECT_EQ(instrument->received[0].event.status, 0xB0);
    EXPECT_EQ(instrument->received[47].event.status, 0xBF);
    EXPECT_EQ(instrument->received[47].event.data1, 120);
    EXPECT_EQ(instrument->received[48].event.status, 0x93);
    EXPECT_EQ(instrument->received[48].event.data1, 63);
    EXPECT_EQ(instrument->received[48].event.data2, 0);
}

INSTANTIATE_TEST_SUITE_P(MIDIFile, PlayerOpcodesFormats, ::testing::Values(0, 1),
                         [](const auto& info) { return "format" + std::to_string(info.param); });

TEST_F(PlayerOpcodes, DamagedFilesLoadCleanlyOrNotAtAll)
{
    for (const DamagedCase& c : damagedCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(load(std::string(c.name) + ".mid", c.bytes), c.loads ? KE_RESULT_DONE : KE_RESULT_FAILED);
        // The log's messages carry no level letter here; the level is the line's first.
        const std::string piece = std::string(c.line).substr(2);
        bool found = false;
        for (const std::string& line : test::engineLogMessages())
            found = found || line.find(piece) != std::string::npos;
        EXPECT_TRUE(found) << piece;
        if (c.loads) {
            EXPECT_EQ(op(KE_ENGINE_MIDI_SEEK, 0, 0, 100), KE_RESULT_DONE);
            EXPECT_DOUBLE_EQ(position(), 1.0);
        }
    }
}

// The Zuna instrument in slot 0: a file holds a chord for four seconds; after a quarter
// of a second another file is loaded and played before the next block. The old file's
// chord must end: the output falls silent before the new file's first note at 1 s.
TEST_F(PlayerOpcodes, LoadAndPlayBeforeTheNextBlockSilenceTheOldFilesNotes)
{
    ASSERT_EQ(op(KE_ENGINE_INSTRUMENT_ADD), KE_RESULT_UNHANDLED);
    smf::Track held;  // 120 BPM: 8 quarter notes are 4 s
    held.noteOn(0, 0, 60, 110).noteOn(0, 0, 67, 110).noteOff(8 * 480, 0, 60).noteOff(0, 0, 67).endOfTrack();
    ASSERT_EQ(load("held.mid", smf::file(0, 480, {held})), KE_RESULT_DONE);
    ASSERT_EQ(op(KE_ENGINE_MIDI_PLAY), KE_RESULT_DONE);

    std::vector<float> left(kBlock), right(kBlock);
    float* outputs[2] = {left.data(), right.data()};
    // The peak of each block of the next count.
    const auto peaks = [&](int count) {
        std::vector<float> result;
        for (int b = 0; b < count; ++b) {
            GraphManager::getInstance()->process(outputs, kBlock);
            float peak = 0.0f;
            for (uint32_t i = 0; i < kBlock; ++i)
                peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
            result.push_back(peak);
        }
        return result;
    };
    const std::vector<float> before = peaks(25);
    ASSERT_GT(before.back(), 1e-2f) << "the chord sounds";

    smf::Track later;  // one note at 2 quarter notes: 1 s
    later.noteOn(2 * 480, 0, 72, 110).noteOff(480, 0, 72).endOfTrack();
    ASSERT_EQ(load("later.mid", smf::file(0, 480, {later})), KE_RESULT_DONE);
    ASSERT_EQ(op(KE_ENGINE_MIDI_PLAY), KE_RESULT_DONE);
    const std::vector<float> after = peaks(110);
    // Blocks 0 to 99 come before the new note: the old chord has died away in them.
    const auto quietFrom = std::find_if(after.begin(), after.begin() + 100, [](float p) { return p < 1e-4f; });
    EXPECT_NE(quietFrom, after.begin() + 100) << "the old chord still sounds at 1 s, peak " << after[99];
    EXPECT_TRUE(std::all_of(quietFrom, after.begin() + 100, [](float p) { return p < 1e-4f; }));
    EXPECT_GT(*std::max_element(after.begin() + 100, after.end()), 1e-2f) << "the new file's note sounds";
}

}  // namespace
