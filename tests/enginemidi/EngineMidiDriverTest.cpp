// MIDI devices of the controller's own driver end to end: the stand-in driver's test
// inputs (FIFOs named by KX_DUNRIK_FIFOS) are listed with the interface "Yalde", enabled,
// and what is written to them reaches the instrument slot while the engine plays on the
// JACK dummy server; a flood of messages keeps every message the ring took and the block
// thread within its period.
//
// One engine session serves every test: the MIDI device factory lists the ports of the
// process's first initialisation.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "AudioTestSupport.h"
#include "EngineMidiSupport.h"
#include "engine/Instance.h"
#include "engine/devices/DeviceManager.h"
#include "engine/graph/GraphManager.h"

using namespace korvex;
using namespace korvex::miditest;
using korvex::audiotest::countContaining;
using korvex::audiotest::engineLogMessages;

namespace {

constexpr uint32_t kFloodMessages = 100000;

class EngineMidiDriver : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        makeDriverFifos();
        ASSERT_EQ(op(KE_ENGINE_INITIALIZE), KE_RESULT_DONE);
        ASSERT_TRUE(chooseJackSystemDevice(256));
        Instance* instance = EngineManager::getInstance()->getEngineInstance();
        GraphManager* graph = GraphManager::getInstance();
        instrument = new RecordingInstrument(kFloodMessages + 4096);
        instrument->initialize(instance, instance->getDSPInfo());
        ASSERT_TRUE(graph->addInstrument(0, instrument));
        service = new ServiceModule();
        service->initialize(instance, instance->getDSPInfo());
        ASSERT_TRUE(graph->addCustomModule(0, service));
        instance->addClockPreListener(&timer);
        instance->addClockPostListener(&timer);
    }

    static void TearDownTestSuite()
    {
        if (Instance* instance = EngineManager::getInstance()->getEngineInstance()) {
            instance->removeClockPreListener(&timer);
            instance->removeClockPostListener(&timer);
        }
        op(KE_ENGINE_SHUTDOWN);
    }

    void TearDown() override
    {
        uint8_t playing = 0;
        op(KE_ENGINE_AUDIO_ISPLAYING, arg(&playing));
        if (playing != 0)
            op(KE_ENGINE_AUDIO_STOP);
    }

    static int32_t fifoInput(const std::string& fifo)
    {
        return midiDeviceId(listMidiDevices(0), "Zef USB (" + fifo + ")(in)");
    }

    static inline RecordingInstrument* instrument = nullptr;
    static inline ServiceModule* service = nullptr;
    static inline BlockTimer timer;
};

TEST_F(EngineMidiDriver, TheDriverInputsAreListedAsYaldeInputsAfterTheMultimediaPorts)
{
    const int32_t a = fifoInput("fifo-a");
    const int32_t b = fifoInput("fifo-b");
    ASSERT_GE(a, 0);
    ASSERT_EQ(b, a + 1);
    DeviceManager* devices = DeviceManager::getInstance();
    EXPECT_EQ(devices->getMIDIDeviceInfo(a)->interfaceName, "Yalde");
    EXPECT_EQ(devices->getMIDIDeviceInfo(a)->direction, 0);
    // The controller driver's inputs have the highest ids of all.
    for (const MIDIDeviceRecord& record : listMidiDevices(2)) {
        if (record.id != a && record.id != b) {
            EXPECT_LT(record.id, a) << record.name;
            EXPECT_EQ(devices->getMIDIDeviceInfo(record.id)->interfaceName, "Windows");
        }
    }
    EXPECT_EQ(countContaining(engineLogMessages(), "interf:*Yalde* Zef USB (fifo-a)(in)"), 1);
}

TEST_F(EngineMidiDriver, WhatIsWrittenToTheFifoReachesTheInstrumentAndTheControllerModule)
{
    const int32_t a = fifoInput("fifo-a");
    ASSERT_EQ(op(KE_ENGINE_MIDIDEVICE_ENABLE, 0, 0, a, 1), KE_RESULT_DONE);
    FifoWriter fifo(driverFifos()[0]);
    ASSERT_TRUE(fifo.isOpen());
    ASSERT_EQ(op(KE_ENGINE_AUDIO_START), KE_RESULT_DONE);
    ASSERT_TRUE(waitUntil([] { return instrument->blocks() > 4; }));

    const size_t first = instrument->count();
    // Note on, breath, a controller in running status, pitch bend, note off.
    ASSERT_TRUE(fifo.write({0x90, 0x40, 0x7F, 0xB0, 0x02, 0x40, 0x41, 0x22, 0xE0, 0x00, 0x40, 0x80, 0x40, 0x00}));
    ASSERT_TRUE(instrument->waitForCount(first + 5));
    const std::vector<ReceivedEvent> got = instrument->since(first);
    ASSERT_EQ(got.size(), 5u);
    const uint8_t expected[5][3] = {
        {0x90, 0x40, 0x7F}, {0xB0, 0x02, 0x40}, {0xB0, 0x41, 0x22}, {0xE0, 0x00, 0x40}, {0x80, 0x40, 0x00}};
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].event.status, expected[i][0]);
        EXPECT_EQ(got[i].event.data1, expected[i][1]);
        EXPECT_EQ(got[i].event.data2, expected[i][2]);
    }
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_LT(got[i].event.frameOffset, got[i].frames);
        if (i > 0 && got[i].block == got[i - 1].block) {
            EXPECT_GT(got[i].event.frameOffset, got[i - 1].event.frameOffset);
        }
    }

    service->forgetReceived();
    const std::vector<uint8_t> sysex = peerSysex(300);
    ASSERT_TRUE(fifo.write(sysex));
    ASSERT_TRUE(waitUntil([] { return service->receivedLength() >= 300; }));
    EXPECT_EQ(service->received(), sysex);

    ASSERT_EQ(op(KE_ENGINE_AUDIO_STOP), KE_RESULT_DONE);
    EXPECT_EQ(op(KE_ENGINE_MIDIDEVICE_ENABLE, 0, 0, a, -1), KE_RESULT_DONE);
}

// 100 000 messages within one second, far more than the blocks take (32 a block): the
// ring fills, the newest messages are dropped and counted, and every message the ring
// took reaches the instrument, in order, while no block takes longer than its period.
TEST_F(EngineMidiDriver, AFloodLosesNothingTheRingTookAndKeepsBlocksWithinTheirPeriod)
{
    const int32_t b = fifoInput("fifo-b");
    ASSERT_EQ(op(KE_ENGINE_MIDIDEVICE_ENABLE, 0, 0, b, 1), KE_RESULT_DONE);
    FifoWriter fifo(driverFifos()[1]);
    ASSERT_TRUE(fifo.isOpen());
    ASSERT_EQ(op(KE_ENGINE_AUDIO_START), KE_RESULT_DONE);
    ASSERT_TRUE(waitUntil([] { return instrument->blocks() > 4; }));
    MIDIDevice* device = GraphManager::getInstance()->getMIDIDevice(b);
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(device->getMaxEvents(), 32u);

    const size_t first = instrument->count();
    const uint64_t blocksBefore = timer.blocks();
    timer.reset();
    // Each message carries its number: channel and both data bytes of a controller message.
    const auto start = std::chrono::steady_clock::now();
    constexpr uint32_t kChunks = 100;
    for (uint32_t chunk = 0; chunk < kChunks; ++chunk) {
        std::vector<uint8_t> bytes;
        for (uint32_t n = chunk * (kFloodMessages / kChunks); n < (chunk + 1) * (kFloodMessages / kChunks); ++n)
            bytes.insert(bytes.end(), {static_cast<uint8_t>(0xB0 | (n >> 14)), static_cast<uint8_t>((n >> 7) & 0x7F),
                                       static_cast<uint8_t>(n & 0x7F)});
        ASSERT_TRUE(fifo.write(bytes));
        std::this_thread::sleep_until(start + std::chrono::milliseconds(10 * (chunk + 1)));
    }
    const auto sent = std::chrono::steady_clock::now() - start;
    EXPECT_LT(sent, std::chrono::milliseconds(1500));

    // Everything taken in has arrived once the ring has drained.
    ASSERT_TRUE(waitUntil(
        [&] { return instrument->count() - first + device->getDroppedMessages() >= kFloodMessages; }, 10s));
    std::this_thread::sleep_for(100ms);
    const uint64_t blocks = timer.blocks() - blocksBefore;
    const std::vector<ReceivedEvent> got = instrument->since(first);
    const uint64_t dropped = device->getDroppedMessages();
    EXPECT_GT(dropped, 0u);
    EXPECT_EQ(got.size() + dropped, kFloodMessages);
    EXPECT_GE(got.size(), 4096u) << "at least a full ring";
    uint32_t previous = 0;
    bool ordered = true;
    for (size_t i = 0; i < got.size(); ++i) {
        const MIDIEvent& e = got[i].event;
        const uint32_t n = static_cast<uint32_t>(e.status & 0x0F) << 14 | static_cast<uint32_t>(e.data1) << 7 | e.data2;
        if (i > 0 && n <= previous)
            ordered = false;
        previous = n;
    }
    EXPECT_TRUE(ordered) << "every message taken in, in order";
    // The first ring's worth is complete: the oldest messages were never overwritten.
    for (uint32_t i = 0; i < 4096 && i < got.size(); ++i) {
        const MIDIEvent& e = got[i].event;
        ASSERT_EQ(static_cast<uint32_t>(e.status & 0x0F) << 14 | static_cast<uint32_t>(e.data1) << 7 | e.data2, i);
    }
    EXPECT_LE(instrument->mostPerBlock(), 32u);

    // The drops were reported, at most once per block, never once per message.
    ASSERT_EQ(op(KE_ENGINE_AUDIO_STOP), KE_RESULT_DONE);
    const std::vector<std::string> log = engineLogMessages();
    const int warnings = countContaining(log, "MIDIDriver: input ring of port " + std::to_string(b) + " full");
    EXPECT_GE(warnings, 1);
    EXPECT_LE(static_cast<uint64_t>(warnings), blocks + 1);
    EXPECT_LT(static_cast<uint64_t>(warnings), dropped);
    EXPECT_EQ(countContaining(log, "MIDIDriver: port " + std::to_string(b) + " dropped " + std::to_string(dropped) +
                                       " messages of a full input ring"),
              1);

    // 256 frames at 48000 Hz: 5333 microseconds per block, of which the block thread's own
    // processor time is a small part even while flooded.
    EXPECT_LT(timer.longestMicroseconds(), 5333) << "the longest block while flooded";
    std::printf("flood: %zu delivered, %llu dropped, %llu blocks, %d warning lines, longest block %lld us\n",
                got.size(), static_cast<unsigned long long>(dropped), static_cast<unsigned long long>(blocks),
                warnings, static_cast<long long>(timer.longestMicroseconds()));
    EXPECT_EQ(op(KE_ENGINE_MIDIDEVICE_ENABLE, 0, 0, b, -1), KE_RESULT_DONE);
}

}  // namespace
