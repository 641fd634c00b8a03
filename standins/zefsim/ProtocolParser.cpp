#include "ProtocolParser.h"

#include "ControllerState.h"

namespace korvex::zefsim {

namespace {
constexpr uint8_t kSysExStart = 0xF0;
constexpr uint8_t kSysExEnd = 0xF7;
constexpr uint8_t kControlChange = 0xB0;
constexpr uint8_t kNrpnHigh = 99;
constexpr uint8_t kNrpnLow = 98;
constexpr uint8_t kRpnHigh = 101;
constexpr uint8_t kRpnLow = 100;
constexpr uint8_t kDataEntry = 6;
constexpr uint8_t kDumpRequestFlag = 0x40;

size_t dataBytesOf(uint8_t status)
{
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0: return 1;
    default: return 2;
    }
}
} // namespace

ProtocolParser::ProtocolParser(ControllerState& state, ReplySink& replies)
    : _state(state), _replies(replies)
{
}

void ProtocolParser::feedEvent(const uint8_t* bytes, size_t size)
{
    if (size == 0)
        return;
    if (!_inSysEx && _dataCount > 0)
        abandonMessage("incomplete message");
    _status = 0;
    _skippingData = false;
    for (size_t i = 0; i < size; ++i)
        feedByte(bytes[i]);
}

void ProtocolParser::abandonMessage(const char* reason)
{
    _state.reject(reason);
    _dataCount = 0;
}

void ProtocolParser::feedByte(uint8_t byte)
{
    if (byte >= 0xF8)
        return; // real-time bytes may sit anywhere, even inside System Exclusive
    if (_inSysEx) {
        if (byte == kSysExEnd) {
            _inSysEx = false;
            if (_sysExOverflow) {
                _state.reject("System Exclusive message too long");
                return;
            }
            _sysEx[_sysExSize++] = byte;
            onSysEx(_sysEx.data(), _sysExSize);
            return;
        }
        if (byte < 0x80) {
            if (_sysExSize + 1 < _sysEx.size())
                _sysEx[_sysExSize++] = byte;
            else
                _sysExOverflow = true;
            return;
        }
        // Any other status byte ends the message before its F7.
        _inSysEx = false;
        _state.reject("System Exclusive message interrupted");
    }
    if (byte == kSysExStart) {
        if (_dataCount > 0)
            abandonMessage("incomplete message");
        _status = 0;
        _skippingData = false;
        _inSysEx = true;
        _sysExOverflow = false;
        _sysEx[0] = byte;
        _sysExSize = 1;
        return;
    }
    if (byte >= 0x80) {
        if (_dataCount > 0)
            abandonMessage("incomplete message");
        if (byte >= 0xF0) {
            // System common: not for the controller; skip its data bytes.
            _status = 0;
            _skippingData = true;
            return;
        }
        _status = byte;
        _skippingData = false;
        return;
    }
    if (_skippingData)
        return;
    if (_status == 0) {
        _state.reject("data byte without status");
        return;
    }
    _data[_dataCount++] = byte;
    if (_dataCount == dataBytesOf(_status)) {
        _dataCount = 0;
        onChannelMessage(_status, _data.data());
    }
}

void ProtocolParser::onChannelMessage(uint8_t status, const uint8_t* data)
{
    if ((status & 0xF0) == kControlChange)
        onControlChange(status & 0x0F, data[0], data[1]);
    // Notes and other channel messages mean nothing to the controller.
}

void ProtocolParser::onControlChange(uint8_t channel, uint8_t controller, uint8_t value)
{
    Selection& selection = _selection[channel];
    switch (controller) {
    case kNrpnHigh: selection.high = value; return;
    case kNrpnLow: selection.low = value; return;
    case kRpnHigh:
    case kRpnLow: selection = Selection(); return;
    case kDataEntry: break;
    default: return;
    }
    if (selection.high < 0 || selection.low < 0) {
        _state.reject("value without parameter number");
        return;
    }
    if (selection.low > 15) {
        _state.reject("parameter number low part above 15");
        return;
    }
    const int number = selection.high * 16 + selection.low;
    ControllerActivity& activity = _state.activity();
    activity.lastParameter = number;
    activity.lastValue = value;
    activity.lastChannel = channel;
    if (_state.setParameter(number, value))
        ++activity.parameterChanges;
    else
        ++activity.unknownParameters;
}

void ProtocolParser::onSysEx(const uint8_t* message, size_t size)
{
    if (size < 3) {
        _state.reject("empty System Exclusive message");
        return;
    }
    if (message[1] == 0x7E)
        onUniversal(message, size);
    else if (message[1] == ControllerState::kManufacturer)
        onManufacturer(message, size);
    else
        ++_state.activity().notForMe; // another maker's message
}

void ProtocolParser::onUniversal(const uint8_t* message, size_t size)
{
    // Identity request: F0 7E dev 06 01 F7.
    if (size < 5 || message[3] != 0x06 || message[4] != 0x01) {
        ++_state.activity().notForMe; // universal messages the controller does not know
        return;
    }
    if (!_state.acceptsDevice(message[2])) {
        ++_state.activity().notForMe;
        return;
    }
    if (size != 6) {
        _state.reject("identity request of wrong length");
        return;
    }
    uint8_t reply[ControllerState::kIdentityReplySize];
    const size_t replySize = _state.buildIdentityReply(reply);
    ++_state.activity().identityRequests;
    _replies.sendReply(reply, replySize);
}

void ProtocolParser::onManufacturer(const uint8_t* message, size_t size)
{
    if (size < 8) {
        _state.reject("message too short");
        return;
    }
    if (!_state.acceptsDevice(message[2])) {
        ++_state.activity().notForMe;
        return;
    }
    if (message[3] != ControllerState::kCommandTag) {
        _state.reject("unknown command tag");
        return;
    }
    const uint8_t command = message[4];
    if (command & kDumpRequestFlag) {
        // Dump request: F0 47 dev 6D (40 + block) 00 00 F7.
        const int block = command & ~kDumpRequestFlag;
        if (size != 8 || message[5] != 0 || message[6] != 0) {
            _state.reject("malformed dump request");
            return;
        }
        uint8_t reply[ControllerState::kMaxDumpSize];
        const size_t replySize = _state.buildDump(block, _state.channel(), reply);
        if (replySize == 0) {
            _state.reject("dump request for a block without a dump");
            return;
        }
        ++_state.activity().dumpRequests;
        _replies.sendReply(reply, replySize);
        return;
    }
    // Parameter dump: F0 47 dev 6D block countHi countLo values F7.
    const int block = command;
    const size_t count = size_t(message[5]) * 256 + message[6];
    if (size != count + 8) {
        _state.reject("dump length does not match its count");
        return;
    }
    if (!_state.applyDump(block, message + ControllerState::kDumpHeaderSize, int(count))) {
        _state.reject("dump for an unknown block or with too many values");
        return;
    }
    ++_state.activity().dumpsApplied;
}

} // namespace korvex::zefsim
