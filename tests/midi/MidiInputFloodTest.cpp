// An input's byte ring flooded by its backend while the application's callback holds
// delivery up. The test stands in for the backend: it connects the input to a backend of
// its own and posts chunks from its own thread, as a backend's thread does. Every chunk
// must either reach the application or be counted, and each stop or close logs what
// was dropped since the previous report, once.
#include <windows.h>

#include "LogCapture.h"
#include "MidiBackend.h"
#include "MidiClock.h"
#include "MidiInDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using korvex::midi::MidiInDevice;
using korvex::midi::MidiInputFeed;
using korvex::midi::MidiPortEntry;

namespace {

// A System Exclusive message of 4 KiB with the ring's 8-byte record head: the 256 KiB
// ring holds 64 of them.
constexpr size_t kChunk = 4096 - 8;
constexpr size_t kRingHolds = 64;
constexpr const char* kPortName = "Flood port";

// Opens every input it is asked for and remembers the feed, which the test then posts to.
class HandBackend final : public korvex::midi::MidiBackend {
public:
    const char* name() const override { return "hand"; }
    void listPorts(std::vector<MidiPortEntry>&, std::vector<MidiPortEntry>&) override {}
    MMRESULT openInput(const MidiPortEntry&, MidiInputFeed& feed,
                       std::unique_ptr<korvex::midi::MidiInputConnection>& connection) override
    {
        _feed = &feed;
        connection = std::make_unique<korvex::midi::MidiInputConnection>();
        return MMSYSERR_NOERROR;
    }
    MMRESULT openOutput(const MidiPortEntry&, std::unique_ptr<korvex::midi::MidiOutputConnection>&) override
    {
        return MMSYSERR_NODRIVER;
    }

    void post(const std::vector<uint8_t>& bytes)
    {
        _feed->post(bytes.data(), bytes.size(), korvex::midi::monotonicMillis());
    }

private:
    MidiInputFeed* _feed = nullptr;
};

// The application's side: holds the delivery thread in the callback of a timing clock
// until released, and counts the whole flood messages that arrive.
class Application {
public:
    static void CALLBACK input(HMIDIIN, UINT message, DWORD_PTR instance, DWORD_PTR p1, DWORD_PTR)
    {
        reinterpret_cast<Application*>(instance)->received(message, p1);
    }

    // Waits until the delivery thread sits in the clock's callback.
    bool waitHeld()
    {
        std::unique_lock<std::mutex> lock(_mutex);
        return _changed.wait_for(lock, 5s, [&] { return _held; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _held = false;
        _released = true;
        _changed.notify_all();
    }
    void rearm()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _released = false;
        _whole = 0;
    }
    size_t whole()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _whole;
    }

private:
    void received(UINT message, DWORD_PTR p1)
    {
        std::unique_lock<std::mutex> lock(_mutex);
        if (message == MIM_DATA && p1 == 0xF8 && !_released) {
            _held = true;
            _changed.notify_all();
            _changed.wait(lock, [&] { return _released; });
        } else if (message == MIM_LONGDATA && reinterpret_cast<MIDIHDR*>(p1)->dwBytesRecorded == kChunk) {
            ++_whole;
        }
    }

    std::mutex _mutex;
    std::condition_variable _changed;
    bool _held = false;
    bool _released = false;
    size_t _whole = 0;
};

struct Header {
    Header() : data(kChunk)
    {
        header.lpData = data.data();
        header.dwBufferLength = DWORD(kChunk);
        header.dwFlags = MHDR_PREPARED;
    }
    std::vector<char> data;
    MIDIHDR header{};
};

std::vector<uint8_t> floodMessage()
{
    std::vector<uint8_t> bytes(kChunk, 0x11);
    bytes.front() = 0xF0;
    bytes.back() = 0xF7;
    return bytes;
}

// Holds delivery up, posts count flood messages, then lets delivery go on.
void flood(HandBackend& backend, Application& app, MidiInDevice& input, size_t count)
{
    app.rearm();
    ASSERT_EQ(input.start(), MMSYSERR_NOERROR);
    backend.post({0xF8});
    ASSERT_TRUE(app.waitHeld());
    const std::vector<uint8_t> message = floodMessage();
    for (size_t i = 0; i < count; ++i) backend.post(message);
    app.release();
}

std::string dropLine(size_t dropped)
{
    return "midiIn: input \"" + std::string(kPortName) + "\" dropped " + std::to_string(dropped) +
           " chunks of a full input ring";
}

}  // namespace

TEST(MidiInputFlood, ChunksThatFindTheRingFullAreCountedAndLoggedAtStopAndClose)
{
    HandBackend backend;
    Application app;
    std::vector<Header> headers(128);
    auto queueHeaders = [&](MidiInDevice& input) {
        for (Header& h : headers) input.addBuffer(&h.header);  // those still queued stay so
    };

    LogCapture log;
    {
        MidiInDevice input(&Application::input, reinterpret_cast<DWORD_PTR>(&app));
        ASSERT_EQ(input.connect(backend, MidiPortEntry{kPortName, "hand:0"}), MMSYSERR_NOERROR);
        input.begin(1);
        queueHeaders(input);

        // Stop: waits for what the ring held to be delivered, then reports the rest.
        const size_t first = 100;
        flood(backend, app, input, first);
        ASSERT_EQ(input.stop(), MMSYSERR_NOERROR);
        EXPECT_EQ(app.whole(), kRingHolds);
        EXPECT_EQ(log.messages(), std::vector<std::string>{dropLine(first - kRingHolds)});

        // A second stop has nothing new to report.
        ASSERT_EQ(input.stop(), MMSYSERR_NOERROR);
        EXPECT_EQ(log.messages().size(), 1u);

        // Close while started (which ends delivery at once): only what was dropped
        // since the stop.
        queueHeaders(input);
        flood(backend, app, input, 70);
        input.finish();
    }
    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(korvex::test::messageOf(lines[1]), dropLine(70 - kRingHolds));
    for (const std::string& line : lines) EXPECT_EQ(line.rfind("W:", 0), 0u) << line;
}
