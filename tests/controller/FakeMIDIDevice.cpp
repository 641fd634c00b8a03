// The MIDI device double of the controller module's unit programs: the definitions of
// MIDIDevice's operations, linked instead of the engine's (see FakeMIDIPorts.h).
#include <algorithm>
#include <map>
#include <string>

#include "FakeMIDIPorts.h"

namespace korvex {

namespace {

std::map<const MIDIDevice*, test::FakePort>& ports()
{
    static std::map<const MIDIDevice*, test::FakePort> table;
    return table;
}

}  // namespace

MIDIDevice::MIDIDevice(const std::string& name, int32_t id, int32_t isInput, int32_t isOutput,
                       int32_t direction, const std::string& label)
    : _id(id), _isInput(isInput), _isOutput(isOutput), _name(name), _label(label),
      _direction(direction), _maxEvents(32), _driver(nullptr), _reduceJitter(false), _lastTime(0),
      _sysexOffset(0)
{
    ports()[this];
}

MIDIDevice::~MIDIDevice() { ports().erase(this); }

bool MIDIDevice::initialize(Context* context, DSPInfo* dspInfo)
{
    setContext(context);
    _dspInfo = dspInfo;
    return true;
}

void MIDIDevice::setDSPInfo(DSPInfo* dspInfo) { Module::setDSPInfo(dspInfo); }
void MIDIDevice::start() {}
void MIDIDevice::stop() {}
void MIDIDevice::getEvents(std::vector<MIDIEvent>&) {}

void MIDIDevice::putEvents(const std::vector<MIDIEvent>& events)
{
    if (_isOutput != 1)
        return;
    test::FakePort& port = ports()[this];
    for (const MIDIEvent& event : events) {
        port.sent.push_back({event.status, event.data1, event.data2});
        port.frameOffsets.push_back(event.frameOffset);
    }
}

bool MIDIDevice::putSysex(const uint8_t* bytes, uint32_t length)
{
    if (_direction != 1)
        return false;
    test::FakePort& port = ports()[this];
    if (port.refuseSysex)
        return false;
    port.sent.emplace_back(bytes, bytes + length);
    return true;
}

// As the engine's device does for a consumer that cannot take all that is held, an
// answer of capacity bytes or more is dropped; this double reports it as false with
// the dropped size.
bool MIDIDevice::takeSysex(uint8_t* destination, uint32_t capacity, uint32_t& length)
{
    if (_direction != 0)
        return false;
    test::FakePort& port = ports()[this];
    ++port.takes;
    if (port.answers.empty()) {
        length = 0;
        return false;
    }
    const test::Bytes answer = port.answers.front();
    port.answers.pop_front();
    length = static_cast<uint32_t>(answer.size());
    if (answer.size() >= capacity)
        return false;
    std::copy(answer.begin(), answer.end(), destination);
    return true;
}

void MIDIDevice::acquire() {}
void MIDIDevice::release() {}
uint64_t MIDIDevice::getDroppedMessages() const { return 0; }

namespace test {

std::unique_ptr<MIDIDevice> makeFakeInput(int32_t id)
{
    return std::make_unique<MIDIDevice>("MidiInput_" + std::to_string(id), id, 1, 0, 0, "Fake In");
}

std::unique_ptr<MIDIDevice> makeFakeOutput(int32_t id)
{
    return std::make_unique<MIDIDevice>("MidiOutput_" + std::to_string(id), id, 0, 1, 1, "Fake Out");
}

FakePort& fakePort(const MIDIDevice* device) { return ports()[device]; }

std::vector<Bytes> sysexBlocks(const FakePort& port)
{
    std::vector<Bytes> blocks;
    for (const Bytes& message : port.sent)
        if (!message.empty() && message[0] == 0xF0)
            blocks.push_back(message);
    return blocks;
}

}  // namespace test
}  // namespace korvex
