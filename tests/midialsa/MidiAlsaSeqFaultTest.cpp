// The ALSA sequencer backend when things go wrong: an input pool that overflows, a
// receiver that is full, a hardware port's small buffer, failures at open, a failing
// poll, and many opens and closes while a source floods. The cases that script the
// kernel's part skip on a real sequencer.
#include "AlsaSeqTestSupport.h"
#include "LogCapture.h"

#include <dirent.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>

using namespace std::chrono_literals;
using namespace korvex::test;

namespace {

// Our input's client (its name is "kxmidi-in"); -1 unless exactly one is open.
int ownInputClient(SeqPeer& peer)
{
    std::vector<int> clients = peer.clientsNamed("kxmidi-in");
    return clients.size() == 1 ? clients[0] : -1;
}

size_t entriesIn(const char* folder)
{
    size_t count = 0;
    if (DIR* dir = opendir(folder)) {
        while (readdir(dir)) ++count;
        closedir(dir);
    }
    return count;
}

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

TEST_F(AlsaSeqTest, ABurstWaitsInTheLargePoolAndAnOverflowEndsTheOpenSysexAsAnError)
{
    KX_NEED_SEQ_STAND_IN();
    LogCapture log;
    ListedPeer source("burst", kSeqReadable);
    ASSERT_TRUE(source.ok());
    SeqInputHandle input(source.name, 1, 32768);
    ASSERT_TRUE(input.ok());
    int client = ownInputClient(source.peer);
    ASSERT_GE(client, 0);
    EXPECT_EQ(standIn().inputPool(client), 2000);

    // While the reader is held up: 100 notes and 20 000 bytes of System Exclusive, far
    // more than the kernel's default pool of 200 cells holds.
    std::vector<uint8_t> sysex = sysexOf(20000);
    standIn().holdInput(client, 1);
    for (int n = 0; n < 100; ++n) ASSERT_EQ(source.peer.send(source.port, {0x90, uint8_t(n), 0x40}), 0);
    ASSERT_EQ(source.peer.send(source.port, sysex), 0);
    standIn().holdInput(client, 0);
    std::vector<MidiCallback> got = input.waitFor(101);
    ASSERT_EQ(got.size(), 101u);
    for (int n = 0; n < 100; ++n) EXPECT_EQ(got[size_t(n)].param1, DWORD_PTR(0x400090 | n << 8));
    EXPECT_EQ(got[100].message, UINT(MIM_LONGDATA));
    EXPECT_EQ(got[100].bytes, hexBytes(sysex));
    EXPECT_FALSE(log.contains("overflowed"));

    // A block begins, then the pool overflows while the reader is held up: the kernel
    // clears it, so the block's middle is lost and it ends as an error.
    MidiHeader header(4096);
    ASSERT_EQ(midiInPrepareHeader(input.handle, &header.header, sizeof(MIDIHDR)), UINT(MMSYSERR_NOERROR));
    ASSERT_EQ(midiInAddBuffer(input.handle, &header.header, sizeof(MIDIHDR)), UINT(MMSYSERR_NOERROR));
    std::vector<uint8_t> start = sysexOf(101);
    start.pop_back();
    ASSERT_EQ(source.peer.sendSysexEvent(source.port, start), 0);
    // A clock byte inside the block comes through at once: then the block's start is read.
    ASSERT_EQ(source.peer.send(source.port, {0xF8}), 0);
    ASSERT_EQ(input.waitFor(102).size(), 102u);
    standIn().holdInput(client, 1);
    int refused = 0;
    for (int n = 0; n < 2100; ++n) refused += source.peer.send(source.port, {0x80, uint8_t(n & 0x7F), 0}) < 0;
    EXPECT_EQ(refused, 100);
    standIn().holdInput(client, 0);
    ASSERT_EQ(input.waitFor(103).size(), 103u);
    ASSERT_EQ(source.peer.send(source.port, {0x90, 0x22, 0x33}), 0);
    got = input.waitFor(104);
    ASSERT_EQ(got.size(), 104u);
    EXPECT_EQ(got[101].param1, DWORD_PTR(0xF8));
    EXPECT_EQ(got[102].message, UINT(MIM_LONGERROR));
    EXPECT_EQ(got[102].param1, DWORD_PTR(&header.header));
    EXPECT_EQ(got[102].bytes, hexBytes(start));
    EXPECT_EQ(got[103].message, UINT(MIM_DATA));
    EXPECT_EQ(got[103].param1, DWORD_PTR(0x332290));
    EXPECT_TRUE(log.contains("ALSA: input \"" + source.name + "\" (" + std::to_string(source.peer.client()) + ":" +
                             std::to_string(source.port) + ") lost events: the sequencer's input pool overflowed"));
    EXPECT_EQ(midiInUnprepareHeader(input.handle, &header.header, sizeof(MIDIHDR)), UINT(MMSYSERR_NOERROR));
}

// Whether got is the end of sent: a receiver whose pool overflowed lost the events it
// held (the kernel clears its pool), but nothing may come twice or out of order.
bool endsWith(const std::vector<uint8_t>& sent, const std::vector<uint8_t>& got)
{
    return got.size() <= sent.size() && std::equal(got.begin(), got.end(), sent.end() - long(got.size()));
}

TEST_F(AlsaSeqTest, AFullReceiverIsRetriedWithoutDuplicatesAndWhatItNeverTakesIsGivenUp)
{
    LogCapture log;
    // A pool of 30 cells: 30 notes, or two 256-byte System Exclusive events.
    ListedPeer receiver("full", kSeqWritable, 30);
    ASSERT_TRUE(receiver.ok());
    SeqOutputHandle output(receiver.name);
    ASSERT_TRUE(output.ok());

    // 40 notes in one buffer while the receiver reads nothing: taken whole. Its pool
    // overflows, which costs it the notes it held; the writer retries the rest, once each.
    std::vector<uint8_t> notes;
    for (uint8_t n = 0; n < 40; ++n) notes.insert(notes.end(), {0x90, n, 0x7F});
    receiver.peer.pause(true);
    ASSERT_EQ(output.sendLong(notes), UINT(MMSYSERR_NOERROR));
    std::this_thread::sleep_for(100ms);
    receiver.peer.pause(false);
    std::vector<uint8_t> got = receiver.peer.take(receiver.port, 3);
    std::this_thread::sleep_for(100ms);
    std::vector<uint8_t> more = receiver.peer.take(receiver.port, 0, 0ms);
    got.insert(got.end(), more.begin(), more.end());
    EXPECT_TRUE(endsWith(notes, got)) << hexBytes(got);
    EXPECT_GE(got.size(), 3u);
    if (SeqStandIn::get()) {
        // It held 30 notes when the 31st found it full.
        EXPECT_EQ(hexBytes(got), hexBytes(std::vector<uint8_t>(notes.begin() + 90, notes.end())));
    }

    // A send is taken whole or refused whole; what was taken goes out to its end.
    receiver.peer.pause(true);
    std::vector<uint8_t> big = sysexOf(65000);
    int taken = 0;
    while (taken < 10 && output.sendLong(big) == MMSYSERR_NOERROR) ++taken;
    EXPECT_GE(taken, 3);
    EXPECT_LT(taken, 10);
    receiver.peer.pause(false);
    std::vector<uint8_t> lastEvent(big.end() - long(big.size() % 256), big.end());
    got.clear();
    for (int i = 0; i < 500 && !endsWith(got, lastEvent); ++i) {
        std::this_thread::sleep_for(10ms);
        more = receiver.peer.take(receiver.port, 0, 0ms);
        got.insert(got.end(), more.begin(), more.end());
    }
    EXPECT_TRUE(endsWith(got, lastEvent));
    EXPECT_LE(got.size(), size_t(taken) * big.size());
    EXPECT_FALSE(log.contains("gave up"));

    // A receiver that reads nothing for long: the rest is given up and logged, and what
    // comes after goes out.
    receiver.peer.pause(true);
    ASSERT_EQ(output.sendLong(sysexOf(4096)), UINT(MMSYSERR_NOERROR));
    for (int i = 0; i < 300 && !log.contains("gave up"); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(log.contains("ALSA: output \"" + receiver.name + "\""));
    EXPECT_TRUE(log.contains("bytes: the receiver stayed full"));
    receiver.peer.pause(false);
    receiver.peer.take(receiver.port, 1000, 100ms);
    ASSERT_EQ(midiOutShortMsg(output.handle, 0x7F4590), UINT(MMSYSERR_NOERROR));
    EXPECT_EQ(hexBytes(receiver.peer.take(receiver.port, 3)), "90 45 7f");
}

TEST_F(AlsaSeqTest, SysexToAHardwarePortGoesAtTheWireRateSoItsBufferDropsNothing)
{
    KX_NEED_SEQ_STAND_IN();
    const std::string name = uniqueSeqName("synth");
    int card = standIn().addHardwareClient(uniqueSeqName("synth-card").c_str(), name.c_str(), kSeqWritable, 1024, 0);
    ASSERT_GT(card, 0);
    kxMidiRefreshPorts();
    {
        SeqOutputHandle output(name);
        ASSERT_TRUE(output.ok());
        std::vector<uint8_t> sysex = sysexOf(3000);
        ASSERT_EQ(output.sendLong(sysex), UINT(MMSYSERR_NOERROR));
        std::vector<uint8_t> wire;
        uint8_t chunk[4096];
        for (int i = 0; i < 300 && wire.size() < sysex.size(); ++i) {
            std::this_thread::sleep_for(10ms);
            size_t n = standIn().hardwareWire(card, 0, chunk, sizeof chunk);
            wire.insert(wire.end(), chunk, chunk + n);
        }
        EXPECT_EQ(standIn().hardwareDropped(card, 0), 0u);
        EXPECT_EQ(hexBytes(wire), hexBytes(sysex));
    }
    standIn().removeClient(card);
}

TEST_F(AlsaSeqTest, FailuresAtOpenAnswerWhatWentWrongAndAreLogged)
{
    ListedPeer source("fail", kSeqReadable);
    ASSERT_TRUE(source.ok());
    int mine = source.peer.addPort(uniqueSeqName("fail-own"), SND_SEQ_PORT_CAP_WRITE);
    ASSERT_GE(mine, 0);
    struct Case {
        const char* what;
        bool standInOnly;
        MMRESULT expected;
        const char* logged;
    } cases[] = {
        {"the sequencer does not open", true, MMSYSERR_NODRIVER, "cannot open the sequencer for the port"},
        {"no poll descriptor", true, MMSYSERR_ERROR, "gives no poll descriptor"},
        {"the port is taken", false, MMSYSERR_ALLOCATED, "Device or resource busy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.standInOnly && !SeqStandIn::get()) continue;
        LogCapture log;
        if (c.expected == MMSYSERR_NODRIVER) standIn().fail("snd_seq_open", -ENOENT);
        if (c.expected == MMSYSERR_ERROR) standIn().fail("snd_seq_poll_descriptors_count", 0);
        // Another program holds the port with an exclusive connection of its own.
        if (c.expected == MMSYSERR_ALLOCATED) {
            ASSERT_EQ(source.peer.connect(source.peer.address(source.port), source.peer.address(mine), true), 0);
        }
        SeqInputHandle input(source.name);
        EXPECT_EQ(input.result, c.expected);
        EXPECT_EQ(input.handle, nullptr);
        EXPECT_TRUE(log.contains(std::string("ALSA: ")));
        EXPECT_TRUE(log.contains(c.logged)) << log.text();
        if (const SeqStandIn* standIn = SeqStandIn::get()) standIn->heal();
    }
}

TEST_F(AlsaSeqTest, AFailingPollEndsTheReaderInsteadOfSpinning)
{
    KX_NEED_SEQ_STAND_IN();
    LogCapture log;
    ListedPeer source("poll", kSeqReadable);
    ASSERT_TRUE(source.ok());
    SeqInputHandle input(source.name);
    ASSERT_TRUE(input.ok());
    int client = ownInputClient(source.peer);
    ASSERT_GE(client, 0);

    // The reader is waiting in poll once it has delivered a note.
    ASSERT_EQ(source.peer.send(source.port, {0x90, 0x40, 0x7F}), 0);
    ASSERT_EQ(input.waitFor(1).size(), 1u);
    standIn().failPoll(client, ENOMEM);
    // Wakes the reader, which then polls again.
    ASSERT_EQ(source.peer.send(source.port, {0x90, 0x41, 0x7F}), 0);
    ASSERT_EQ(input.waitFor(2).size(), 2u);
    for (int i = 0; i < 100 && !log.contains("poll failed"); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(log.contains("ALSA: input \"" + source.name + "\""));
    EXPECT_TRUE(log.contains("ends: poll failed"));
    double before = processCpuSeconds();
    std::this_thread::sleep_for(300ms);
    EXPECT_LT(processCpuSeconds() - before, 0.1);
}

TEST_F(AlsaSeqTest, OpeningAndClosing200TimesUnderTrafficLeavesNothingBehind)
{
    ListedPeer other("churn", kSeqReadable | kSeqWritable);
    ASSERT_TRUE(other.ok());
    int in = findMidiInput(other.name), out = findMidiOutput(other.name);
    ASSERT_GE(in, 0);
    ASSERT_GE(out, 0);
    const size_t fds = entriesIn("/proc/self/fd"), threads = entriesIn("/proc/self/task");
    const size_t clients = other.peer.clientsNamed("kxmidi-").size();

    std::atomic<bool> flooding{true};
    std::thread flood([&] {
        for (uint8_t n = 0; flooding.load(); ++n) other.peer.send(other.port, {0x90, uint8_t(n & 0x7F), 0x40});
    });
    std::atomic<long> messages{0};
    auto count = [](HMIDIIN, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR) {
        if (message == MIM_DATA) reinterpret_cast<std::atomic<long>*>(instance)->fetch_add(1);
    };
    auto slowest = std::chrono::steady_clock::duration::zero();
    for (int round = 0; round < 200; ++round) {
        HMIDIIN input = nullptr;
        HMIDIOUT output = nullptr;
        ASSERT_EQ(midiInOpen(&input, UINT(in), DWORD_PTR(+count), DWORD_PTR(&messages), CALLBACK_FUNCTION),
                  UINT(MMSYSERR_NOERROR));
        ASSERT_EQ(midiOutOpen(&output, UINT(out), 0, 0, CALLBACK_NULL), UINT(MMSYSERR_NOERROR));
        midiInStart(input);
        midiOutShortMsg(output, 0x7F4090);
        // Traffic reaches this handle before it closes.
        const long before = messages.load();
        for (int i = 0; i < 1000 && messages.load() == before; ++i) std::this_thread::sleep_for(1ms);
        auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(midiInClose(input), UINT(MMSYSERR_NOERROR));
        ASSERT_EQ(midiOutClose(output), UINT(MMSYSERR_NOERROR));
        slowest = std::max(slowest, std::chrono::steady_clock::now() - start);
    }
    flooding = false;
    flood.join();
    EXPECT_LT(slowest, 1s);
    EXPECT_GE(messages.load(), 200);
    EXPECT_EQ(other.peer.clientsNamed("kxmidi-").size(), clients);
    EXPECT_EQ(entriesIn("/proc/self/task"), threads);
    EXPECT_EQ(entriesIn("/proc/self/fd"), fds);
}

}  // namespace
