// The MIDI driver, the MIDI device and the controller driver wrappers on the stand-in
// controller driver's test inputs (FIFOs), without a JACK server: the only ports are the
// driver's, "Zef USB (fifo-a)" and "Zef USB (fifo-b)".
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include "EngineMidiSupport.h"
#include "LogCapture.h"
#include "engine/DSPInfo.h"
#include "engine/devices/MIDIDevice.h"
#include "engine/devices/MIDIDriver.h"
#include "engine/devices/YldMidiApi.h"

using namespace korvex;
using namespace korvex::miditest;

namespace {

class FifoEnvironment : public ::testing::Environment {
public:
    void SetUp() override { makeDriverFifos(); }
};
[[maybe_unused]] ::testing::Environment* const kFifos = ::testing::AddGlobalTestEnvironment(new FifoEnvironment);

// The port id of the driver input with that name.
int32_t driverPort(const std::string& name)
{
    std::vector<int32_t> ids;
    MIDIDriver::listPortIds(ids);
    for (int32_t id : ids) {
        const MIDIPortInfo* info = MIDIDriver::getPortInfo(id);
        if (info != nullptr && info->name == name && info->interfaceName == "Yalde")
            return id;
    }
    return -1;
}

TEST(ControllerDriverApi, AnswersItsDefaultsWithoutTheLibraryAndForwardsWithIt)
{
    // Whatever an earlier test loaded: FreeAPI always answers 1, also with nothing loaded.
    EXPECT_EQ(FreeAPI(), 1u);
    EXPECT_EQ(FreeAPI(), 1u);
    MIDIINCAPSA caps{};
    EXPECT_EQ(YldMidiInGetNumDevs(), 0u);
    EXPECT_EQ(YldMidiOutGetNumDevs(), 0u);
    EXPECT_EQ(YldMidiInGetDevCaps(0, &caps, sizeof(caps)), 1u);
    EXPECT_EQ(YldMidiInOpen(0, 0, 0), 0u);
    EXPECT_EQ(YldMidiInStart(1), 1u);
    EXPECT_EQ(YldMidiInStop(1), 1u);
    EXPECT_EQ(YldMidiInClose(1), 1u);
    EXPECT_EQ(YldMidiSetIoPair(0, 0), 0u);
    EXPECT_EQ(YldMidiGetIoPairInput(3), 0u);
    EXPECT_EQ(YldMidiMidMessage(0, 0, 0, 0, 0), 1u);
    EXPECT_EQ(YldMidiGetAPIVersion(), 351u);
    EXPECT_TRUE(isWindowsNT());

    // The stand-in driver lies in the program's folder; it lists the two FIFOs.
    ASSERT_EQ(InitAPI(), 1u);
    EXPECT_EQ(YldMidiInGetNumDevs(), 2u);
    EXPECT_EQ(YldMidiOutGetNumDevs(), 0u);
    ASSERT_EQ(YldMidiInGetDevCaps(1, &caps, sizeof(caps)), 0u);
    EXPECT_STREQ(caps.szPname, "Zef USB (fifo-b)");
    EXPECT_EQ(YldMidiGetIoPairInput(0), 2u) << "no pair: the input count";
    EXPECT_EQ(YldMidiGetAPIVersion(), 351u);
    // A second load keeps one reference: one FreeAPI unloads.
    ASSERT_EQ(InitAPI(), 1u);
    EXPECT_EQ(FreeAPI(), 1u);
    EXPECT_EQ(YldMidiInGetNumDevs(), 0u);
    EXPECT_EQ(FreeAPI(), 1u);
}

TEST(MIDIDriverPorts, TheTableListsTheDriverInputsAfterTheMultimediaPorts)
{
    std::vector<int32_t> ids;
    MIDIDriver::listPortIds(ids);
    // No JACK server and no sequencer here: the driver's inputs are ids 0 and 1.
    ASSERT_EQ(ids, (std::vector<int32_t>{0, 1}));
    const char* names[] = {"Zef USB (fifo-a)", "Zef USB (fifo-b)"};
    for (int32_t id : ids) {
        const MIDIPortInfo* info = MIDIDriver::getPortInfo(id);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->interfaceName, "Yalde");
        EXPECT_EQ(info->name, names[id]);
        EXPECT_EQ(info->isInput, 1u);
        EXPECT_EQ(info->isOutput, 0u);
        EXPECT_EQ(info->id, id);
        EXPECT_TRUE(info->working);
    }
    EXPECT_EQ(MIDIDriver::getPortInfo(2), nullptr);
    EXPECT_EQ(MIDIDriver::getPortInfo(-1), nullptr);

    // Released: the next query builds the table (and loads the driver) again.
    EXPECT_TRUE(MIDIDriver::releaseAll());
    EXPECT_EQ(YldMidiInGetNumDevs(), 0u);
    EXPECT_EQ(driverPort("Zef USB (fifo-b)"), 1);
    EXPECT_EQ(YldMidiInGetNumDevs(), 2u);
}

TEST(MIDIDriverPorts, AnIdOutsideTheTableIsRefusedWithTheInputError)
{
    LogCapture log;
    try {
        MIDIDriver driver(99);
        FAIL() << "opened";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Cannot open MIDI input");
    }
    EXPECT_TRUE(log.contains("MIDIDriver: Cannot open MIDI input interface 99 with result:2"));
}

class DriverInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        _port = driverPort("Zef USB (fifo-a)");
        ASSERT_GE(_port, 0);
    }

    // Waits until popMessage gives a message.
    static bool popWithin(MIDIDriver& driver, MIDIShortMessage& message)
    {
        return waitUntil([&] { return driver.popMessage(message); });
    }

    int32_t _port = -1;
};

TEST_F(DriverInput, DeliversFifoBytesOnlyWhileStartedWithTheirArrivalTime)
{
    MIDIDriver driver(_port);
    EXPECT_TRUE(driver.isInput());
    FifoWriter fifo(driverFifos()[0]);
    ASSERT_TRUE(fifo.isOpen());

    // Not started: neither the driver's messages nor direct pushes are kept.
    ASSERT_TRUE(fifo.write({0x90, 0x01, 0x01}));
    driver.pushMessage(0x7F4090, 5);
    std::this_thread::sleep_for(50ms);
    MIDIShortMessage message{};
    EXPECT_FALSE(driver.popMessage(message));

    LogCapture log;
    driver.start(nullptr);
    EXPECT_EQ(korvex::test::countContaining(log.lines(), "YaldeMIDI In start "), 1);
    std::this_thread::sleep_for(20ms);
    const uint32_t before = timeGetTime();
    ASSERT_TRUE(fifo.write({0x90, 0x40, 0x7F, 0xB0, 0x02, 0x41}));
    ASSERT_TRUE(popWithin(driver, message));
    EXPECT_EQ(message.status, 0x90);
    EXPECT_EQ(message.data1, 0x40);
    EXPECT_EQ(message.data2, 0x7F);
    // Base time (the start's midpoint) plus the driver's stamp: within a few ms of the write.
    EXPECT_GE(static_cast<int32_t>(message.timeStamp - before), -2);
    EXPECT_LE(static_cast<int32_t>(message.timeStamp - timeGetTime()), 0);
    ASSERT_TRUE(popWithin(driver, message));
    EXPECT_EQ(message.status, 0xB0);
    EXPECT_EQ(message.data2, 0x41);

    // Data bytes leave the ring masked to 7 bits.
    driver.pushMessage(0x9F7F90, 77);
    ASSERT_TRUE(driver.popMessage(message));
    EXPECT_EQ(message.status, 0x90);
    EXPECT_EQ(message.data1, 0x7F);
    EXPECT_EQ(message.data2, 0x1F);
    EXPECT_EQ(message.timeStamp, 77u);

    // A System Exclusive message of 300 bytes arrives whole.
    const std::vector<uint8_t> sysex = peerSysex(300);
    ASSERT_TRUE(fifo.write(sysex));
    std::vector<uint8_t> taken(1024);
    uint32_t length = 0;
    ASSERT_TRUE(waitUntil([&] { return driver.takeSysex(taken.data(), 1024, length); }));
    taken.resize(length);
    EXPECT_EQ(taken, sysex);

    driver.stop();
    ASSERT_TRUE(fifo.write({0x90, 0x02, 0x02}));
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(driver.popMessage(message));
}

TEST_F(DriverInput, AFullRingDropsTheNewestAndWarnsAtMostOncePerBlock)
{
    MIDIDriver driver(_port);
    driver.start(nullptr);
    LogCapture log;
    for (uint32_t i = 0; i < 4096 + 10; ++i)
        driver.pushMessage(0x90 | (i & 0x7F) << 8, i);
    EXPECT_EQ(driver.getDroppedMessages(), 10u);
    const std::string warning = "MIDIDriver: input ring of port " + std::to_string(_port) + " full";
    EXPECT_EQ(korvex::test::countContaining(log.lines(), warning), 1) << log.text();
    EXPECT_TRUE(log.contains("(1 dropped so far)"));

    // The next block: one more line for the next drop, with the total.
    driver.rearmDropReport();
    driver.pushMessage(0x90, 0);
    driver.pushMessage(0x90, 0);
    EXPECT_EQ(korvex::test::countContaining(log.lines(), warning), 2);
    EXPECT_TRUE(log.contains("(11 dropped so far)"));

    // Nothing older was overwritten.
    MIDIShortMessage message{};
    for (uint32_t i = 0; i < 4096; ++i) {
        ASSERT_TRUE(driver.popMessage(message));
        ASSERT_EQ(message.timeStamp, i);
    }
    EXPECT_FALSE(driver.popMessage(message));

    driver.stop();
    EXPECT_TRUE(log.contains("MIDIDriver: port " + std::to_string(_port) +
                             " dropped 12 messages of a full input ring"));
}

TEST_F(DriverInput, ClearMessagesEmptiesTheRing)
{
    MIDIDriver driver(_port);
    driver.start(nullptr);
    for (uint32_t i = 0; i < 50; ++i)
        driver.pushMessage(0x90, i);
    driver.clearMessages();
    MIDIShortMessage message{};
    EXPECT_FALSE(driver.popMessage(message));
}

// What a run left unread does not come out at the next start: a note-on kept from then
// would sound without the note-off that arrived while the input was stopped.
TEST_F(DriverInput, ARestartDropsWhatThePreviousRunLeftUnread)
{
    MIDIDriver driver(_port);
    driver.start(nullptr);
    driver.pushMessage(0x7F4090, 1);
    const std::vector<uint8_t> answer = peerSysex(20);
    driver.onSysexData(answer.data(), 20);
    driver.stop();
    driver.pushMessage(0x004080, 2);  // stopped: not kept

    driver.start(nullptr);
    MIDIShortMessage message{};
    EXPECT_FALSE(driver.popMessage(message));
    uint8_t taken[64];
    uint32_t length = 9;
    EXPECT_FALSE(driver.takeSysex(taken, sizeof(taken), length));
    EXPECT_EQ(length, 0u);
    driver.pushMessage(0x7F4190, 3);
    ASSERT_TRUE(driver.popMessage(message));
    EXPECT_EQ(message.data1, 0x41);
}

// The per-block limit and the placing rule follow from the DSP settings.
TEST_F(DriverInput, TheDeviceTakesItsLimitAndPlacingRuleFromTheSettings)
{
    struct Case {
        int32_t rate;
        uint32_t size;
        uint32_t maxEvents;
        bool reduceJitter;
    };
    const Case cases[] = {
        {44100, 512, 32, false},    // 12.1 messages, 11.6 ms
        {44100, 8192, 193, true},
        {48000, 32768, 711, true},
        {48000, 256, 32, false},
        {48000, 576, 32, true},     // exactly 12 ms
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + "/" + std::to_string(c.size));
        DSPInfo settings(c.rate, c.size);
        MIDIDevice device("MidiInput_0", _port, 1, 0, 0, "Zef USB (fifo-a)(in)");
        ASSERT_TRUE(device.initialize(nullptr, &settings));
        EXPECT_EQ(device.getMaxEvents(), c.maxEvents);
        EXPECT_EQ(device.reducesJitter(), c.reduceJitter);
    }

    // New settings change the placing rule, not the limit.
    DSPInfo small(44100, 512);
    DSPInfo large(44100, 8192);
    MIDIDevice device("MidiInput_0", _port, 1, 0, 0, "label");
    ASSERT_TRUE(device.initialize(nullptr, &small));
    LogCapture log;
    device.setDSPInfo(&large);
    EXPECT_TRUE(device.reducesJitter());
    EXPECT_EQ(device.getMaxEvents(), 32u);
    EXPECT_TRUE(log.contains("MIDI Dev:" + std::to_string(_port) + " setDSPInfo reduceJitter:1"));
}

TEST_F(DriverInput, WithoutJitterReductionEventsTakeTheirRankAndTheRestWaits)
{
    DSPInfo settings(44100, 16);  // 32 messages per block
    MIDIDevice device("MidiInput_0", _port, 1, 0, 0, "label");
    ASSERT_TRUE(device.initialize(nullptr, &settings));
    FifoWriter fifo(driverFifos()[0]);
    device.start();
    std::vector<uint8_t> bytes;
    for (uint8_t i = 0; i < 40; ++i)
        bytes.insert(bytes.end(), {0x90, i, 100});
    ASSERT_TRUE(fifo.write(bytes));
    std::this_thread::sleep_for(200ms);

    std::vector<MIDIEvent> events;
    events.push_back(shortEvent(0xF8, 0, 0));  // what the list held stays first
    device.getEvents(events);
    ASSERT_EQ(events.size(), 33u);
    for (size_t i = 1; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].data1, i - 1);
        EXPECT_EQ(events[i].frameOffset, std::min<uint32_t>(static_cast<uint32_t>(i - 1), 15u));
        EXPECT_EQ(events[i].spare, 0);
        EXPECT_EQ(events[i].value, 0.0f);
    }
    events.clear();
    device.getEvents(events);
    ASSERT_EQ(events.size(), 8u);
    EXPECT_EQ(events.front().data1, 32);
    EXPECT_EQ(events.back().frameOffset, 7u);
}

TEST_F(DriverInput, WithJitterReductionEventsArePlacedByTimeInsideTheBlock)
{
    DSPInfo settings(48000, 1024);  // 21 ms blocks
    MIDIDevice device("MidiInput_0", _port, 1, 0, 0, "label");
    ASSERT_TRUE(device.initialize(nullptr, &settings));
    FifoWriter fifo(driverFifos()[0]);
    device.start();
    std::vector<MIDIEvent> events;
    device.getEvents(events);  // the block before
    ASSERT_TRUE(fifo.write({0x90, 0x01, 0x40}));
    std::this_thread::sleep_for(15ms);
    ASSERT_TRUE(fifo.write({0x90, 0x02, 0x40}));
    std::this_thread::sleep_for(15ms);
    device.getEvents(events);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_LT(events[0].frameOffset, events[1].frameOffset);
    EXPECT_LT(events[0].frameOffset, 700u);
    EXPECT_GT(events[1].frameOffset, 300u);
    EXPECT_LT(events[1].frameOffset, 1024u);
    EXPECT_LT(events[0].timeStamp, events[1].timeStamp);
}

// The System Exclusive buffer of a started input: a block that would fill it is refused
// with the error line and reception goes on; a reader whose capacity the held bytes reach
// loses the oldest whole messages, not every later answer.
TEST_F(DriverInput, TheSysexBufferRefusesWhatWouldFillItAndIsNeverWedged)
{
    MIDIDriver driver(_port);
    std::vector<uint8_t> big = peerSysex(65530);
    driver.onSysexData(big.data(), static_cast<uint32_t>(big.size()));
    std::vector<uint8_t> taken(65536);
    uint32_t length = 7;
    EXPECT_FALSE(driver.takeSysex(taken.data(), 65536, length)) << "not started: nothing kept";
    EXPECT_EQ(length, 0u);

    driver.start(nullptr);
    LogCapture log;
    driver.onSysexData(big.data(), static_cast<uint32_t>(big.size()));
    const std::vector<uint8_t> ten = peerSysex(10);
    driver.onSysexData(ten.data(), 10);
    EXPECT_EQ(korvex::test::countContaining(log.lines(), "Major error not enough space in sysex temporary buffer!"), 1);
    ASSERT_TRUE(driver.takeSysex(taken.data(), 65536, length));
    ASSERT_EQ(length, 65530u);
    EXPECT_TRUE(std::equal(big.begin(), big.end(), taken.begin()));
    driver.onSysexData(ten.data(), 10);
    ASSERT_TRUE(driver.takeSysex(taken.data(), 65536, length));
    EXPECT_EQ(std::vector<uint8_t>(taken.begin(), taken.begin() + length), ten);

    // 511 held, capacity 512: handed over whole.
    const std::vector<uint8_t> answer = peerSysex(511);
    driver.onSysexData(answer.data(), 511);
    ASSERT_TRUE(driver.takeSysex(taken.data(), 512, length));
    EXPECT_EQ(length, 511u);
    // 300 + 212 held, capacity 512: the older message goes, the newer arrives.
    const std::vector<uint8_t> older = peerSysex(300);
    const std::vector<uint8_t> newer = peerSysex(212);
    driver.onSysexData(older.data(), 300);
    driver.onSysexData(newer.data(), 212);
    ASSERT_TRUE(driver.takeSysex(taken.data(), 512, length));
    EXPECT_EQ(std::vector<uint8_t>(taken.begin(), taken.begin() + length), newer);
    EXPECT_EQ(driver.getDroppedSysexMessages(), 1u);
    driver.stop();
    EXPECT_TRUE(log.contains("MIDIDriver: port " + std::to_string(_port) +
                             " dropped 1 System Exclusive messages that a reader could not take"));
}

// Placing by time stamp, on the block of 1024 frames that stood for the 20 ms from 1000
// to 1020, and across the clock's wrap.
TEST(MIDIDevicePlacing, AStampFallsInTheBlockInProportionToItsTime)
{
    struct Case {
        uint32_t stamp;
        uint32_t lastTime;
        uint32_t elapsed;
        uint32_t bufferSize;
        uint32_t offset;
    };
    const Case cases[] = {
        {1010, 1000, 20, 1024, 512},
        {995, 1000, 20, 1024, 0},      // before the previous block's end
        {1025, 1000, 20, 1024, 1023},  // after this block's end
        {1000, 1000, 20, 1024, 0},
        {1019, 1000, 20, 1024, 972},
        {1010, 1000, 0, 1024, 0},      // no time elapsed
        {4, 0xFFFFFFF0u, 20, 1024, 1023},  // at the end of the block, across the wrap
        {0, 0xFFFFFFF6u, 20, 1024, 512},
        {0xFFFFFFF0u, 2, 20, 1024, 0},  // before, across the wrap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stamp) + " after " + std::to_string(c.lastTime));
        EXPECT_EQ(MIDIDevice::placeInBlock(c.stamp, c.lastTime, c.elapsed, c.bufferSize), c.offset);
    }
}

// The base time of a start is the midpoint of the two clock readings around it, also where
// their 32-bit sum overflows (the clock wraps every 49.7 days).
TEST(MIDIDriverStart, TheBaseTimeIsTheMidpointOfTheReadingsAroundTheStart)
{
    struct Case {
        uint32_t t1;
        uint32_t t2;
        uint32_t base;
    };
    const Case cases[] = {
        {1000, 1004, 1002},
        {1000, 1000, 1000},
        {0x80000000u, 0x80000010u, 0x80000008u},  // the sum overflows
        {0xFFFFFFFAu, 4, 0xFFFFFFFFu},            // the clock wrapped between the readings
        {0xFFFFFFF0u, 0xFFFFFFFEu, 0xFFFFFFF7u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MIDIDriver::startMidpoint(c.t1, c.t2), c.base) << c.t1 << ":" << c.t2;
}

TEST_F(DriverInput, OfflineTheDeviceDropsLiveInput)
{
    DSPInfo settings(48000, 256);
    MIDIDevice device("MidiInput_0", _port, 1, 0, 0, "label");
    ASSERT_TRUE(device.initialize(nullptr, &settings));
    FifoWriter fifo(driverFifos()[0]);
    device.start();
    settings.offline = true;
    ASSERT_TRUE(fifo.write({0x90, 0x01, 0x40, 0x80, 0x01, 0x00}));
    std::this_thread::sleep_for(100ms);
    std::vector<MIDIEvent> events;
    device.getEvents(events);
    EXPECT_TRUE(events.empty());
    settings.offline = false;
    device.getEvents(events);
    EXPECT_TRUE(events.empty()) << "dropped, not kept for later";
    ASSERT_TRUE(fifo.write({0x90, 0x03, 0x40}));
    ASSERT_TRUE(waitUntil([&] {
        device.getEvents(events);
        return !events.empty();
    }));
    EXPECT_EQ(events.front().data1, 3);
}

TEST_F(DriverInput, DirectionRulesAndAPortThatCannotOpen)
{
    DSPInfo settings(48000, 256);
    MIDIDevice input("MidiInput_0", _port, 1, 0, 0, "label");
    ASSERT_TRUE(input.initialize(nullptr, &settings));
    const uint8_t bytes[] = {0xF0, 0x01, 0xF7};
    EXPECT_FALSE(input.putSysex(bytes, 3)) << "an input sends nothing";
    input.putEvents({shortEvent(0x90, 1, 1)});

    MIDIDevice output("MIDIOuput_0", 1234, 0, 1, 1, "nowhere(out)");
    uint32_t length = 99;
    uint8_t buffer[8];
    EXPECT_FALSE(output.takeSysex(buffer, sizeof(buffer), length));
    EXPECT_EQ(length, 99u) << "not written";
    LogCapture log;
    EXPECT_FALSE(output.initialize(nullptr, &settings));
    EXPECT_TRUE(log.contains("MIDIDevice::init()Cannot open MIDI input"));
    EXPECT_FALSE(output.putSysex(bytes, 3)) << "no port";
}

// A driver input whose device has gone since the listing cannot be opened: refused like a
// multimedia input, not kept as an open port that never delivers.
TEST_F(DriverInput, ADriverInputWhoseDeviceIsGoneIsRefused)
{
    const int32_t port = driverPort("Zef USB (fifo-b)");
    ASSERT_GE(port, 0);
    const std::string path = driverFifos()[1];
    ASSERT_EQ(::unlink(path.c_str()), 0);
    LogCapture log;
    EXPECT_THROW(MIDIDriver driver(port), std::runtime_error);
    EXPECT_TRUE(log.contains("MIDIDriver: Cannot open MIDI input interface 1 with result:"));
    DSPInfo settings(48000, 256);
    MIDIDevice device("MidiInput_1", port, 1, 0, 0, "Zef USB (fifo-b)(in)");
    EXPECT_FALSE(device.initialize(nullptr, &settings));
    EXPECT_TRUE(log.contains("MIDIDevice::init()Cannot open MIDI input"));

    // Back again: the same id opens the same input.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    MIDIDriver driver(port);
    driver.start(nullptr);
    FifoWriter fifo(path);
    ASSERT_TRUE(fifo.isOpen());
    ASSERT_TRUE(fifo.write({0x90, 0x05, 0x06}));
    MIDIShortMessage message{};
    ASSERT_TRUE(popWithin(driver, message));
    EXPECT_EQ(message.data1, 0x05);
}

}  // namespace
