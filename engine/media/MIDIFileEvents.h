// The events of a Standard MIDI File in memory, and the track that holds them in time
// order. Times are in quarter notes from the start of the file.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>

namespace korvex {

class Mdat_midiEvent {
public:
    virtual ~Mdat_midiEvent() = default;
    // Writes what the event has to say about itself (nothing for the kinds below).
    virtual void print(std::ostream& out);
    // The event as the three bytes of a MIDI message.
    virtual void getBytes(uint8_t& status, uint8_t& data1, uint8_t& data2) = 0;

    int32_t channel = 0;  // 0 to 15
};

// A note start or end.
class Mdat_note : public Mdat_midiEvent {
public:
    // velocityByte: the byte of the file, 0 to 127.
    Mdat_note(int32_t channel, int32_t key, int32_t velocityByte, double time, bool noteOn);

    void print(std::ostream& out) override;
    // 0x90 or 0x80 with the channel; the key; the velocity back as a byte.
    void getBytes(uint8_t& status, uint8_t& data1, uint8_t& data2) override;

    int32_t key;
    double keyValue;
    double velocity;  // 0 to 1
    double time;
    bool noteOn;
};

// Key pressure (0xA0), control change (0xB0), program change (0xC0), channel pressure
// (0xD0) or pitch bend (0xE0).
class Mdat_simple : public Mdat_midiEvent {
public:
    Mdat_simple(int32_t channel, int32_t kind, int32_t data1, int32_t data2);

    void print(std::ostream& out) override;
    void getBytes(uint8_t& status, uint8_t& data1, uint8_t& data2) override;

    int32_t kind;
    int32_t data1;
    int32_t data2;
};

// One track's events by time; events of equal time keep the order in which they were
// entered. A file's tracks own their events; its merged track only refers to them.
class Mdat_track {
public:
    virtual ~Mdat_track() = default;

    double length = 0.0;  // the time of the track's end
    std::multimap<double, Mdat_midiEvent*> events;
};

}  // namespace korvex
