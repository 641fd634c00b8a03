#include "MidiStreamParser.h"

namespace korvex::midi {

namespace {

bool isRealTime(uint8_t b) { return b >= 0xF8; }

}  // namespace

void MidiStreamParser::reset()
{
    _status = 0;
    _needed = 0;
    _have = 0;
    _inSysex = false;
}

void MidiStreamParser::feed(const uint8_t* bytes, size_t count, Sink& sink)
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

void MidiStreamParser::statusByte(uint8_t b, Sink& sink)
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

void MidiStreamParser::dataByte(uint8_t b, Sink& sink)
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

}  // namespace korvex::midi
