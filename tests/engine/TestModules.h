// Modules that stand in for the graph's real members in the engine's tests: an
// instrument that writes a constant and records the events it got, MIDI inputs that
// deliver prepared events, a player and a custom module. None allocates on the block
// thread once prepared.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/devices/MIDIDevice.h"
#include "engine/graph/MIDIFilePlayer.h"
#include "engine/graph/Module.h"
#include "engine/graph/ZefModule.h"

namespace korvex::test {

// A MIDI event whose data bytes name it, for order checks.
inline MIDIEvent event(uint32_t frameOffset, uint8_t tag)
{
    MIDIEvent e{};
    e.status = 0x90;
    e.data1 = tag;
    e.data2 = 100;
    e.frameOffset = frameOffset;
    return e;
}

// Writes left and right constants into its outputs and keeps the first events it got.
class ConstantInstrument : public Module {
public:
    ConstantInstrument(float left, float right, std::function<void()> onDelete = {})
        : _left(left), _right(right), _onDelete(std::move(onDelete))
    {
        _numOutputs = 2;
    }
    ~ConstantInstrument() override
    {
        if (_onDelete)
            _onDelete();
    }

    void processMidi(std::vector<MIDIEvent>* events, float**, float** outputs, uint32_t frames,
                     int32_t) override
    {
        ++blocks;
        received = 0;
        for (const MIDIEvent& e : *events)
            if (received < kKept)
                kept[received++] = e;
        for (uint32_t i = 0; i < frames; ++i) {
            outputs[0][i] = _left;
            outputs[1][i] = _right;
        }
    }
    void start() override { ++starts; }
    void stop() override { ++stops; }

    std::vector<MIDIEvent> lastEvents() const
    {
        return std::vector<MIDIEvent>(kept.begin(), kept.begin() + received);
    }

    static constexpr size_t kKept = 64;
    std::array<MIDIEvent, kKept> kept{};
    size_t received = 0;
    int blocks = 0;
    int starts = 0;
    int stops = 0;

private:
    float _left;
    float _right;
    std::function<void()> _onDelete;
};

// Delivers what was queued, once.
class QueuedMIDIInput : public MIDIDevice {
public:
    explicit QueuedMIDIInput(int32_t direction = 0, int* deletions = nullptr)
        : MIDIDevice("QueuedMIDIInput", 0, direction == 0 ? 1 : 0, direction == 1 ? 1 : 0, direction,
                     "queued"),
          _deletions(deletions)
    {
        pending.reserve(64);
    }
    ~QueuedMIDIInput() override
    {
        if (_deletions != nullptr)
            ++*_deletions;
    }

    void getEvents(std::vector<MIDIEvent>& events) override
    {
        ++calls;
        events.insert(events.end(), pending.begin(), pending.end());
        pending.clear();
    }
    void start() override { ++starts; }

    std::vector<MIDIEvent> pending;
    int calls = 0;
    int starts = 0;

private:
    int* _deletions;
};

class QueuedPlayer : public MIDIFilePlayer {
public:
    void processBlock() override { ++blocks; }
    void getEvents(std::vector<MIDIEvent>& events) override
    {
        // The player's events of a block exist only once the block was processed.
        if (blocks > delivered) {
            events.insert(events.end(), pending.begin(), pending.end());
            pending.clear();
            delivered = blocks;
        }
    }
    bool load(const char*) override { return false; }
    void play() override {}
    void stop() override {}
    bool isPlaying() override { return false; }
    void seek(double) override {}
    double getPosition() override { return 0.0; }

    std::vector<MIDIEvent> pending;
    int blocks = 0;
    int delivered = 0;
};

class ShownCustomModule : public ZefModule {
public:
    bool isUIShown() override { return shown; }
    void serviceDevices(const std::vector<MIDIDevice*>& inputs,
                        const std::vector<MIDIDevice*>& outputs) override
    {
        ++services;
        lastInputs = inputs.size();
        lastOutputs = outputs.size();
        firstInput = inputs.empty() ? nullptr : inputs.front();
    }

    std::atomic<bool> shown{false};
    int services = 0;
    size_t lastInputs = 0;
    size_t lastOutputs = 0;
    MIDIDevice* firstInput = nullptr;
};

}  // namespace korvex::test
