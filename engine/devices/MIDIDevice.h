// The graph module of one MIDI port.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/graph/Module.h"

class MIDIDriver;

namespace korvex {

// One input or output port in the graph. The MIDI device factory makes it for one port
// of the device manager's table; initialize opens the port, acquire marks the record in
// use, and the graph owns it from then on, starting and stopping it with its modules and
// deleting it (which closes the port and frees the record).
//
// Once per block the graph asks every input for the messages that arrived since the
// previous block (getEvents): at most maxEvents of them, each placed inside the block by
// its time stamp (reduceJitter, for blocks of 12 ms or more) or by its arrival rank; the
// rest wait for the next blocks. While the instance renders offline, live input is
// dropped. Outputs send short messages and System Exclusive blocks for the controller
// module, which also takes the inputs' System Exclusive bytes.
//
// Threads: the constructor, initialize, setDSPInfo, start, stop, acquire, release and the
// destructor run on the application thread; getEvents, putEvents, putSysex and takeSysex
// on the block thread, where they allocate nothing (beyond growing the caller's list),
// wait for no lock and write no log line (putSysex waits until the platform has taken the
// bytes, and writes its one line when it wraps its buffer).
class MIDIDevice : public Module {
public:
    // name: the factory name ("MidiInput_0"); id: the port id; direction 0 input, 1 output;
    // label: the record's display name.
    MIDIDevice(const std::string& name, int32_t id, int32_t isInput, int32_t isOutput, int32_t direction,
               const std::string& label);
    // Closes the port (when open) and gives the device manager's record back.
    ~MIDIDevice() override;

    MIDIDevice(const MIDIDevice&) = delete;
    MIDIDevice& operator=(const MIDIDevice&) = delete;

    // Opens the port; false (error line, no port) when it cannot be opened.
    bool initialize(Context* context, DSPInfo* dspInfo) override;
    void setDSPInfo(DSPInfo* dspInfo) override;
    void start() override;
    void stop() override;

    // The block operations are virtual for the test doubles of the graph's and the
    // controller module's tests.
    //
    // Inputs: appends this block's events after what the list holds.
    virtual void getEvents(std::vector<MIDIEvent>& events);
    // Outputs: each event's status and data bytes as one short message, in order, until
    // the platform refuses one.
    virtual void putEvents(const std::vector<MIDIEvent>& events);
    // Outputs: one System Exclusive block of fewer than 65536 bytes; false for an input, a
    // larger block, or when sending fails.
    virtual bool putSysex(const uint8_t* bytes, uint32_t length);
    // Inputs: the System Exclusive bytes received since the last take (MIDIDriver::takeSysex);
    // false for an output (length not written).
    virtual bool takeSysex(uint8_t* destination, uint32_t capacity, uint32_t& length);

    void acquire();
    void release();

    int32_t getId() const { return _id; }
    // 0 input, 1 output.
    virtual int32_t getDirection() { return _direction; }
    const std::string& getName() const { return _name; }
    const std::string& getLabel() const { return _label; }
    uint32_t getMaxEvents() const { return _maxEvents; }
    bool reducesJitter() const { return _reduceJitter; }
    // Inputs: messages dropped so far because the port's ring was full.
    uint64_t getDroppedMessages() const;

    static constexpr uint32_t kSysexOutSize = 65536;

    // The frame of a block of bufferSize frames at which a message stamped stamp falls,
    // when the block stands for the elapsed milliseconds since lastTime (the end of the
    // previous block): proportional inside, 0 for a stamp before lastTime (on the wrapping
    // clock) or when no time elapsed, bufferSize - 1 for one after the block's end.
    static uint32_t placeInBlock(uint32_t stamp, uint32_t lastTime, uint32_t elapsed, uint32_t bufferSize);

private:
    int32_t _id;
    int32_t _isInput;
    int32_t _isOutput;
    std::string _name;
    std::string _label;
    int32_t _direction;
    uint32_t _maxEvents;
    MIDIDriver* _driver;
    bool _reduceJitter;
    uint32_t _lastTime;
    std::unique_ptr<uint8_t[]> _sysexOut;
    uint32_t _sysexOffset;
};

}  // namespace korvex
