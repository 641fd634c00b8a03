// MIDI devices for the controller module's unit programs. These programs link
// FakeMIDIDevice.cpp in place of the engine's MIDIDevice implementation: a device opens no
// port; an output records every message it is asked to send, and an input hands out the
// System Exclusive answers queued for it, one per take.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "engine/devices/MIDIDevice.h"

namespace korvex::test {

using Bytes = std::vector<uint8_t>;

struct FakePort {
    // Outputs: every message in the order sent; a short message as its three bytes, a
    // System Exclusive block whole.
    std::vector<Bytes> sent;
    // Outputs: the frame offsets of the short messages.
    std::vector<uint32_t> frameOffsets;
    // Outputs: System Exclusive sends fail.
    bool refuseSysex = false;
    // Inputs: what each take hands out, oldest first.
    std::deque<Bytes> answers;
    int takes = 0;
};

std::unique_ptr<MIDIDevice> makeFakeInput(int32_t id = 1);
std::unique_ptr<MIDIDevice> makeFakeOutput(int32_t id = 0);
// The recorder of a device made above.
FakePort& fakePort(const MIDIDevice* device);

// The sent messages that are System Exclusive blocks.
std::vector<Bytes> sysexBlocks(const FakePort& port);

}  // namespace korvex::test
