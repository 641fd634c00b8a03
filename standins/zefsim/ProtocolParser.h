#pragma once
// Reads the MIDI the host sends to the controller and acts on it as the controller
// does: parameter changes (three controller messages: 99 = number >> 4, 98 = number &
// 15, 6 = value) and set-up dumps change the state; the identity request and the dump
// requests are answered through the reply sink.
//
// Threads: control thread only. feedEvent() takes one JACK MIDI event at a time.
//
// The bytes are read as a MIDI byte stream: real-time bytes are skipped anywhere; a
// status byte ends an unfinished message (which is refused); a System Exclusive
// message may span events. Running status does not carry over from one event to the
// next, since a JACK MIDI event always starts with its status byte.

#include <array>
#include <cstddef>
#include <cstdint>

namespace korvex::zefsim {

class ControllerState;

// Where the controller's answers go.
class ReplySink {
public:
    virtual ~ReplySink() = default;
    virtual void sendReply(const uint8_t* bytes, size_t size) = 0;
};

class ProtocolParser {
public:
    static constexpr size_t kMaxSysExSize = 512;

    ProtocolParser(ControllerState& state, ReplySink& replies);

    void feedEvent(const uint8_t* bytes, size_t size);

private:
    void feedByte(uint8_t byte);
    void onChannelMessage(uint8_t status, const uint8_t* data);
    void onControlChange(uint8_t channel, uint8_t controller, uint8_t value);
    void onSysEx(const uint8_t* message, size_t size);
    void onUniversal(const uint8_t* message, size_t size);
    void onManufacturer(const uint8_t* message, size_t size);
    void abandonMessage(const char* reason);

    ControllerState& _state;
    ReplySink& _replies;

    uint8_t _status = 0;              // running status of a channel message, 0 when none
    std::array<uint8_t, 2> _data{};
    size_t _dataCount = 0;
    bool _skippingData = false;       // data bytes of a system common message

    bool _inSysEx = false;
    bool _sysExOverflow = false;
    std::array<uint8_t, kMaxSysExSize> _sysEx{};
    size_t _sysExSize = 0;

    // The parameter number selected on each channel; -1 while a half is missing.
    struct Selection {
        int high = -1;
        int low = -1;
    };
    std::array<Selection, 16> _selection{};
};

} // namespace korvex::zefsim
