// The graph's block: event gathering, the gains' ramps, the statistics, the lock, and
// what the block thread must never do (allocate, wait, log).
#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

#include "AllocationCounter.h"
#include "TestModules.h"
#include "engine/DSPInfo.h"
#include "engine/Instance.h"
#include "engine/graph/GraphManager.h"

using namespace korvex;
using namespace korvex::test;

namespace {

constexpr uint32_t kFrames = 256;

class GraphBlock : public ::testing::Test {
protected:
    void SetUp() override
    {
        instance.init();
        ASSERT_TRUE(instance.resetStaticDSP(48000, kFrames));
        graph.init(&instance, instance.getDSPInfo());
        channels[0] = left.data();
        channels[1] = right.data();
    }

    // One block into the outputs, which hold fill beforehand.
    void block(float fill = 0.0f)
    {
        left.fill(fill);
        right.fill(fill);
        graph.process(channels, kFrames);
    }

    ConstantInstrument* addInstrument(float l, float r, int32_t slot = 0)
    {
        auto* instrument = new ConstantInstrument(l, r);
        instrument->initialize(&instance, instance.getDSPInfo());
        EXPECT_TRUE(graph.addInstrument(slot, instrument));
        return instrument;
    }

    QueuedMIDIInput* addInput(int32_t id, int32_t direction = 0)
    {
        auto* input = new QueuedMIDIInput(direction);
        graph.addMIDIDevice(id, input);
        return input;
    }

    int deletions = 0;  // outlives the graph, which deletes devices last
    Instance instance;
    GraphManager graph;
    std::array<float, kFrames> left{};
    std::array<float, kFrames> right{};
    float* channels[2];
};

std::vector<uint8_t> tags(const std::vector<MIDIEvent>& events)
{
    std::vector<uint8_t> result;
    for (const MIDIEvent& e : events)
        result.push_back(e.data1);
    return result;
}

TEST_F(GraphBlock, EventsOfEveryInputAreSortedStablyWithLowerIdsFirst)
{
    ConstantInstrument* instrument = addInstrument(0.0f, 0.0f);
    QueuedMIDIInput* high = addInput(7);
    QueuedMIDIInput* low = addInput(3);
    high->pending = {event(10, 'A'), event(0, 'B')};
    low->pending = {event(10, 'C'), event(5, 'D'), event(10, 'E')};

    block();

    // Offsets ascending; at offset 10 input 3 (C, E in its own order) before input 7 (A).
    EXPECT_EQ(tags(instrument->lastEvents()), (std::vector<uint8_t>{'B', 'D', 'C', 'E', 'A'}));
    block();
    EXPECT_TRUE(instrument->lastEvents().empty()) << "a slot's list is emptied after each block";
}

TEST(GraphEvents, PlayerEventsFollowThoseOfTheInputsAtEqualOffsets)
{
    QueuedMIDIInput first;
    QueuedMIDIInput second;
    QueuedPlayer player;
    first.pending = {event(0, 'X'), event(3, 'Z')};
    second.pending = {event(3, 'Y')};
    player.pending = {event(3, 'Q'), event(0, 'P')};
    const std::map<int32_t, MIDIDevice*> inputs{{2, &second}, {1, &first}};

    std::vector<MIDIEvent> events;
    GraphManager::gatherEvents(events, inputs, &player);

    EXPECT_EQ(player.blocks, 1) << "the player advances once per gathering";
    EXPECT_EQ(tags(events), (std::vector<uint8_t>{'X', 'P', 'Z', 'Y', 'Q'}));
}

TEST_F(GraphBlock, FirstBlockFadesInThroughDryAndMasterGain)
{
    addInstrument(1.0f, -0.5f);

    block();
    // Both gains ramp from 0 to 1 over the block: their product.
    for (uint32_t i = 0; i < kFrames; i += 17) {
        const float ramp = static_cast<float>(i) / kFrames;
        EXPECT_NEAR(left[i], ramp * ramp, 1e-4f) << "frame " << i;
        EXPECT_NEAR(right[i], -0.5f * ramp * ramp, 1e-4f) << "frame " << i;
    }
    block();
    EXPECT_NEAR(left[0], 1.0f, 1e-3f);
    EXPECT_NEAR(left[kFrames - 1], 1.0f, 1e-3f);
    EXPECT_NEAR(right[kFrames / 2], -0.5f, 1e-3f);
}

TEST_F(GraphBlock, MasterGainChangeRampsOverTheNextBlockAndOverwritesTheOutputs)
{
    addInstrument(1.0f, 1.0f);
    block();
    block();
    graph.setMasterGain(0.5f);
    EXPECT_FLOAT_EQ(graph.getMasterGain(), 0.5f);

    block(9.0f);
    EXPECT_NEAR(left[0], 1.0f, 1e-3f);
    EXPECT_NEAR(left[kFrames / 2], 0.75f, 1e-3f);
    block(9.0f);
    EXPECT_NEAR(left[0], 0.5f, 1e-3f);
    EXPECT_NEAR(right[kFrames - 1], 0.5f, 1e-3f);
}

TEST_F(GraphBlock, StatisticsPerChannelWithClipMeterHeldAndLastPeaks)
{
    addInstrument(1.5f, -0.75f);
    block();
    block();

    uint8_t clipped = 9;
    float meter = -1.0f, held = -1.0f, last = 0.0f;
    ASSERT_TRUE(graph.getAudioStatForChannel(0, clipped, meter, held, last));
    EXPECT_EQ(clipped, 1);
    EXPECT_NEAR(meter, 1.5f, 1e-3f);
    EXPECT_NEAR(held, 1.5f, 1e-3f);
    EXPECT_NEAR(last, 1.5f, 1e-3f);

    ASSERT_TRUE(graph.getAudioStatForChannel(1, clipped, meter, held, last));
    EXPECT_EQ(clipped, 0);
    EXPECT_NEAR(meter, 0.75f, 1e-3f);
    EXPECT_NEAR(held, 0.75f, 1e-3f);
    EXPECT_NEAR(last, -0.75f, 1e-3f) << "the last peak keeps its sign";

    EXPECT_FALSE(graph.getAudioStatForChannel(0, clipped, meter, held, last))
        << "nothing new since the last read";
    EXPECT_FALSE(graph.getAudioStatForChannel(2, clipped, meter, held, last));

    block();
    ASSERT_TRUE(graph.getAudioStatForChannel(0, clipped, meter, held, last));
    EXPECT_EQ(clipped, 1) << "still above full scale";
    graph.startModules();
    EXPECT_FALSE(graph.getAudioStatForChannel(0, clipped, meter, held, last))
        << "an audio start clears the statistics";
}

TEST_F(GraphBlock, WithoutInstrumentTheOutputsAreSilentAndStillMeasured)
{
    block(5.0f);
    for (float sample : left)
        ASSERT_EQ(sample, 0.0f);
    uint8_t clipped = 9;
    float meter = -1.0f, held = -1.0f, last = -1.0f;
    ASSERT_TRUE(graph.getAudioStatForChannel(1, clipped, meter, held, last));
    EXPECT_EQ(clipped, 0);
    EXPECT_EQ(meter, 0.0f);
    EXPECT_EQ(last, 0.0f);
}

TEST_F(GraphBlock, ABlockThatMeetsTheLockHeldSkipsAndLeavesInputEventsQueued)
{
    ConstantInstrument* kept = addInstrument(1.0f, 1.0f, 0);
    std::mutex mutex;
    std::condition_variable changed;
    bool deleting = false;
    bool release = false;
    auto* removed = new ConstantInstrument(0.0f, 0.0f, [&] {
        std::unique_lock<std::mutex> lock(mutex);
        deleting = true;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
    });
    removed->initialize(&instance, instance.getDSPInfo());
    ASSERT_TRUE(graph.addInstrument(1, removed));
    QueuedMIDIInput* input = addInput(1);
    input->pending = {event(0, 'K')};

    // The application thread removes slot 1 and holds the lock while the instrument goes.
    std::thread remover([&] { EXPECT_TRUE(graph.removeInstrument(1)); });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return deleting; });
    }
    block(7.0f);
    EXPECT_EQ(left[0], 7.0f) << "outputs stay as the caller prepared them";
    EXPECT_EQ(input->calls, 0);
    EXPECT_EQ(kept->blocks, 0);
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    changed.notify_all();
    remover.join();

    block();
    EXPECT_EQ(tags(kept->lastEvents()), (std::vector<uint8_t>{'K'}))
        << "the next block takes what arrived meanwhile";
}

TEST_F(GraphBlock, ProcessAllocatesNothingAndWritesNoLogLine)
{
    addInstrument(0.25f, 0.25f);
    QueuedMIDIInput* input = addInput(2);
    auto* custom = new ShownCustomModule();
    custom->shown = true;
    ASSERT_TRUE(graph.addCustomModule(0, custom));
    block();

    std::ostringstream captured;
    std::streambuf* saved = std::cout.rdbuf(captured.rdbuf());
    long allocations = 0;
    for (int i = 0; i < 20; ++i) {
        input->pending.assign(16, event(i, 'M'));  // prepared before counting starts
        startCountingAllocations();
        graph.process(channels, kFrames);
        allocations += stopCountingAllocations();
    }
    std::cout.rdbuf(saved);

    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(captured.str().empty()) << captured.str();
    EXPECT_EQ(custom->services, 21);
}

TEST_F(GraphBlock, CustomModulesAreServicedOnlyWhileShownWithAllDevicesInIdOrder)
{
    auto* custom = new ShownCustomModule();
    ASSERT_TRUE(graph.addCustomModule(0, custom));
    QueuedMIDIInput* first = addInput(4);
    addInput(9);
    addInput(1, 1);
    block();
    EXPECT_EQ(custom->services, 0);

    custom->shown = true;
    block();
    EXPECT_EQ(custom->services, 1);
    EXPECT_EQ(custom->lastInputs, 2u);
    EXPECT_EQ(custom->lastOutputs, 1u);
    EXPECT_EQ(custom->firstInput, first);
    EXPECT_EQ(first->calls, 0) << "without an instrument slot no input is drained";
}

TEST_F(GraphBlock, RefusedSettingsLeaveTheGraphWorking)
{
    addInstrument(1.0f, 1.0f);
    DSPInfo zero(48000, 0);
    graph.resetDSP(&zero);
    graph.resetDSP(nullptr);
    block();
    block();
    EXPECT_NEAR(left[kFrames - 1], 1.0f, 1e-3f);

    std::vector<float> longLeft(kFrames + 1, 3.0f);
    std::vector<float> longRight(kFrames + 1, 3.0f);
    float* longChannels[2] = {longLeft.data(), longRight.data()};
    graph.process(longChannels, kFrames + 1);
    EXPECT_EQ(longLeft[0], 3.0f) << "a block longer than the buses is not processed";
}

TEST_F(GraphBlock, SlotOperationsOwnAndReport)
{
    addInstrument(0.0f, 0.0f);
    auto* second = new ConstantInstrument(0.0f, 0.0f);
    EXPECT_FALSE(graph.addInstrument(0, second)) << "slot 0 is taken";
    delete second;

    EXPECT_FALSE(graph.setInstrumentDryGain(3, 0.5f));
    EXPECT_TRUE(graph.setInstrumentDryGain(0, 0.5f));
    float gain = 0.0f;
    EXPECT_TRUE(graph.getInstrumentDryGain(0, gain));
    EXPECT_FLOAT_EQ(gain, 0.5f);
    bool shown = true;
    EXPECT_TRUE(graph.isInstrumentUIShown(0, shown));
    EXPECT_FALSE(shown);
    EXPECT_FALSE(graph.showInstrumentUI(0, nullptr)) << "the module's default answer";
    EXPECT_FALSE(graph.removeInstrument(5));
    EXPECT_TRUE(graph.removeInstrument(0));

    graph.addMIDIDevice(6, new QueuedMIDIInput(0, &deletions));
    graph.addMIDIDevice(2, new QueuedMIDIInput(0, &deletions));
    graph.addMIDIDevice(4, new QueuedMIDIInput(1, &deletions));
    std::vector<int32_t> ids{99};
    graph.getUsedMIDIDevices(ids, 2);
    EXPECT_EQ(ids, (std::vector<int32_t>{99, 2, 6, 4}));
    ids.clear();
    graph.getUsedMIDIDevices(ids, 3);
    EXPECT_TRUE(ids.empty());

    graph.addMIDIDevice(6, new QueuedMIDIInput(0, &deletions));
    EXPECT_EQ(deletions, 1) << "a device replaced under its id is deleted";
    graph.removeMIDIDevice(77);
    EXPECT_EQ(deletions, 1);
    graph.removeMIDIDevice(4);
    EXPECT_EQ(deletions, 2);
    EXPECT_EQ(graph.getMIDIDevice(4), nullptr);
    EXPECT_NE(graph.getMIDIDevice(2), nullptr);

    EXPECT_FALSE(graph.isRecording());
    EXPECT_FALSE(graph.loadMIDIFile("none.mid"));
    EXPECT_EQ(graph.getMIDIFilePosition(), 0.0);
}

}  // namespace
