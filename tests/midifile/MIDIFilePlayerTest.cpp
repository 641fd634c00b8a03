// The MIDI file player on its own, block by block, as the graph drives it: 44.1 kHz blocks
// of 441 frames (0.01 s).
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "MIDIFileTestSupport.h"
#include "TempoFile.h"
#include "engine/DSPInfo.h"
#include "engine/graph/MIDIFilePlayer.h"

using namespace korvex;
using namespace midifile_test;

namespace {


struct Delivered {
    int block;
    MIDIEvent event;
};

class Player : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(player.initialize(nullptr, &dsp)); }

    std::vector<MIDIEvent> block()
    {
        player.processBlock();
        std::vector<MIDIEvent> events;
        player.getEvents(events);
        return events;
    }

    // count blocks; every event with the number of its block.
    std::vector<Delivered> playBlocks(int count)
    {
        std::vector<Delivered> all;
        for (int i = 0; i < count; ++i)
            for (const MIDIEvent& e : block())
                all.push_back({i, e});
        return all;
    }

    bool load(const std::string& name, const smf::Bytes& bytes) { return player.load(smf::write(name, bytes)); }

    DSPInfo dsp{44100, 441};
    MIDIFilePlayer player{true};
};

bool isReset(const std::vector<MIDIEvent>& events, size_t notes)
{
    if (events.size() != 48 + notes)
        return false;
    for (size_t i = 0; i < 48; ++i) {
        const MIDIEvent& e = events[i];
        const uint8_t controllers[] = {64, 123, 120};
        if (e.status != 0xB0 + i / 3 || e.data1 != controllers[i % 3] || e.data2 != 0 || e.frameOffset != 0)
            return false;
    }
    for (size_t i = 48; i < events.size(); ++i)
        if ((events[i].status & 0xF0) != 0x90 || events[i].data2 != 0 || events[i].frameOffset != 0)
            return false;
    return true;
}

std::vector<std::pair<uint8_t, uint8_t>> noteEnds(const std::vector<MIDIEvent>& events)
{
    std::vector<std::pair<uint8_t, uint8_t>> ends;
    for (size_t i = 48; i < events.size(); ++i)
        ends.emplace_back(events[i].status, events[i].data1);
    return ends;
}

class PlayerFormats : public Player, public ::testing::WithParamInterface<int> {};

TEST_P(PlayerFormats, EventsLandOnTheFramesOfTheirTime)
{
    ASSERT_TRUE(load("tempo.mid", tempoFile(GetParam())));
    player.play();
    const std::vector<Delivered> all = playBlocks(160);
    const std::vector<TempoFileEvent>& expected = tempoFileEvents();
    ASSERT_EQ(all.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(all[i].block, expected[i].block);
        EXPECT_EQ(all[i].event.status, expected[i].status);
        EXPECT_EQ(all[i].event.data1, expected[i].key);
        EXPECT_EQ(all[i].event.frameOffset, expected[i].frame);
    }
    EXPECT_NEAR(player.getPosition(), (1.01 + 109 * 0.01) / 6.0, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(MIDIFilePlayer, PlayerFormats, ::testing::Values(0, 1),
                         [](const auto& info) { return "format" + std::to_string(info.param); });

// Notes on channels 0 and 3 that sound for 2 quarter notes, then rests up to 8.
smf::Bytes chordFile()
{
    smf::Track track;
    track.noteOn(0, 3, 50, 100).noteOn(0, 0, 72, 100).noteOn(0, 0, 64, 100);
    track.noteOff(2 * kTicks, 0, 72).noteOff(0, 0, 64).noteOff(0, 3, 50).endOfTrack(6 * kTicks);
    return smf::file(1, kTicks, {track});
}

TEST_F(Player, StopEndsTheSoundingNotesOnce)
{
    ASSERT_TRUE(load("chord.mid", chordFile()));
    player.play();
    EXPECT_EQ(block().size(), 3u);
    block();
    player.stop();
    const std::vector<MIDIEvent> reset = block();
    ASSERT_TRUE(isReset(reset, 3)) << reset.size();
    EXPECT_EQ(noteEnds(reset), (std::vector<std::pair<uint8_t, uint8_t>>{{0x90, 64}, {0x90, 72}, {0x93, 50}}))
        << "channel by channel, pitches ascending";
    EXPECT_TRUE(block().empty());
    EXPECT_TRUE(block().empty());
}

TEST_F(Player, SeekToTheMiddleResetsAndGoesOnFromThere)
{
    smf::Track track;
    track.noteOn(0, 0, 40, 100).noteOn(4 * kTicks + 5, 0, 41, 100).endOfTrack(4 * kTicks - 5);
    ASSERT_TRUE(load("seek.mid", smf::file(1, kTicks, {track})));
    player.play();
    EXPECT_EQ(block().size(), 1u);
    player.seek(0.5);
    EXPECT_DOUBLE_EQ(player.getPosition(), 0.5);
    EXPECT_TRUE(player.isPlaying());
    const std::vector<MIDIEvent> events = block();
    ASSERT_TRUE(isReset(std::vector<MIDIEvent>(events.begin(), events.end() - 1), 1));
    EXPECT_EQ(events.back().data1, 41);
    EXPECT_EQ(events.back().frameOffset, 110u) << "4.005 in [4.00, 4.02)";
}

TEST_F(Player, PositionOutsideTheFileParksAtTheEndWithOneReset)
{
    ASSERT_TRUE(load("chord.mid", chordFile()));
    for (double fraction : {1.5, -0.25}) {
        SCOPED_TRACE(fraction);
        player.seek(0.0);
        player.play();
        block();
        player.seek(fraction);
        EXPECT_TRUE(isReset(block(), 3)) << "the seek's reset ends the chord";
        EXPECT_EQ(player.getPosition(), 1.0);
        EXPECT_TRUE(player.isPlaying());
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(block().empty()) << "parked: nothing more";
        player.stop();
        EXPECT_TRUE(block().empty());
    }
}

TEST_F(Player, AtTheEndTheResetComesOnceUntilAStopOrSeek)
{
    smf::Track track;
    track.noteOn(0, 5, 60, 100).endOfTrack(2 * kTicks);  // never ended by the file
    ASSERT_TRUE(load("end.mid", smf::file(1, kTicks, {track})));
    player.play();
    // 4 quarter notes (one 4/4 bar) at 0.02 a block: 200 blocks, give or take rounding.
    int resets = 0;
    int lastReset = -1;
    for (int i = 0; i < 260; ++i) {
        const std::vector<MIDIEvent> events = block();
        if (isReset(events, 1) || isReset(events, 0)) {
            ++resets;
            lastReset = i;
            EXPECT_TRUE(isReset(events, 1)) << "the unended note is ended";
        }
    }
    EXPECT_EQ(resets, 1);
    EXPECT_GE(lastReset, 200);
    EXPECT_LE(lastReset, 201);
    EXPECT_EQ(player.getPosition(), 1.0);
    EXPECT_TRUE(player.isPlaying());
    player.stop();
    EXPECT_TRUE(block().empty());
    // A seek brings it back.
    player.seek(0.0);
    player.play();
    const std::vector<MIDIEvent> events = block();
    ASSERT_FALSE(events.empty());
    EXPECT_TRUE(isReset(std::vector<MIDIEvent>(events.begin(), events.end() - 1), 0));
    EXPECT_EQ(events.back().data1, 60);
}

TEST_F(Player, PlayWithoutAFileBringsNothingItsStopTheControllersOnce)
{
    player.play();
    EXPECT_TRUE(block().empty());
    EXPECT_TRUE(block().empty());
    player.stop();
    EXPECT_TRUE(isReset(block(), 0));
    EXPECT_TRUE(block().empty());
    EXPECT_EQ(player.getPosition(), 0.0);
}

TEST_F(Player, LoadingWhilePlayingEndsTheOldNotesAndStartsStopped)
{
    ASSERT_TRUE(load("chord.mid", chordFile()));
    player.play();
    block();
    smf::Track track;
    track.tempo(0, 60).noteOn(15, 0, 30, 100).endOfTrack(kTicks);
    ASSERT_TRUE(load("slow.mid", smf::file(1, kTicks, {track})));
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.getPosition(), 0.0);
    EXPECT_TRUE(isReset(block(), 3));
    EXPECT_TRUE(block().empty());
    player.play();
    EXPECT_TRUE(block().empty()) << "60 BPM: the first block spans [0, 0.01)";
    const std::vector<MIDIEvent> events = block();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].frameOffset, 220u);
}

TEST_F(Player, LoadAndPlayBeforeTheNextBlockStillEndTheOldNotes)
{
    ASSERT_TRUE(load("chord.mid", chordFile()));
    player.play();
    ASSERT_EQ(block().size(), 3u);
    smf::Track track;
    track.noteOn(0, 1, 40, 100).endOfTrack(kTicks);
    ASSERT_TRUE(load("next.mid", smf::file(1, kTicks, {track})));
    player.play();
    // No block saw the player stopped: the first one of the new file ends the old notes
    // before the new file's first note.
    const std::vector<MIDIEvent> events = block();
    ASSERT_EQ(events.size(), 48u + 3u + 1u);
    const std::vector<MIDIEvent> reset(events.begin(), events.end() - 1);
    EXPECT_TRUE(isReset(reset, 3));
    EXPECT_EQ(noteEnds(reset), (std::vector<std::pair<uint8_t, uint8_t>>{{0x90, 64}, {0x90, 72}, {0x93, 50}}));
    EXPECT_EQ(events.back().status, 0x91);
    EXPECT_EQ(events.back().data1, 40);
    EXPECT_EQ(events.back().data2, 100);
    EXPECT_TRUE(block().empty());

    // A load while stopped brings no reset with the next file's first block.
    player.stop();
    EXPECT_TRUE(isReset(block(), 1));
    ASSERT_TRUE(load("next.mid", smf::file(1, kTicks, {track})));
    player.play();
    EXPECT_EQ(block().size(), 1u);
}

TEST_F(Player, TheEarliestTempoHoldsFromTheStart)
{
    smf::Track track;
    track.noteOn(15, 0, 30, 100).tempo(8 * kTicks - 15, 60).endOfTrack(kTicks);
    ASSERT_TRUE(load("late-tempo.mid", smf::file(1, kTicks, {track})));
    player.play();
    EXPECT_TRUE(block().empty());
    const std::vector<MIDIEvent> events = block();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].frameOffset, 220u) << "0.015 in [0.01, 0.02) at 60 BPM";
}

TEST_F(Player, SeekTakesTheTempoInForceAtTheNewPosition)
{
    // 120 BPM up to quarter note 4, then 60; notes at 0.01 and 6.005.
    smf::Track track;
    track.tempo(0, 120).noteOn(10, 0, 30, 100).tempo(4 * kTicks - 10, 60).noteOn(2005, 0, 31, 100).endOfTrack(1995);
    ASSERT_TRUE(load("two-tempi.mid", smf::file(1, kTicks, {track})));
    player.play();
    for (int i = 0; i < 250; ++i)
        block();  // well past the change to 60
    player.seek(0.0);
    std::vector<MIDIEvent> events = block();
    ASSERT_TRUE(isReset(std::vector<MIDIEvent>(events.begin(), events.end() - 1), 1));
    EXPECT_EQ(events.back().frameOffset, 220u) << "back at 120 BPM: 0.01 in [0, 0.02)";

    player.seek(0.75);  // 6.0, where 60 BPM holds
    events = block();
    ASSERT_TRUE(isReset(std::vector<MIDIEvent>(events.begin(), events.end() - 1), 1));
    EXPECT_EQ(events.back().data1, 31);
    EXPECT_EQ(events.back().frameOffset, 220u) << "60 BPM: 6.005 in [6.00, 6.01)";
}

TEST_F(Player, ANoteStartedTwiceIsHeldOnce)
{
    smf::Track track;
    track.noteOn(0, 1, 60, 100).noteOn(5, 1, 60, 90).noteOn(5, 1, 61, 90).noteOff(5, 1, 61).endOfTrack(4 * kTicks);
    ASSERT_TRUE(load("twice.mid", smf::file(1, kTicks, {track})));
    player.play();
    block();
    player.stop();
    const std::vector<MIDIEvent> reset = block();
    ASSERT_TRUE(isReset(reset, 1));
    EXPECT_EQ(noteEnds(reset), (std::vector<std::pair<uint8_t, uint8_t>>{{0x91, 60}}));
}

TEST_F(Player, NotAMIDIFilePlaysSilenceForOneBar)
{
    const std::string text = "plain text";
    ASSERT_TRUE(load("text.mid", smf::Bytes(text.begin(), text.end())));
    player.play();
    int parkedAt = -1;
    for (int i = 0; i < 210 && parkedAt < 0; ++i) {
        const std::vector<MIDIEvent> events = block();
        if (!events.empty()) {
            EXPECT_TRUE(isReset(events, 0));
            parkedAt = i;
        }
    }
    EXPECT_GE(parkedAt, 200);
    EXPECT_EQ(player.getPosition(), 1.0);
}

TEST_F(Player, RefusedFilesLeaveNoFileLoaded)
{
    ASSERT_TRUE(load("chord.mid", chordFile()));
    EXPECT_FALSE(load("division0.mid", smf::file(1, 0, {smf::Track().endOfTrack(96)})));
    EXPECT_FALSE(player.isLoaded());
    EXPECT_EQ(player.getPosition(), 0.0);
    EXPECT_FALSE(player.load(smf::testFolder() + "/absent.mid"));
    player.play();
    EXPECT_TRUE(block().empty());
}

TEST_F(Player, ResetEventsStayFortyEightOverInitialisations)
{
    for (int i = 0; i < 3; ++i) {
        MIDIFilePlayer other(true);
        other.initialize(nullptr, &dsp);
    }
    ASSERT_TRUE(player.initialize(nullptr, &dsp));
    EXPECT_EQ(MIDIFilePlayer::resetEvents().size(), 48u);
    player.play();
    block();
    player.stop();
    EXPECT_TRUE(isReset(block(), 0));
}

TEST_F(Player, BlocksDoNotAllocate)
{
    ASSERT_TRUE(load("chord.mid", chordFile()));
    player.play();
    std::vector<MIDIEvent> events;
    events.reserve(4096);
    korvex::test::startCountingAllocations();
    for (int i = 0; i < 300; ++i) {
        if (i == 100)
            player.stop();
        if (i == 150)
            player.play();
        player.processBlock();
        player.getEvents(events);
        events.clear();
    }
    EXPECT_EQ(korvex::test::stopCountingAllocations(), 0);
}

TEST_F(Player, LoadSeekAndUnloadWhileBlocksRun)
{
    const std::string chord = smf::write("chord.mid", chordFile());
    const std::string text = smf::write("text.mid", smf::Bytes{'x'});
    std::atomic<bool> running{true};
    std::atomic<long> blocks{0};
    std::thread audio([&] {
        std::vector<MIDIEvent> events;
        events.reserve(4096);
        while (running.load()) {
            player.processBlock();
            player.getEvents(events);
            events.clear();
            ++blocks;
        }
    });
    LogCapture quiet;
    // The loads below must meet running blocks, however late the thread starts.
    while (blocks.load() == 0)
        std::this_thread::yield();
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(player.load(i % 3 == 0 ? text : chord));
        player.play();
        player.seek((i % 7) / 6.0);
        if (i % 2 == 0)
            player.unload();
        player.getPosition();
    }
    running = false;
    audio.join();
    EXPECT_GT(blocks.load(), 0);
}

}  // namespace
