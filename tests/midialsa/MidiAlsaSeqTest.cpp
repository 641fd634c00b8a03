// Multimedia MIDI over the ALSA sequencer: listing, messages both ways, System
// Exclusive in the kernel's 256-byte events, other clients kept out, and ports that go.
// A peer client (SeqPeer) is the other end, over the stand-in or a real sequencer;
// other programs may have ports on a real one, so ports are found by name.
#include "AlsaSeqTestSupport.h"
#include "LogCapture.h"

#include <thread>

using namespace std::chrono_literals;
using namespace korvex::test;

namespace {

bool listedInput(const std::string& name) { return findMidiInput(name) >= 0; }
bool listedOutput(const std::string& name) { return findMidiOutput(name) >= 0; }

// Our own clients of one kind ("kxmidi-in", "kxmidi-out"), and the port each has.
std::vector<snd_seq_addr_t> ownPorts(SeqPeer& peer, const char* client)
{
    std::vector<snd_seq_addr_t> ports;
    for (int c : peer.clientsNamed(client)) ports.push_back({(unsigned char)c, 0});
    return ports;
}

TEST_F(AlsaSeqTest, PortsAreListedByTheirCapabilitiesAndOursNever)
{
    struct Case {
        const char* tag;
        unsigned caps;
        bool input, output;
    } cases[] = {
        {"read", kSeqReadable, true, false},
        {"write", kSeqWritable, false, true},
        {"duplex", kSeqReadable | kSeqWritable, true, true},
        {"read-nosubs", SND_SEQ_PORT_CAP_READ, false, false},
        {"write-nosubs", SND_SEQ_PORT_CAP_WRITE, false, false},
        {"private", kSeqReadable | kSeqWritable | SND_SEQ_PORT_CAP_NO_EXPORT, false, false},
    };
    SeqPeer peer(uniqueSeqName("caps"));
    ASSERT_TRUE(peer.ok());
    for (const Case& c : cases) ASSERT_GE(peer.addPort(uniqueSeqName(c.tag), c.caps), 0);
    kxMidiRefreshPorts();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(listedInput(uniqueSeqName(c.tag)), c.input);
        EXPECT_EQ(listedOutput(uniqueSeqName(c.tag)), c.output);
    }

    // Open ports of ours add nothing to the listing.
    UINT ins = midiInGetNumDevs(), outs = midiOutGetNumDevs();
    SeqInputHandle input(uniqueSeqName("duplex"));
    SeqOutputHandle output(uniqueSeqName("duplex"));
    ASSERT_TRUE(input.ok());
    ASSERT_TRUE(output.ok());
    kxMidiRefreshPorts();
    EXPECT_EQ(midiInGetNumDevs(), ins);
    EXPECT_EQ(midiOutGetNumDevs(), outs);
}

TEST_F(AlsaSeqTest, HardwarePortsComeFirstAndMidiThroughLast)
{
    KX_NEED_SEQ_STAND_IN();
    SeqPeer peer(uniqueSeqName("order"));
    ASSERT_GE(peer.addPort(uniqueSeqName("app"), kSeqReadable | kSeqWritable), 0);
    int card = standIn().addHardwareClient(uniqueSeqName("card").c_str(), uniqueSeqName("card-port").c_str(),
                                           kSeqReadable | kSeqWritable, 4096, 0);
    ASSERT_GT(card, 0);
    kxMidiRefreshPorts();
    int hardware = findMidiInput(uniqueSeqName("card-port")), app = findMidiInput(uniqueSeqName("app"));
    int through = findMidiInput("Midi Through Port-0");
    EXPECT_EQ(hardware, 0);
    EXPECT_LT(hardware, app);
    EXPECT_LT(app, through);
    EXPECT_EQ(through, int(midiInGetNumDevs()) - 1);
    EXPECT_EQ(findMidiOutput(uniqueSeqName("card-port")), 0);
    EXPECT_EQ(findMidiOutput("Midi Through Port-0"), int(midiOutGetNumDevs()) - 1);
    standIn().removeClient(card);
}

struct ShortMessage {
    std::vector<uint8_t> bytes;
    DWORD packed;
};

const ShortMessage kShortMessages[] = {
    {{0x90, 0x40, 0x7F}, 0x7F4090}, {{0x9F, 0x40, 0x00}, 0x00409F}, {{0x80, 0x40, 0x40}, 0x404080},
    {{0xA3, 0x3C, 0x20}, 0x203CA3}, {{0xB1, 0x07, 0x64}, 0x6407B1}, {{0xC5, 0x10}, 0x10C5},
    {{0xD2, 0x33}, 0x33D2},         {{0xE0, 0x00, 0x00}, 0x0000E0}, {{0xE0, 0x7F, 0x7F}, 0x7F7FE0},
    {{0xE7, 0x00, 0x40}, 0x4000E7}, {{0xF1, 0x35}, 0x35F1},         {{0xF2, 0x10, 0x20}, 0x2010F2},
    {{0xF3, 0x05}, 0x05F3},         {{0xF6}, 0xF6},                 {{0xF8}, 0xF8},
    {{0xFA}, 0xFA},                 {{0xFB}, 0xFB},                 {{0xFC}, 0xFC},
    {{0xFE}, 0xFE},                 {{0xFF}, 0xFF},
};

TEST_F(AlsaSeqTest, ShortMessagesAndRunningStatusAreByteExactBothWays)
{
    ListedPeer other("short", kSeqReadable | kSeqWritable);
    ASSERT_TRUE(other.ok());
    SeqInputHandle input(other.name);
    SeqOutputHandle output(other.name);
    ASSERT_TRUE(input.ok());
    ASSERT_TRUE(output.ok());

    for (const ShortMessage& m : kShortMessages) ASSERT_EQ(other.peer.send(other.port, m.bytes), 0);
    // Running status: the second note leaves out its status byte.
    ASSERT_EQ(other.peer.send(other.port, {0x90, 0x40, 0x7F, 0x41, 0x7F}), 0);
    size_t count = std::size(kShortMessages) + 2;
    std::vector<MidiCallback> got = input.waitFor(count);
    ASSERT_EQ(got.size(), count);
    for (size_t i = 0; i < std::size(kShortMessages); ++i) {
        SCOPED_TRACE(hexBytes(kShortMessages[i].bytes));
        EXPECT_EQ(got[i].message, UINT(MIM_DATA));
        EXPECT_EQ(got[i].param1, kShortMessages[i].packed);
    }
    EXPECT_EQ(got[count - 2].param1, DWORD_PTR(0x7F4090));
    EXPECT_EQ(got[count - 1].param1, DWORD_PTR(0x7F4190));

    for (const ShortMessage& m : kShortMessages) {
        SCOPED_TRACE(hexBytes(m.bytes));
        ASSERT_EQ(midiOutShortMsg(output.handle, m.packed), UINT(MMSYSERR_NOERROR));
        EXPECT_EQ(hexBytes(other.peer.take(other.port, m.bytes.size())), hexBytes(m.bytes));
    }
    ASSERT_EQ(output.sendLong({0x90, 0x40, 0x7F, 0x41, 0x7F, 0xC0, 0x05, 0x06}), UINT(MMSYSERR_NOERROR));
    EXPECT_EQ(hexBytes(other.peer.take(other.port, 10)), "90 40 7f 90 41 7f c0 05 c0 06");
}

TEST_F(AlsaSeqTest, SysexGoesBothWaysWholeInEventsOfTheKernelsSize)
{
    const size_t sizes[] = {2, 256, 257, 4096, 20000};
    ListedPeer other("sysex", kSeqReadable | kSeqWritable);
    ASSERT_TRUE(other.ok());
    SeqInputHandle input(other.name, 2 * std::size(sizes), 32768);
    SeqOutputHandle output(other.name);
    ASSERT_TRUE(input.ok());
    ASSERT_TRUE(output.ok());

    size_t callbacks = 0;
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> sysex = sysexOf(size, uint8_t(size));
        ASSERT_EQ(output.sendLong(sysex), UINT(MMSYSERR_NOERROR));
        EXPECT_EQ(hexBytes(other.peer.take(other.port, size)), hexBytes(sysex));
        std::vector<size_t> events = other.peer.takeSysexSizes(other.port);
        EXPECT_EQ(events.size(), (size + 255) / 256);
        for (size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i], i + 1 < events.size() ? 256 : size - 256 * i);

        // In: as a device sends it (256-byte events), and as one event from a program.
        for (size_t eventBytes : {size_t(256), size_t(0)}) {
            ASSERT_EQ(other.peer.send(other.port, sysex, eventBytes), 0);
            std::vector<MidiCallback> got = input.waitFor(++callbacks);
            ASSERT_EQ(got.size(), callbacks);
            EXPECT_EQ(got.back().message, UINT(MIM_LONGDATA));
            EXPECT_EQ(got.back().bytes, hexBytes(sysex));
        }
    }
}

TEST_F(AlsaSeqTest, OtherClientsCannotConnectToOurPortsAndTheirEventsAreIgnored)
{
    ListedPeer device("own", kSeqReadable | kSeqWritable);
    ASSERT_TRUE(device.ok());
    SeqInputHandle input(device.name);
    SeqOutputHandle output(device.name);
    ASSERT_TRUE(input.ok());
    ASSERT_TRUE(output.ok());

    SeqPeer other(uniqueSeqName("patchbay"));
    int foreign = other.addPort(uniqueSeqName("foreign"), kSeqReadable | kSeqWritable);
    ASSERT_GE(foreign, 0);
    std::vector<snd_seq_addr_t> ins = ownPorts(other, "kxmidi-in"), outs = ownPorts(other, "kxmidi-out");
    ASSERT_EQ(ins.size(), 1u);
    ASSERT_EQ(outs.size(), 1u);
    // Its own port into ours, a third client's connection of the device to ours, and ours
    // into its port: all refused.
    EXPECT_LT(other.connect(other.address(foreign), ins[0]), 0);
    EXPECT_LT(other.connect(device.peer.address(device.port), ins[0]), 0);
    EXPECT_LT(other.connect(outs[0], other.address(foreign)), 0);

    // Sent to our port directly: never delivered. The device's next note is.
    other.sendTo(foreign, ins[0], {0x90, 0x11, 0x11});
    ASSERT_EQ(device.peer.send(device.port, {0x90, 0x22, 0x22}), 0);
    std::vector<MidiCallback> got = input.waitFor(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].param1, DWORD_PTR(0x222290));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(input.waitFor(2, 0ms).size(), 1u);
}

TEST_F(AlsaSeqTest, ASourceThatGoesEndsItsSysexAsAnErrorAndIsNotFollowedWhenItComesBack)
{
    LogCapture log;
    ListedPeer source("vanish", kSeqReadable);
    ASSERT_TRUE(source.ok());
    SeqInputHandle input(source.name, 1, 4096);
    ASSERT_TRUE(input.ok());

    std::vector<uint8_t> open = sysexOf(52);
    open.pop_back();  // no F7: the block is still open when the port goes
    // The sequencer keeps the order: the block's start, then the port's exit.
    ASSERT_EQ(source.peer.sendSysexEvent(source.port, open), 0);
    ASSERT_EQ(source.peer.removePort(source.port), 0);
    std::vector<MidiCallback> got = input.waitFor(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, UINT(MIM_LONGERROR));
    EXPECT_EQ(got[0].bytes, hexBytes(open));
    EXPECT_TRUE(log.contains("ALSA: input \"" + source.name + "\""));
    EXPECT_TRUE(log.contains("is gone"));

    // Back under the same name (and number): the old handle stays silent, a new one hears it.
    int again = source.peer.addPort(source.name, kSeqReadable);
    ASSERT_GE(again, 0);
    ASSERT_EQ(source.peer.send(again, {0x90, 0x33, 0x33}), 0);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(input.waitFor(2, 0ms).size(), 1u);
    kxMidiRefreshPorts();
    SeqInputHandle reopened(source.name);
    ASSERT_TRUE(reopened.ok());
    ASSERT_EQ(source.peer.send(again, {0x90, 0x44, 0x44}), 0);
    got = reopened.waitFor(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].param1, DWORD_PTR(0x444490));
}

TEST_F(AlsaSeqTest, AnOutputWhoseDestinationGoesAnswersFailure)
{
    LogCapture log;
    ListedPeer destination("gone", kSeqWritable);
    ASSERT_TRUE(destination.ok());
    SeqOutputHandle output(destination.name);
    ASSERT_TRUE(output.ok());
    ASSERT_EQ(midiOutShortMsg(output.handle, 0x7F4090), UINT(MMSYSERR_NOERROR));
    EXPECT_EQ(hexBytes(destination.peer.take(destination.port, 3)), "90 40 7f");

    ASSERT_EQ(destination.peer.removePort(destination.port), 0);
    MMRESULT result = MMSYSERR_NOERROR;
    for (int i = 0; i < 200 && result == MMSYSERR_NOERROR; ++i) {
        std::this_thread::sleep_for(10ms);
        result = midiOutShortMsg(output.handle, 0x7F4090);
    }
    EXPECT_EQ(result, UINT(MIDIERR_NOTREADY));
    EXPECT_TRUE(log.contains("ALSA: output \"" + destination.name + "\""));

    // A port of the same name again is not the one this handle was opened on.
    int again = destination.peer.addPort(destination.name, kSeqWritable);
    ASSERT_GE(again, 0);
    EXPECT_EQ(midiOutShortMsg(output.handle, 0x7F4090), UINT(MIDIERR_NOTREADY));
    kxMidiRefreshPorts();
    SeqOutputHandle reopened(destination.name);
    ASSERT_TRUE(reopened.ok());
    ASSERT_EQ(midiOutShortMsg(reopened.handle, 0x7F4190), UINT(MMSYSERR_NOERROR));
    EXPECT_EQ(hexBytes(destination.peer.take(again, 3)), "90 41 7f");
}

TEST_F(AlsaSeqTest, AnOldIdWhoseNumberNowBelongsToAnotherClientIsRefused)
{
    LogCapture log;
    const std::string name = uniqueSeqName("reused");
    auto first = std::make_unique<SeqPeer>(uniqueSeqName("first"));
    ASSERT_GE(first->addPort(name, kSeqReadable | kSeqWritable), 0);
    const int number = first->client();
    kxMidiRefreshPorts();
    int in = findMidiInput(name), out = findMidiOutput(name);
    ASSERT_GE(in, 0);
    ASSERT_GE(out, 0);

    first.reset();
    SeqPeer second(uniqueSeqName("second"));
    if (second.client() != number) GTEST_SKIP() << "the sequencer gave the new client another number";
    ASSERT_GE(second.addPort(uniqueSeqName("other"), kSeqReadable | kSeqWritable), 0);
    HMIDIIN inHandle = nullptr;
    HMIDIOUT outHandle = nullptr;
    EXPECT_EQ(midiInOpen(&inHandle, UINT(in), 0, 0, CALLBACK_NULL), UINT(MMSYSERR_NODRIVER));
    EXPECT_EQ(midiOutOpen(&outHandle, UINT(out), 0, 0, CALLBACK_NULL), UINT(MMSYSERR_NODRIVER));
    EXPECT_EQ(inHandle, nullptr);
    EXPECT_EQ(outHandle, nullptr);
    EXPECT_TRUE(log.contains("its address now belongs to \"" + uniqueSeqName("other") + "\""));
}

}  // namespace
