#pragma once
// What the simulated wind controller remembers: its sensor set-up, its controller
// set-up (whose first value is its MIDI channel), its mode, its firmware version, and
// a record of the messages it has been sent, which tests read back.
//
// Threads: used by the control thread only (the JACK thread never touches it).
//
// Parameter numbers and blocks:
//   block 0, sensor set-up:     parameters 0 to 5   (6 values)
//   block 2, controller set-up: parameters 32 to 42 (11 values); 32 is the channel
//   parameter 20:               the mode (no block; never part of a dump)
// Every value is one 7-bit MIDI data byte, kept exactly as received.

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace korvex::zefsim {

// Counts of what arrived, so that a test can tell a refused message from a lost one.
struct ControllerActivity {
    unsigned identityRequests = 0;   // answered identity requests
    unsigned dumpRequests = 0;       // answered dump requests
    unsigned dumpsApplied = 0;       // set-up dumps taken into the state
    unsigned parameterChanges = 0;   // complete parameter changes of known parameters
    unsigned unknownParameters = 0;  // complete parameter changes of numbers we do not have
    unsigned notForMe = 0;           // messages addressed to another device byte
    unsigned rejected = 0;           // malformed or refused messages
    int lastParameter = -1;          // number of the last complete parameter change
    int lastValue = -1;              // its value byte
    int lastChannel = -1;            // the channel it came on
    std::string lastRejected;        // why the last message was refused
};

class ControllerState {
public:
    static constexpr int kSensorBlock = 0;
    static constexpr int kControllerBlock = 2;
    static constexpr int kModeParameter = 20;
    static constexpr int kChannelParameter = 32;
    static constexpr uint8_t kManufacturer = 0x47;
    static constexpr uint8_t kCommandTag = 0x6D;
    static constexpr uint8_t kAllDevices = 0x7F;
    static constexpr size_t kIdentityReplySize = 35;
    static constexpr size_t kDumpHeaderSize = 7;       // F0 47 dev 6D block countHi countLo
    static constexpr size_t kMaxDumpSize = 8 + 11;     // header, values, F7

    // The factory set-up, mode not yet set, firmware 1.00.
    ControllerState();

    // Values in a block's dump: 6 for block 0, 11 for block 2, 0 for any other block.
    static int blockSize(int block);
    static int firstParameter(int block) { return block * 16; }

    // "12.34", "1.2", "7": up to two digits before and two after the point.
    bool setFirmware(std::string_view text);
    std::string firmwareText() const;
    const std::array<uint8_t, 4>& firmwareDigits() const { return _firmware; }

    // The channel the controller sends on, and the device byte of its replies.
    uint8_t channel() const { return _channel; }
    // A message with this device byte is meant for us: 7F (every device) or our channel.
    bool acceptsDevice(uint8_t deviceByte) const;

    // Stores a value byte (0..127). Returns false for a number the controller does not
    // have (state unchanged). The channel follows parameter 32 while its value is a
    // channel (0..15); a larger value is stored but leaves the channel as it was.
    bool setParameter(int number, uint8_t value);
    // The stored byte of a parameter, -1 for a number we do not have (and for the
    // mode while it was never set).
    int parameter(int number) const;

    // Takes count values (1 .. blockSize) for the block's first parameters, in order.
    // False (state unchanged) for another block or count.
    bool applyDump(int block, const uint8_t* values, int count);

    // Writes the block's parameter dump F0 47 dev 6D block 00 count values F7 to out
    // (room for kMaxDumpSize) and returns its size; 0 for a block without a dump.
    size_t buildDump(int block, uint8_t deviceByte, uint8_t* out) const;

    // Writes the 35-byte identity reply to out (room for kIdentityReplySize):
    //   F0 7E ch 06 02 | 47 | 6D 00 (family) | 01 (model) | version digits: tens, units,
    //   tenths, hundredths | 21 zero bytes | F7
    size_t buildIdentityReply(uint8_t* out) const;

    ControllerActivity& activity() { return _activity; }
    const ControllerActivity& activity() const { return _activity; }
    // Counts a refused message and remembers why.
    void reject(std::string_view reason);

    // One "key=value" line per item (channel, firmware, mode, sensor, controller, the
    // activity counts); set-up values as two-digit hexadecimal bytes.
    void describe(std::ostream& out) const;

private:
    uint8_t* valueSlot(int number);

    std::array<uint8_t, 6> _sensor;
    std::array<uint8_t, 11> _controller;
    int _mode = -1;
    uint8_t _channel = 0;
    std::array<uint8_t, 4> _firmware{0, 1, 0, 0};
    ControllerActivity _activity;
};

} // namespace korvex::zefsim
