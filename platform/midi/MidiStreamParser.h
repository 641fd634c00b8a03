// Turns a MIDI byte stream into the messages a multimedia MIDI input reports.
//
// The stream may come in chunks of any size: a message or a System Exclusive block may
// be split across chunks. The parser keeps running status (a channel message whose
// status byte is left out reuses the last channel status), passes real-time bytes
// (0xF8-0xFF, except the undefined 0xF9 and 0xFD) on at once even in the middle of
// another message or of a System Exclusive block, which goes on after them, and
// reports System Exclusive blocks as runs of bytes from 0xF0 to 0xF7 inclusive. Any
// other status byte inside a System Exclusive block ends the block unfinished. System
// common messages clear running status; undefined ones (0xF4, 0xF5) and stray data
// bytes are dropped.
//
// One parser belongs to one stream and is used by one thread at a time. It never
// allocates: System Exclusive runs point into the caller's chunk.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvex::midi {

class __attribute__((visibility("default"))) MidiStreamParser {
public:
    class Sink {
    public:
        // A complete short message packed as the multimedia input reports it: status
        // in bits 0-7, first data byte in bits 8-15, second in bits 16-23.
        virtual void shortMessage(uint32_t packed) = 0;
        // The next bytes of the current System Exclusive block (the first run starts
        // with 0xF0, the last one of a finished block ends with 0xF7).
        virtual void sysexBytes(const uint8_t* bytes, size_t count) = 0;
        // The block is over: finished by 0xF7 (complete) or cut short by a status byte.
        virtual void sysexEnd(bool complete) = 0;

    protected:
        ~Sink() = default;
    };

    void feed(const uint8_t* bytes, size_t count, Sink& sink);
    // Forgets running status, a half-received message and a System Exclusive block in
    // progress (without reporting its end).
    void reset();
    bool inSysex() const { return _inSysex; }

private:
    void statusByte(uint8_t b, Sink& sink);
    void dataByte(uint8_t b, Sink& sink);

    uint8_t _status = 0;    // running status or the pending system common status; 0: none
    uint8_t _needed = 0;    // data bytes the status takes
    uint8_t _have = 0;      // data bytes received so far
    uint8_t _data[2] = {0, 0};
    bool _inSysex = false;
};

}  // namespace korvex::midi
