// Multimedia MIDI where no backend can be reached: no ALSA sequencer on this machine
// and no JACK server under the name the test is given. Everything must answer cleanly,
// list nothing, and keep the libraries' own complaints out of the standard streams.
#include <windows.h>

#include "alsa/AlsaSeqBackend.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// Everything written to standard output and standard error while it lives.
class CapturedOutput {
public:
    CapturedOutput()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        _file = std::tmpfile();
        _out = dup(1);
        _err = dup(2);
        dup2(fileno(_file), 1);
        dup2(fileno(_file), 2);
    }
    std::string finish()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(_out, 1);
        dup2(_err, 2);
        close(_out);
        close(_err);
        std::string text;
        std::rewind(_file);
        int c;
        while ((c = std::fgetc(_file)) != EOF) text += char(c);
        std::fclose(_file);
        return text;
    }

private:
    FILE* _file;
    int _out, _err;
};

TEST(MidiWithoutBackends, ListsNothingAndSaysNothing)
{
    CapturedOutput captured;
    kxMidiRefreshPorts();
    UINT ins = midiInGetNumDevs();
    UINT outs = midiOutGetNumDevs();
    std::string chatter = captured.finish();
    EXPECT_EQ(ins, 0u);
    EXPECT_EQ(outs, 0u);
    EXPECT_EQ(chatter, "");
}

TEST(MidiWithoutBackends, AlsaSequencerAbsentListsNothing)
{
    korvex::midi::AlsaSeqBackend alsa;
    std::vector<korvex::midi::MidiPortEntry> inputs, outputs;
    alsa.listPorts(inputs, outputs);
    EXPECT_TRUE(inputs.empty());
    EXPECT_TRUE(outputs.empty());
    std::unique_ptr<korvex::midi::MidiOutputConnection> connection;
    EXPECT_EQ(alsa.openOutput({"x", "128:0"}, connection), UINT(MMSYSERR_NODRIVER));
    EXPECT_EQ(connection, nullptr);
}

TEST(MidiWithoutBackends, QueriesAndOpensOfMissingIdsFail)
{
    MIDIINCAPSA inCaps;
    MIDIOUTCAPSA outCaps;
    EXPECT_EQ(midiInGetDevCapsA(0, &inCaps, sizeof inCaps), UINT(MMSYSERR_BADDEVICEID));
    EXPECT_EQ(midiOutGetDevCapsA(0, &outCaps, sizeof outCaps), UINT(MMSYSERR_BADDEVICEID));
    EXPECT_EQ(midiInGetDevCapsA(0, nullptr, sizeof inCaps), UINT(MMSYSERR_INVALPARAM));

    HMIDIIN in = reinterpret_cast<HMIDIIN>(1);
    EXPECT_EQ(midiInOpen(&in, 0, 0, 0, CALLBACK_NULL), UINT(MMSYSERR_BADDEVICEID));
    EXPECT_EQ(in, nullptr);
    HMIDIOUT out = reinterpret_cast<HMIDIOUT>(1);
    EXPECT_EQ(midiOutOpen(&out, 0, 0, 0, CALLBACK_NULL), UINT(MMSYSERR_BADDEVICEID));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(midiInOpen(nullptr, 0, 0, 0, CALLBACK_NULL), UINT(MMSYSERR_INVALPARAM));
    EXPECT_EQ(midiInOpen(&in, 0, 0, 0, CALLBACK_WINDOW), UINT(MMSYSERR_INVALFLAG));
    EXPECT_EQ(midiOutOpen(&out, 0, 0, 0, CALLBACK_FUNCTION), UINT(MMSYSERR_INVALPARAM));
}

// Handles that were never opened: null, made-up numbers, an output handle's kind given
// to an input call. None may crash; all answer MMSYSERR_INVALHANDLE.
TEST(MidiWithoutBackends, ForeignHandlesAreRefused)
{
    char data[16];
    MIDIHDR header{};
    header.lpData = data;
    header.dwBufferLength = sizeof data;
    for (uintptr_t value : {uintptr_t(0), uintptr_t(1), uintptr_t(0x11001), uintptr_t(0x12001),
                            uintptr_t(&header)}) {
        HMIDIIN in = reinterpret_cast<HMIDIIN>(value);
        HMIDIOUT out = reinterpret_cast<HMIDIOUT>(value);
        SCOPED_TRACE(value);
        EXPECT_EQ(midiInStart(in), UINT(MMSYSERR_INVALHANDLE));
        EXPECT_EQ(midiInStop(in), UINT(MMSYSERR_INVALHANDLE));
        EXPECT_EQ(midiInReset(in), UINT(MMSYSERR_INVALHANDLE));
        EXPECT_EQ(midiInPrepareHeader(in, &header, sizeof header), UINT(MMSYSERR_INVALHANDLE));
        EXPECT_EQ(midiInAddBuffer(in, &header, sizeof header), UINT(MMSYSERR_INVALHANDLE));
        EXPECT_EQ(midiInUnprepareHeader(in, &header, sizeof header), UINT(MMSYSERR_INVALHANDLE));
        EXPECT_EQ(midiInClose(in), UINT(MMSYSERR_INVALHANDLE));
        EXPECT_EQ(midiOutShortMsg(out, 0x7F4090), UINT(MMSYSERR_INVALHANDLE));
        EXPECT_EQ(midiOutLongMsg(out, &header, sizeof header), UINT(MMSYSERR_INVALHANDLE));
        EXPECT_EQ(midiOutPrepareHeader(out, &header, sizeof header), UINT(MMSYSERR_INVALHANDLE));
        EXPECT_EQ(midiOutUnprepareHeader(out, &header, sizeof header), UINT(MMSYSERR_INVALHANDLE));
        EXPECT_EQ(midiOutReset(out), UINT(MMSYSERR_INVALHANDLE));
        EXPECT_EQ(midiOutClose(out), UINT(MMSYSERR_INVALHANDLE));
    }
    EXPECT_EQ(header.dwFlags, 0u);
}

}  // namespace
