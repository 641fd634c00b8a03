// Multimedia MIDI over JACK MIDI, against a real JACK client (kx-jack-midi-peer) on the
// dummy JACK server that the tests share. Other test programs may add ports of their
// own meanwhile, so ports are found by name, never by count.
#include <windows.h>

#include "MidiCallbackLog.h"
#include "MidiClock.h"
#include "PeerProcess.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using korvex::midi::monotonicMillis;
using korvex::test::findMidiInput;
using korvex::test::findMidiOutput;
using korvex::test::hexBytes;
using Callback = korvex::test::MidiCallback;
using CallbackLog = korvex::test::MidiCallbackLog;
using Header = korvex::test::MidiHeader;

namespace {

std::string uniqueName(const std::string& tag) { return "kxp" + std::to_string(getpid()) + "-" + tag; }

std::string cut31(const std::string& name) { return name.substr(0, 31); }

// The bytes of the peer's "sysex PORT N" command.
std::vector<char> peerSysex(size_t count)
{
    std::vector<char> bytes(count);
    bytes[0] = char(0xF0);
    for (size_t k = 1; k + 1 < count; ++k) bytes[k] = char((k * 7 + 1) & 0x7F);
    bytes[count - 1] = char(0xF7);
    return bytes;
}

TEST(MidiJack, PeerPortsAreListedWithNamesCutOnACharacterBoundary)
{
    // "é" takes bytes 30 and 31 of the port name: the cut keeps 30 bytes.
    std::string client = "Zef USB kxp" + std::to_string(getpid()) + " ";
    client += std::string(30 - client.size(), 'x') + "\xC3\xA9" + " tail";
    PeerProcess peer({client, "--in", "a", "--out", "b"});
    ASSERT_TRUE(peer.ready());
    kxMidiRefreshPorts();

    std::string expected = client.substr(0, 30);
    int in = findMidiInput(expected);
    int out = findMidiOutput(expected);
    ASSERT_GE(in, 0);
    ASSERT_GE(out, 0);
    MIDIOUTCAPSA caps;
    ASSERT_EQ(midiOutGetDevCapsA(UINT(out), &caps, sizeof caps), UINT(MMSYSERR_NOERROR));
    EXPECT_EQ(caps.wTechnology, MOD_MIDIPORT);
    EXPECT_EQ(caps.wChannelMask, 0xFFFF);
    EXPECT_NE(std::string(caps.szPname).find("Zef USB"), std::string::npos);

    // A short buffer gets as much of the record as fits.
    MIDIINCAPSA part;
    std::memset(&part, 0x55, sizeof part);
    ASSERT_EQ(midiInGetDevCapsA(UINT(in), &part, 12), UINT(MMSYSERR_NOERROR));
    EXPECT_EQ(std::string(part.szPname, 4), "Zef ");
    EXPECT_EQ(static_cast<unsigned char>(part.szPname[4]), 0x55);
}

TEST(MidiJack, InputDeliversShortMessagesAndSysexInOrderWithStamps)
{
    PeerProcess peer({uniqueName("in"), "--out", "b"});
    ASSERT_TRUE(peer.ready());
    kxMidiRefreshPorts();
    int id = findMidiInput(cut31(peer.clientName() + ":b"));
    ASSERT_GE(id, 0);

    CallbackLog log;
    HMIDIIN in = nullptr;
    ASSERT_EQ(midiInOpen(&in, UINT(id), DWORD_PTR(&CallbackLog::input), DWORD_PTR(&log), CALLBACK_FUNCTION),
              UINT(MMSYSERR_NOERROR));
    ASSERT_NE(in, nullptr);
    Header first(256), second(256), spare(64);
    for (Header* h : {&first, &second}) {
        ASSERT_EQ(midiInPrepareHeader(in, &h->header, sizeof(MIDIHDR)), UINT(MMSYSERR_NOERROR));
        ASSERT_EQ(midiInAddBuffer(in, &h->header, sizeof(MIDIHDR)), UINT(MMSYSERR_NOERROR));
    }
    EXPECT_EQ(midiInAddBuffer(in, &first.header, sizeof(MIDIHDR)), UINT(MIDIERR_STILLPLAYING));
    EXPECT_EQ(midiInUnprepareHeader(in, &first.header, sizeof(MIDIHDR)), UINT(MIDIERR_STILLPLAYING));
    EXPECT_EQ(midiInAddBuffer(in, &spare.header, sizeof(MIDIHDR)), UINT(MIDIERR_UNPREPARED));

    // Sent before the start: never delivered.
    ASSERT_TRUE(peer.command("send b 90 01 01"));
    std::this_thread::sleep_for(100ms);

    uint32_t started = monotonicMillis();
    ASSERT_EQ(midiInStart(in), UINT(MMSYSERR_NOERROR));
    std::this_thread::sleep_for(50ms);
    for (const char* command : {"send b 90 40 7f", "sysex b 300", "send b 80 40 00", "send b f8",
                                "send b 90 41 70 42 71"})
        ASSERT_TRUE(peer.command(command));

    std::vector<Callback> got = log.waitFor(8);
    uint32_t elapsed = monotonicMillis() - started;
    ASSERT_EQ(got.size(), 8u);
    EXPECT_EQ(got[0].message, UINT(MIM_OPEN));
    std::vector<std::pair<UINT, DWORD_PTR>> expected = {
        {MIM_DATA, 0x7F4090}, {MIM_LONGDATA, DWORD_PTR(&first.header)}, {MIM_LONGDATA, DWORD_PTR(&second.header)},
        {MIM_DATA, 0x4080},   {MIM_DATA, 0xF8},                          {MIM_DATA, 0x704190},
        {MIM_DATA, 0x714290}};
    DWORD_PTR previous = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i + 1].message, expected[i].first);
        EXPECT_EQ(got[i + 1].param1, expected[i].second);
        // Milliseconds since the start, in order, not before the messages were sent.
        EXPECT_GE(got[i + 1].param2, 40u);
        EXPECT_LE(got[i + 1].param2, DWORD_PTR(elapsed));
        EXPECT_GE(got[i + 1].param2, previous);
        previous = got[i + 1].param2;
    }
    std::vector<char> sysex = peerSysex(300);
    EXPECT_EQ(got[2].bytes, hexBytes(sysex.data(), 256));
    EXPECT_EQ(got[3].bytes, hexBytes(sysex.data() + 256, 44));
    EXPECT_EQ(got[2].flags & (MHDR_DONE | MHDR_INQUEUE | MHDR_PREPARED), DWORD(MHDR_DONE | MHDR_PREPARED));

    // A queued header keeps the port from closing until reset hands it back, empty.
    ASSERT_EQ(midiInPrepareHeader(in, &spare.header, sizeof(MIDIHDR)), UINT(MMSYSERR_NOERROR));
    ASSERT_EQ(midiInAddBuffer(in, &spare.header, sizeof(MIDIHDR)), UINT(MMSYSERR_NOERROR));
    EXPECT_EQ(midiInClose(in), UINT(MIDIERR_STILLPLAYING));
    ASSERT_EQ(midiInReset(in), UINT(MMSYSERR_NOERROR));
    got = log.all();
    ASSERT_EQ(got.size(), 9u);
    EXPECT_EQ(got[8].message, UINT(MIM_LONGDATA));
    EXPECT_EQ(got[8].param1, DWORD_PTR(&spare.header));
    EXPECT_EQ(got[8].bytes, "");

    // Stopped: nothing more arrives.
    ASSERT_TRUE(peer.command("send b 90 02 02"));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(log.all().size(), 9u);

    for (Header* h : {&first, &second, &spare})
        EXPECT_EQ(midiInUnprepareHeader(in, &h->header, sizeof(MIDIHDR)), UINT(MMSYSERR_NOERROR));
    ASSERT_EQ(midiInClose(in), UINT(MMSYSERR_NOERROR));
    got = log.all();
    ASSERT_EQ(got.size(), 10u);
    EXPECT_EQ(got[9].message, UINT(MIM_CLOSE));
    EXPECT_EQ(midiInStart(in), UINT(MMSYSERR_INVALHANDLE));
    EXPECT_EQ(midiInClose(in), UINT(MMSYSERR_INVALHANDLE));
}

TEST(MidiJack, OutputReachesThePeer)
{
    PeerProcess peer({uniqueName("out"), "--in", "a"});
    ASSERT_TRUE(peer.ready());
    kxMidiRefreshPorts();
    int id = findMidiOutput(cut31(peer.clientName() + ":a"));
    ASSERT_GE(id, 0);

    CallbackLog log;
    HMIDIOUT out = nullptr;
    ASSERT_EQ(midiOutOpen(&out, UINT(id), DWORD_PTR(&CallbackLog::output), DWORD_PTR(&log), CALLBACK_FUNCTION),
              UINT(MMSYSERR_NOERROR));
    EXPECT_EQ(midiOutShortMsg(out, 0x7F4090), UINT(MMSYSERR_NOERROR));
    EXPECT_EQ(peer.nextReceived("a"), "90 40 7f");
    EXPECT_EQ(midiOutShortMsg(out, 0x05C0), UINT(MMSYSERR_NOERROR));
    EXPECT_EQ(peer.nextReceived("a"), "c0 05");
    EXPECT_EQ(midiOutShortMsg(out, 0xF8), UINT(MMSYSERR_NOERROR));
    EXPECT_EQ(peer.nextReceived("a"), "f8");
    EXPECT_EQ(midiOutShortMsg(out, 0x40), UINT(MMSYSERR_INVALPARAM));  // no status byte

    std::vector<char> sysex = peerSysex(300);
    MIDIHDR header{};
    header.lpData = sysex.data();
    header.dwBufferLength = DWORD(sysex.size());
    EXPECT_EQ(midiOutLongMsg(out, &header, sizeof header), UINT(MIDIERR_UNPREPARED));
    ASSERT_EQ(midiOutPrepareHeader(out, &header, sizeof header), UINT(MMSYSERR_NOERROR));
    ASSERT_EQ(midiOutLongMsg(out, &header, sizeof header), UINT(MMSYSERR_NOERROR));
    std::vector<Callback> got = log.waitFor(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].message, UINT(MOM_OPEN));
    EXPECT_EQ(got[1].message, UINT(MOM_DONE));
    EXPECT_EQ(got[1].param1, DWORD_PTR(&header));
    EXPECT_EQ(got[1].flags & (MHDR_DONE | MHDR_INQUEUE), DWORD(MHDR_DONE));
    EXPECT_EQ(midiOutUnprepareHeader(out, &header, sizeof header), UINT(MMSYSERR_NOERROR));
    EXPECT_EQ(peer.nextReceived("a"), hexBytes(sysex.data(), sysex.size()));

    // Messages sent right before the close still go out, in order.
    for (int n = 0; n < 50; ++n) ASSERT_EQ(midiOutShortMsg(out, 0x07B0 | DWORD(n) << 16), UINT(MMSYSERR_NOERROR));
    ASSERT_EQ(midiOutClose(out), UINT(MMSYSERR_NOERROR));
    EXPECT_EQ(log.all().back().message, UINT(MOM_CLOSE));
    for (int n = 0; n < 50; ++n) {
        char expected[16];
        std::snprintf(expected, sizeof expected, "b0 07 %02x", n);
        ASSERT_EQ(peer.nextReceived("a"), expected) << n;
    }
    EXPECT_EQ(midiOutShortMsg(out, 0x7F4090), UINT(MMSYSERR_INVALHANDLE));

    // Without a callback the header is done when the call returns.
    ASSERT_EQ(midiOutOpen(&out, UINT(id), 0, 0, CALLBACK_NULL), UINT(MMSYSERR_NOERROR));
    header.dwFlags = 0;
    ASSERT_EQ(midiOutPrepareHeader(out, &header, sizeof header), UINT(MMSYSERR_NOERROR));
    ASSERT_EQ(midiOutLongMsg(out, &header, sizeof header), UINT(MMSYSERR_NOERROR));
    EXPECT_EQ(header.dwFlags & (MHDR_DONE | MHDR_INQUEUE), DWORD(MHDR_DONE));
    EXPECT_EQ(midiOutUnprepareHeader(out, &header, sizeof header), UINT(MMSYSERR_NOERROR));
    EXPECT_EQ(peer.nextReceived("a"), hexBytes(sysex.data(), sysex.size()));
    ASSERT_EQ(midiOutClose(out), UINT(MMSYSERR_NOERROR));
}

TEST(MidiJack, IdsIndexTheSnapshotUntilTheNextRefresh)
{
    PeerProcess peer({uniqueName("snap"), "--out", "b", "--in", "a"});
    ASSERT_TRUE(peer.ready());
    std::string client = peer.clientName();
    kxMidiRefreshPorts();
    int in = findMidiInput(cut31(client + ":b"));
    int out = findMidiOutput(cut31(client + ":a"));
    ASSERT_GE(in, 0);
    ASSERT_GE(out, 0);
    UINT ins = midiInGetNumDevs(), outs = midiOutGetNumDevs();

    // A port that appears later changes nothing until the next refresh.
    ASSERT_TRUE(peer.command("add-out late"));
    ASSERT_TRUE(peer.command("add-in late-in"));
    EXPECT_EQ(midiInGetNumDevs(), ins);
    EXPECT_EQ(midiOutGetNumDevs(), outs);
    EXPECT_EQ(findMidiInput(cut31(client + ":late")), -1);
    EXPECT_EQ(findMidiInput(cut31(client + ":b")), in);

    CallbackLog log;
    HMIDIIN handle = nullptr;
    ASSERT_EQ(midiInOpen(&handle, UINT(in), DWORD_PTR(&CallbackLog::input), DWORD_PTR(&log), CALLBACK_FUNCTION),
              UINT(MMSYSERR_NOERROR));
    ASSERT_EQ(midiInStart(handle), UINT(MMSYSERR_NOERROR));
    ASSERT_TRUE(peer.command("send late 90 11 11"));
    ASSERT_TRUE(peer.command("send b 90 40 7f"));
    std::vector<Callback> got = log.waitFor(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].param1, DWORD_PTR(0x7F4090));

    // Our own connection ports are never listed.
    kxMidiRefreshPorts();
    for (UINT i = 0, n = midiInGetNumDevs(); i < n; ++i) {
        MIDIINCAPSA caps;
        ASSERT_EQ(midiInGetDevCapsA(i, &caps, sizeof caps), UINT(MMSYSERR_NOERROR));
        EXPECT_NE(std::string(caps.szPname).rfind("kxmidi-", 0), 0u) << caps.szPname;
    }
    ASSERT_EQ(midiInClose(handle), UINT(MMSYSERR_NOERROR));

    // Ports that vanish after the snapshot: their ids fail to open, cleanly, and never
    // open a neighbour instead.
    kxMidiRefreshPorts();
    in = findMidiInput(cut31(client + ":b"));
    out = findMidiOutput(cut31(client + ":a"));
    ASSERT_GE(in, 0);
    ASSERT_GE(out, 0);
    ASSERT_TRUE(peer.command("remove b"));
    ASSERT_TRUE(peer.command("remove a"));
    handle = reinterpret_cast<HMIDIIN>(1);
    EXPECT_EQ(midiInOpen(&handle, UINT(in), DWORD_PTR(&CallbackLog::input), DWORD_PTR(&log), CALLBACK_FUNCTION),
              UINT(MMSYSERR_NODRIVER));
    EXPECT_EQ(handle, nullptr);
    HMIDIOUT outHandle = reinterpret_cast<HMIDIOUT>(1);
    EXPECT_EQ(midiOutOpen(&outHandle, UINT(out), 0, 0, CALLBACK_NULL), UINT(MMSYSERR_NODRIVER));
    EXPECT_EQ(outHandle, nullptr);
    MIDIINCAPSA caps;
    EXPECT_EQ(midiInGetDevCapsA(UINT(in), &caps, sizeof caps), UINT(MMSYSERR_NOERROR));

    // The next refresh sees the ports as they are now.
    kxMidiRefreshPorts();
    EXPECT_EQ(findMidiInput(cut31(client + ":b")), -1);
    EXPECT_GE(findMidiInput(cut31(client + ":late")), 0);
    EXPECT_GE(findMidiOutput(cut31(client + ":late-in")), 0);
}

}  // namespace
