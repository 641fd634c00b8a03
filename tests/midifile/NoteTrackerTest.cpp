// The sounding-note tracker, kept per channel (as the player keeps it) or as one set.
#include <gtest/gtest.h>

#include "engine/media/NoteTracker.h"

using namespace korvex;

namespace {

MIDIEvent event(uint8_t status, uint8_t data1, uint8_t data2, float value = 0.0f)
{
    MIDIEvent e{};
    e.status = status;
    e.data1 = data1;
    e.data2 = data2;
    e.value = value;
    return e;
}

struct End {
    uint8_t status;
    uint8_t pitch;
    float value;
    bool operator==(const End& o) const { return status == o.status && pitch == o.pitch && value == o.value; }
};

std::ostream& operator<<(std::ostream& out, const End& e)
{
    return out << std::hex << int(e.status) << std::dec << " " << int(e.pitch) << " " << e.value;
}

std::vector<End> releaseAll(NoteTracker& tracker, uint32_t frame)
{
    std::vector<MIDIEvent> events{event(0xB0, 7, 100)};  // what the list held stays in front
    tracker.releaseAll(events, frame);
    EXPECT_EQ(events.front().status, 0xB0);
    std::vector<End> ends;
    for (size_t i = 1; i < events.size(); ++i) {
        EXPECT_EQ(events[i].data2, 0);
        EXPECT_EQ(events[i].frameOffset, frame);
        ends.push_back({events[i].status, events[i].data1, events[i].value});
    }
    return ends;
}

// Starts on two channels, repeated starts, ends of both kinds, ends of notes that never
// sounded, other messages, and data bytes counted with seven bits.
const std::vector<MIDIEvent> kPlayed = {
    event(0x93, 50, 100),       event(0x90, 72, 100),       event(0x90, 64, 90),
    event(0x90, 64, 80),        // held once
    event(0x90, 60, 90, 0.5f),  event(0x90, 60, 90),        // two values of one pitch
    event(0x83, 50, 0),         event(0x93, 50, 70),        // ended, then started again
    event(0x90, 0xBC, 10),      // pitch 0x3C with value 0: already held
    event(0x90, 61, 0x80),      // velocity 0 after masking: an end, of nothing held
    event(0x81, 40, 0),         event(0xB0, 65, 127),       event(0xA0, 72, 30),
    event(0x80, 72, 64),        // ended with a release velocity
};

TEST(NoteTracker, PerChannelEndsEveryHeldNoteOnceInOrder)
{
    NoteTracker tracker(true);
    tracker.track(kPlayed);
    EXPECT_EQ(tracker.size(), 4u);
    const std::vector<End> expected = {{0x90, 60, 0.0f}, {0x90, 60, 0.5f}, {0x90, 64, 0.0f}, {0x93, 50, 0.0f}};
    EXPECT_EQ(releaseAll(tracker, 17), expected);
    EXPECT_EQ(tracker.size(), 0u);
    EXPECT_TRUE(releaseAll(tracker, 0).empty()) << "forgotten";
}

TEST(NoteTracker, OneSetForAllChannelsEndsOnItsOwnNumber)
{
    NoteTracker tracker(false);
    tracker.track(kPlayed);
    // Channel 3's pitch 50 and channel 0's notes share the set: by pitch, then value.
    const std::vector<End> expected = {{0x90, 50, 0.0f}, {0x90, 60, 0.0f}, {0x90, 60, 0.5f}, {0x90, 64, 0.0f}};
    EXPECT_EQ(releaseAll(tracker, 0), expected);
    // An end on another channel removes the pair all the same.
    tracker.track({event(0x95, 30, 90), event(0x8A, 30, 0)});
    EXPECT_EQ(tracker.size(), 0u);
}

}  // namespace
