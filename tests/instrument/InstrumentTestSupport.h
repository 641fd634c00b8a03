// What the instrument tests share: engineOpcode in the test's process, MIDI events put
// into the graph through a MIDI input of the test's own, blocks of the graph rendered on
// the test's thread, and the engine's log (InstrumentLog.h).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include <KorvexEngine.h>

#include "EngineOp.h"
#include "JackDevices.h"
#include "engine/devices/MIDIDevice.h"
#include "InstrumentLog.h"
#include "engine/graph/GraphManager.h"

namespace korvex::instrumenttest {

using korvex::test::op;
using korvex::test::arg;

inline MIDIEvent midi(uint8_t status, uint8_t data1, uint8_t data2, uint32_t frameOffset = 0)
{
    MIDIEvent event{};
    event.status = status;
    event.data1 = data1;
    event.data2 = data2;
    event.frameOffset = frameOffset;
    return event;
}
inline MIDIEvent noteOn(int channel, int note, int velocity)
{
    return midi(static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(note), static_cast<uint8_t>(velocity));
}
inline MIDIEvent noteOff(int channel, int note)
{
    return midi(static_cast<uint8_t>(0x80 | channel), static_cast<uint8_t>(note), 0);
}
inline MIDIEvent breath(int channel, int value)
{
    return midi(static_cast<uint8_t>(0xB0 | channel), 2, static_cast<uint8_t>(value));
}

// A MIDI input of the graph whose events the test puts in: a single-producer ring that
// the test's thread fills and the block thread empties, so it also serves a real-time
// stream. Every event is delivered with its own frame offset in the next block.
class ScriptedInput : public MIDIDevice {
public:
    static constexpr size_t kCapacity = 4096;

    explicit ScriptedInput(int32_t id) : MIDIDevice("ScriptedInput", id, 1, 0, 0, "scripted") {}

    // False when the ring is full.
    bool put(const MIDIEvent& event)
    {
        const size_t write = _write.load(std::memory_order_relaxed);
        if (write - _read.load(std::memory_order_acquire) >= kCapacity)
            return false;
        _ring[write % kCapacity] = event;
        _write.store(write + 1, std::memory_order_release);
        return true;
    }
    void put(const std::vector<MIDIEvent>& events)
    {
        for (const MIDIEvent& event : events)
            EXPECT_TRUE(put(event));
    }

    void getEvents(std::vector<MIDIEvent>& events) override
    {
        const size_t write = _write.load(std::memory_order_acquire);
        size_t read = _read.load(std::memory_order_relaxed);
        for (; read != write; ++read)
            events.push_back(_ring[read % kCapacity]);
        _read.store(read, std::memory_order_release);
    }
    int32_t getDirection() override { return 0; }
    // No port behind it: nothing to open, start or stop.
    void setDSPInfo(DSPInfo* dspInfo) override { Module::setDSPInfo(dspInfo); }
    void start() override {}
    void stop() override {}

private:
    std::array<MIDIEvent, kCapacity> _ring{};
    std::atomic<size_t> _write{0};
    std::atomic<size_t> _read{0};
};

// Adds a scripted input to the engine's graph, which owns it from then on.
// An id that no port of the device manager has.
inline ScriptedInput* addScriptedInput(int32_t id = 9000)
{
    auto* input = new ScriptedInput(id);
    GraphManager::getInstance()->addMIDIDevice(id, input);
    return input;
}

struct Stereo {
    std::vector<float> left;
    std::vector<float> right;
};

using korvex::test::jackSystemDevice;

// Renders frames (a whole number of blocks) through the graph on this thread, as the
// audio callback would; audio must be stopped.
inline Stereo renderGraph(size_t frames, uint32_t blockSize)
{
    Stereo out;
    out.left.assign(frames, 0.0f);
    out.right.assign(frames, 0.0f);
    for (size_t at = 0; at + blockSize <= frames; at += blockSize) {
        float* channels[2] = {out.left.data() + at, out.right.data() + at};
        GraphManager::getInstance()->process(channels, blockSize);
    }
    return out;
}

}  // namespace korvex::instrumenttest
