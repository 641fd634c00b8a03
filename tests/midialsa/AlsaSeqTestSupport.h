// What the ALSA sequencer tests share: the fixture that skips where no sequencer opens,
// the stand-in's control functions where it is loaded, open handles with their
// callbacks, and the messages the tests send.
#pragma once

#include <windows.h>

#include "MidiCallbackLog.h"
#include "SeqPeer.h"
#include "SeqStandIn.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace korvex::test {

// The stand-in's control functions (SeqStandIn.h), looked up at run time: they exist only
// where the stand-in is preloaded.
struct SeqStandIn {
    decltype(&kxSeqAddHardwareClient) addHardwareClient;
    decltype(&kxSeqRemoveClient) removeClient;
    decltype(&kxSeqHardwarePlay) hardwarePlay;
    decltype(&kxSeqHardwareWire) hardwareWire;
    decltype(&kxSeqHardwareDropped) hardwareDropped;
    decltype(&kxSeqHoldInput) holdInput;
    decltype(&kxSeqInputPool) inputPool;
    decltype(&kxSeqFail) fail;
    decltype(&kxSeqFailPoll) failPoll;
    decltype(&kxSeqHeal) heal;

    // Null on a real sequencer.
    static const SeqStandIn* get()
    {
        static const SeqStandIn functions = {
            look<decltype(&kxSeqAddHardwareClient)>("kxSeqAddHardwareClient"),
            look<decltype(&kxSeqRemoveClient)>("kxSeqRemoveClient"),
            look<decltype(&kxSeqHardwarePlay)>("kxSeqHardwarePlay"),
            look<decltype(&kxSeqHardwareWire)>("kxSeqHardwareWire"),
            look<decltype(&kxSeqHardwareDropped)>("kxSeqHardwareDropped"),
            look<decltype(&kxSeqHoldInput)>("kxSeqHoldInput"),
            look<decltype(&kxSeqInputPool)>("kxSeqInputPool"),
            look<decltype(&kxSeqFail)>("kxSeqFail"),
            look<decltype(&kxSeqFailPoll)>("kxSeqFailPoll"),
            look<decltype(&kxSeqHeal)>("kxSeqHeal"),
        };
        return functions.heal ? &functions : nullptr;
    }

private:
    template <typename F>
    static F look(const char* name)
    {
        return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
    }
};

// Skips a test that scripts the kernel's part, which only the stand-in lets a test do.
#define KX_NEED_SEQ_STAND_IN()                                                        \
    do {                                                                              \
        if (!korvex::test::SeqStandIn::get()) GTEST_SKIP() << "needs the sequencer stand-in"; \
    } while (0)

// Runs where a sequencer opens (the stand-in, or /dev/snd/seq), skips elsewhere.
class AlsaSeqTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        snd_seq_t* seq = nullptr;
        if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0)
            GTEST_SKIP() << "no ALSA sequencer here";
        snd_seq_close(seq);
    }
    void TearDown() override
    {
        if (const SeqStandIn* standIn = SeqStandIn::get()) standIn->heal();
    }

    const SeqStandIn& standIn() const { return *SeqStandIn::get(); }
};

// A name no other test (or test process) uses; tag says which.
inline std::string uniqueSeqName(const std::string& tag) { return "kxp" + std::to_string(getpid()) + "-" + tag; }

inline constexpr unsigned kSeqReadable = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
inline constexpr unsigned kSeqWritable = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;

// A System Exclusive message of count bytes (at least 2): F0, data, F7.
inline std::vector<uint8_t> sysexOf(size_t count, uint8_t seed = 1)
{
    std::vector<uint8_t> bytes(count);
    bytes[0] = 0xF0;
    for (size_t k = 1; k + 1 < count; ++k) bytes[k] = uint8_t((k * 7 + seed) & 0x7F);
    bytes[count - 1] = 0xF7;
    return bytes;
}

// A peer client with one port of these capabilities, listed: the other end of a test.
struct ListedPeer {
    ListedPeer(const std::string& tag, unsigned caps, int inputPool = 2000)
        : peer(uniqueSeqName(tag), inputPool), name(uniqueSeqName(tag + "-port")), port(peer.addPort(name, caps))
    {
        kxMidiRefreshPorts();
    }
    bool ok() const { return peer.ok() && port >= 0; }

    SeqPeer peer;
    const std::string name;
    const int port;
};

// An input handle on the port of this name (listed now), started, with headers queued.
class SeqInputHandle {
public:
    SeqInputHandle(const std::string& portName, size_t headers = 0, size_t headerBytes = 0)
    {
        int id = findMidiInput(portName);
        if (id < 0) {
            result = MMSYSERR_BADDEVICEID;
            return;
        }
        result = midiInOpen(&handle, UINT(id), DWORD_PTR(&MidiCallbackLog::input), DWORD_PTR(&log),
                            CALLBACK_FUNCTION);
        if (result != MMSYSERR_NOERROR) return;
        for (size_t i = 0; i < headers; ++i) {
            auto& h = this->headers.emplace_back(std::make_unique<MidiHeader>(headerBytes));
            midiInPrepareHeader(handle, &h->header, sizeof(MIDIHDR));
            midiInAddBuffer(handle, &h->header, sizeof(MIDIHDR));
        }
        midiInStart(handle);
    }
    ~SeqInputHandle() { close(); }
    SeqInputHandle(const SeqInputHandle&) = delete;
    SeqInputHandle& operator=(const SeqInputHandle&) = delete;

    bool ok() const { return result == MMSYSERR_NOERROR; }
    // The callbacks after MIM_OPEN, once count of them have come (or the time is up).
    std::vector<MidiCallback> waitFor(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5))
    {
        std::vector<MidiCallback> got = log.waitFor(count + 1, timeout);
        if (!got.empty()) got.erase(got.begin());
        return got;
    }
    void close()
    {
        if (!handle) return;
        midiInReset(handle);
        for (auto& h : headers) midiInUnprepareHeader(handle, &h->header, sizeof(MIDIHDR));
        midiInClose(handle);
        handle = nullptr;
    }

    MMRESULT result = MMSYSERR_ERROR;
    HMIDIIN handle = nullptr;
    MidiCallbackLog log;
    std::vector<std::unique_ptr<MidiHeader>> headers;
};

// An output handle on the port of this name (listed now), without a callback.
class SeqOutputHandle {
public:
    explicit SeqOutputHandle(const std::string& portName)
    {
        int id = findMidiOutput(portName);
        result = id < 0 ? MMRESULT(MMSYSERR_BADDEVICEID) : midiOutOpen(&handle, UINT(id), 0, 0, CALLBACK_NULL);
    }
    ~SeqOutputHandle()
    {
        if (handle) midiOutClose(handle);
    }
    SeqOutputHandle(const SeqOutputHandle&) = delete;
    SeqOutputHandle& operator=(const SeqOutputHandle&) = delete;

    bool ok() const { return result == MMSYSERR_NOERROR; }
    MMRESULT sendLong(const std::vector<uint8_t>& bytes)
    {
        MIDIHDR header{};
        header.lpData = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
        header.dwBufferLength = DWORD(bytes.size());
        midiOutPrepareHeader(handle, &header, sizeof header);
        MMRESULT r = midiOutLongMsg(handle, &header, sizeof header);
        midiOutUnprepareHeader(handle, &header, sizeof header);
        return r;
    }

    MMRESULT result = MMSYSERR_ERROR;
    HMIDIOUT handle = nullptr;
};

}  // namespace korvex::test
