// What the engine's MIDI tests share: an instrument that records every event it gets,
// a custom module that takes the inputs' System Exclusive bytes and sends through the
// outputs on the block thread, a block timer, FIFO writers for the controller driver's
// test inputs, and the MIDI device list of the engine.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <KorvexEngine.h>

#include "EngineOp.h"
#include "JackDevices.h"
#include "ThreadCpuTime.h"
#include "engine/Clock.h"
#include "engine/devices/MIDIDevice.h"
#include "engine/graph/Module.h"
#include "engine/graph/ZefModule.h"

namespace korvex::miditest {

using namespace std::chrono_literals;

using korvex::test::op;
using korvex::test::arg;

// Polls until the condition holds or the time is up; the condition's last answer.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds timeout = 3s)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return condition();
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// The MIDI devices of 509 for a direction (count call, then fill call).
inline std::vector<MIDIDeviceRecord> listMidiDevices(int32_t direction)
{
    int32_t count = -1;
    EXPECT_EQ(op(KE_ENGINE_MIDIDEVICE_LIST, 0, arg(&count), 0, direction), KE_RESULT_DONE);
    std::vector<MIDIDeviceRecord> records(count > 0 ? static_cast<size_t>(count) : 0);
    if (count > 0) {
        int32_t written = -1;
        EXPECT_EQ(op(KE_ENGINE_MIDIDEVICE_LIST, arg(records.data()), arg(&written), count, direction),
                  KE_RESULT_DONE);
        EXPECT_EQ(written, count);
    }
    return records;
}

// The id of the listed device of that name, -1 when none has it.
inline int32_t midiDeviceId(const std::vector<MIDIDeviceRecord>& records, const std::string& name)
{
    for (const MIDIDeviceRecord& record : records)
        if (name == record.name)
            return record.id;
    return -1;
}

using korvex::test::chooseJackSystemDevice;

struct ReceivedEvent {
    MIDIEvent event;
    uint64_t block;   // the instrument's block count when it got the event
    uint32_t frames;  // that block's length
};

// Keeps every event of every block (up to its capacity) for the test thread: the block
// thread writes an entry, then publishes the count.
class RecordingInstrument : public Module {
public:
    explicit RecordingInstrument(size_t capacity = 4096) : _events(capacity) { _numOutputs = 2; }

    void processMidi(std::vector<MIDIEvent>* events, float**, float** outputs, uint32_t frames,
                     int32_t) override
    {
        const uint64_t block = _blocks.load(std::memory_order_relaxed);
        size_t count = _count.load(std::memory_order_relaxed);
        for (const MIDIEvent& event : *events) {
            if (count < _events.size())
                _events[count++] = ReceivedEvent{event, block, frames};
        }
        if (events->size() > _mostPerBlock.load(std::memory_order_relaxed))
            _mostPerBlock.store(events->size(), std::memory_order_relaxed);
        _count.store(count, std::memory_order_release);
        for (uint32_t i = 0; i < frames; ++i)
            outputs[0][i] = outputs[1][i] = 0.0f;
        _blocks.store(block + 1, std::memory_order_release);
    }

    size_t count() const { return _count.load(std::memory_order_acquire); }
    uint64_t blocks() const { return _blocks.load(std::memory_order_acquire); }
    size_t mostPerBlock() const { return _mostPerBlock.load(std::memory_order_relaxed); }
    // Entries below count() only.
    const ReceivedEvent& at(size_t i) const { return _events[i]; }
    std::vector<ReceivedEvent> since(size_t first) const
    {
        const size_t n = count();
        return std::vector<ReceivedEvent>(_events.begin() + static_cast<std::ptrdiff_t>(std::min(first, n)),
                                          _events.begin() + static_cast<std::ptrdiff_t>(n));
    }
    bool waitForCount(size_t n, std::chrono::milliseconds timeout = 3s) const
    {
        return waitUntil([&] { return count() >= n; }, timeout);
    }

private:
    std::vector<ReceivedEvent> _events;
    std::atomic<size_t> _count{0};
    std::atomic<uint64_t> _blocks{0};
    std::atomic<size_t> _mostPerBlock{0};
};

// A custom module whose window counts as shown, so that the graph services it every
// block: it collects every input's System Exclusive bytes, and sends what the test thread
// hands it through the output of a given id.
class ServiceModule : public ZefModule {
public:
    static constexpr uint32_t kCapacity = 4096;

    ServiceModule() : _received(kCapacity), _outSysex(kCapacity) { _outEvents.reserve(16); }

    // Needs none of the controller module's data installation.
    void onInitialize() override {}
    bool isUIShown() override { return true; }

    void serviceDevices(const std::vector<MIDIDevice*>& inputs, const std::vector<MIDIDevice*>& outputs) override
    {
        for (MIDIDevice* input : inputs) {
            uint32_t length = 0;
            // Acquire: a forgetReceived of the test thread, and its reads of the bytes
            // before it, come before this block's writes into the buffer.
            const uint32_t held = _receivedLength.load(std::memory_order_acquire);
            if (input->takeSysex(_received.data() + held, kCapacity - held, length))
                _receivedLength.store(held + length, std::memory_order_release);
        }
        if (!_sendRequested.load(std::memory_order_acquire))
            return;
        for (MIDIDevice* output : outputs) {
            if (output->getId() != _outputId)
                continue;
            output->putEvents(_outEvents);
            if (_outSysexLength > 0)
                _sysexSent = output->putSysex(_outSysex.data(), _outSysexLength);
        }
        _sendRequested.store(false, std::memory_order_release);
    }

    // Test thread: the bytes received so far.
    std::vector<uint8_t> received() const
    {
        const uint32_t n = _receivedLength.load(std::memory_order_acquire);
        return std::vector<uint8_t>(_received.begin(), _received.begin() + n);
    }
    uint32_t receivedLength() const { return _receivedLength.load(std::memory_order_acquire); }
    // Test thread, while nothing is being received.
    void forgetReceived() { _receivedLength.store(0, std::memory_order_release); }

    // Test thread: sends the events and the System Exclusive block (may be empty) through
    // the output of that id in the next block; true once sent.
    bool send(int32_t outputId, const std::vector<MIDIEvent>& events, const std::vector<uint8_t>& sysex,
              std::chrono::milliseconds timeout = 2s)
    {
        _outputId = outputId;
        _outEvents = events;
        std::copy(sysex.begin(), sysex.end(), _outSysex.begin());
        _outSysexLength = static_cast<uint32_t>(sysex.size());
        _sysexSent = false;
        _sendRequested.store(true, std::memory_order_release);
        return waitUntil([&] { return !_sendRequested.load(std::memory_order_acquire); }, timeout);
    }
    bool sysexSent() const { return _sysexSent; }

private:
    std::vector<uint8_t> _received;
    std::atomic<uint32_t> _receivedLength{0};
    std::atomic<bool> _sendRequested{false};
    int32_t _outputId = -1;
    std::vector<MIDIEvent> _outEvents;
    std::vector<uint8_t> _outSysex;
    uint32_t _outSysexLength = 0;
    bool _sysexSent = false;
};

// The most processor time the block thread spent between the pre and the post step of
// one block (its own time: a block preempted by other programs does not count against it).
class BlockTimer : public ClockListener {
public:
    void onClock(uint64_t, bool pre) override
    {
        const int64_t now = korvex::test::threadCpuMicroseconds();
        if (pre) {
            _begin = now;
            return;
        }
        if (now - _begin > _longest.load(std::memory_order_relaxed))
            _longest.store(now - _begin, std::memory_order_relaxed);
        _blocks.fetch_add(1, std::memory_order_relaxed);
    }
    int64_t longestMicroseconds() const { return _longest.load(std::memory_order_relaxed); }
    uint64_t blocks() const { return _blocks.load(std::memory_order_relaxed); }
    void reset() { _longest.store(0, std::memory_order_relaxed); }

private:
    int64_t _begin = 0;
    std::atomic<int64_t> _longest{0};
    std::atomic<uint64_t> _blocks{0};
};

inline MIDIEvent shortEvent(uint8_t status, uint8_t data1, uint8_t data2)
{
    MIDIEvent event{};
    event.status = status;
    event.data1 = data1;
    event.data2 = data2;
    return event;
}

// The System Exclusive message of count bytes that kx-jack-midi-peer's "sysex" sends.
inline std::vector<uint8_t> peerSysex(size_t count)
{
    std::vector<uint8_t> bytes(count);
    bytes[0] = 0xF0;
    for (size_t k = 1; k + 1 < count; ++k)
        bytes[k] = static_cast<uint8_t>((k * 7 + 1) & 0x7F);
    bytes[count - 1] = 0xF7;
    return bytes;
}

// The FIFOs of the controller driver's test inputs (KX_DUNRIK_FIFOS), made before the
// driver first lists its inputs.
inline std::vector<std::string> driverFifos()
{
    std::vector<std::string> paths;
    const char* list = std::getenv("KX_DUNRIK_FIFOS");
    std::string text = list != nullptr ? list : "";
    size_t begin = 0;
    while (begin <= text.size()) {
        const size_t end = std::min(text.find(':', begin), text.size());
        if (end > begin)
            paths.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return paths;
}

inline void makeDriverFifos()
{
    for (const std::string& path : driverFifos()) {
        ::unlink(path.c_str());
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
    }
}

// The writing end of a FIFO whose reader (the driver's open input) exists.
class FifoWriter {
public:
    explicit FifoWriter(const std::string& path)
    {
        waitUntil([&] {
            _fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            return _fd >= 0;
        });
        if (_fd >= 0)
            ::fcntl(_fd, F_SETFL, ::fcntl(_fd, F_GETFL) & ~O_NONBLOCK);
    }
    ~FifoWriter()
    {
        if (_fd >= 0)
            ::close(_fd);
    }
    FifoWriter(const FifoWriter&) = delete;
    FifoWriter& operator=(const FifoWriter&) = delete;

    bool isOpen() const { return _fd >= 0; }
    bool write(const std::vector<uint8_t>& bytes)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(_fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

private:
    int _fd = -1;
};

}  // namespace korvex::miditest
