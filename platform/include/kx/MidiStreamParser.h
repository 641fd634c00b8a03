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
//
// Inline, so that the platform's multimedia inputs and the controller's driver library
// each compile their own copy and the platform exports nothing for it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvex::midi {

class MidiStreamParser {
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

    void feed(const uint8_t* bytes, size_t count, Sink& sink)
    {
        // Start of the System Exclusive run not yet handed to the sink.
        size_t runStart = 0;
        for (size_t i = 0; i < count; ++i) {
            uint8_t b = bytes[i];
            if (_inSysex) {
                if (b < 0x80) continue;
                if (isRealTime(b)) {
                    if (i > runStart) sink.sysexBytes(bytes + runStart, i - runStart);
                    runStart = i + 1;
                    if (b != 0xF9 && b != 0xFD) sink.shortMessage(b);
                    continue;
                }
                if (b == 0xF7) {
                    sink.sysexBytes(bytes + runStart, i + 1 - runStart);
                    _inSysex = false;
                    sink.sysexEnd(true);
                    continue;
                }
                if (i > runStart) sink.sysexBytes(bytes + runStart, i - runStart);
                _inSysex = false;
                sink.sysexEnd(false);
                // The status byte that cut the block starts a message of its own.
            }
            if (b == 0xF0) {
                _status = 0;
                _have = 0;
                _inSysex = true;
                runStart = i;
            } else if (b >= 0x80) {
                statusByte(b, sink);
            } else {
                dataByte(b, sink);
            }
        }
        if (_inSysex && count > runStart) sink.sysexBytes(bytes + runStart, count - runStart);
    }

    // Forgets running status, a half-received message and a System Exclusive block in
    // progress (without reporting its end).
    void reset()
    {
        _status = 0;
        _needed = 0;
        _have = 0;
        _inSysex = false;
    }

    bool inSysex() const { return _inSysex; }

private:
    static bool isRealTime(uint8_t b) { return b >= 0xF8; }

    void statusByte(uint8_t b, Sink& sink)
    {
        if (isRealTime(b)) {
            if (b != 0xF9 && b != 0xFD) sink.shortMessage(b);
            return;
        }
        _have = 0;
        if (b < 0xF0) {
            _status = b;
            _needed = (b & 0xF0) == 0xC0 || (b & 0xF0) == 0xD0 ? 1 : 2;
            return;
        }
        // System common.
        _status = 0;
        switch (b) {
        case 0xF1:
        case 0xF3:
            _status = b;
            _needed = 1;
            break;
        case 0xF2:
            _status = b;
            _needed = 2;
            break;
        case 0xF6:
            sink.shortMessage(b);
            break;
        default:  // 0xF4, 0xF5 undefined; 0xF7 without a block
            break;
        }
    }

    void dataByte(uint8_t b, Sink& sink)
    {
        if (_status == 0) return;
        _data[_have++] = b;
        if (_have < _needed) return;
        uint32_t packed = _status | uint32_t(_data[0]) << 8;
        if (_needed == 2) packed |= uint32_t(_data[1]) << 16;
        _have = 0;
        if (_status >= 0xF0) _status = 0;  // system common: no running status
        sink.shortMessage(packed);
    }

    uint8_t _status = 0;    // running status or the pending system common status; 0: none
    uint8_t _needed = 0;    // data bytes the status takes
    uint8_t _have = 0;      // data bytes received so far
    uint8_t _data[2] = {0, 0};
    bool _inSysex = false;
};

}  // namespace korvex::midi
