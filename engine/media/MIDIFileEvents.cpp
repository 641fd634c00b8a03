#include "engine/media/MIDIFileEvents.h"

namespace korvex {

namespace {

// 1/127 as a 32-bit float, the step of one velocity byte.
constexpr double kVelocityStep = 0.007874015718698502;

}  // namespace

void Mdat_midiEvent::print(std::ostream& out) { out << "MIDIEVENT BASE!!! ERROR"; }

Mdat_note::Mdat_note(int32_t channel_, int32_t key_, int32_t velocityByte, double time_, bool noteOn_)
    : key(key_), keyValue(key_), velocity(velocityByte * kVelocityStep), time(time_), noteOn(noteOn_)
{
    channel = channel_;
}

void Mdat_note::print(std::ostream&) {}

void Mdat_note::getBytes(uint8_t& status, uint8_t& data1, uint8_t& data2)
{
    status = static_cast<uint8_t>(channel | (noteOn ? 0x90 : 0x80));
    data1 = static_cast<uint8_t>(key);
    data2 = velocity >= 1.0 ? 127 : static_cast<uint8_t>(static_cast<int32_t>(velocity * 127.0 + 0.5));
}

Mdat_simple::Mdat_simple(int32_t channel_, int32_t kind_, int32_t data1_, int32_t data2_)
    : kind(kind_), data1(data1_), data2(data2_)
{
    channel = channel_;
}

void Mdat_simple::print(std::ostream&) {}

void Mdat_simple::getBytes(uint8_t& status, uint8_t& data1_, uint8_t& data2_)
{
    status = static_cast<uint8_t>(kind | channel);
    data1_ = static_cast<uint8_t>(data1);
    data2_ = static_cast<uint8_t>(data2);
}

}  // namespace korvex
