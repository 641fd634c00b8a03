// One open MIDI port, and the table of every MIDI port the engine can see.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "engine/Contextual.h"

namespace korvex {
class MIDIInputRing;
class SysexAssembly;
}  // namespace korvex

// One port of the table. Port ids form one index space: the multimedia outputs first,
// then the multimedia inputs, then the controller driver's inputs.
struct MIDIPortInfo {
    std::string interfaceName;  // "Windows" (multimedia ports) or "Yalde" (controller driver)
    std::string name;           // from the capabilities, "Non working" when they cannot be read
    uint32_t isInput = 0;
    uint32_t isOutput = 0;
    int32_t id = 0;             // the table key
    bool working = false;       // the capabilities were read
    uint32_t index = 0;         // the port's number within its group when the table was built
};

// What popMessage hands out (8 bytes).
struct MIDIShortMessage {
    uint8_t status;
    uint8_t data1;       // 7 bits
    uint8_t data2;       // 7 bits
    uint8_t spare;       // not written
    uint32_t timeStamp;  // milliseconds of timeGetTime
};
static_assert(sizeof(MIDIShortMessage) == 8, "MIDIShortMessage is 8 bytes");

// A multimedia MIDI output, a multimedia MIDI input, or an input of the controller's own
// driver (through the YldMidi functions). An input keeps its short messages in a ring of
// 4096 and its System Exclusive bytes in a 64 KiB buffer until the block thread takes
// them; an output sends short messages and System Exclusive blocks.
//
// The port table is a snapshot: it is built by the first listPortIds or getPortInfo
// (which also takes a new snapshot of the system's ports) and kept until releaseAll, and
// opening an id always opens the port the table lists under it (or fails, when that port
// has gone).
//
// Threads:
// - The table, the constructor, start, stop and the destructor: the application thread.
// - inputCallback (hence pushMessage, onSysexData): the port's callback thread, the
//   multimedia delivery thread or the driver's reader thread.
// - popMessage, clearMessages, takeSysex, rearmDropReport: the block thread (audio
//   callback or offline render thread). Producer and consumer meet only through the ring
//   and the System Exclusive buffer, without a lock.
// - putShortMessage and putSysex: the block thread; neither waits for a lock, putSysex
//   waits until the platform has taken the bytes.
class MIDIDriver : public virtual korvex::Contextual {
public:
    // (Re)builds the table from a fresh snapshot of the ports; loads the controller driver
    // library (InitAPI) for its inputs.
    static void enumeratePorts();
    // Appends every port id in ascending order; builds the table first when needed.
    static void listPortIds(std::vector<int32_t>& ids);
    // The record of the id, null when the table has none; builds the table first when
    // needed.
    static MIDIPortInfo* getPortInfo(int32_t id);
    // Empties the table (the next query builds it again) and unloads the controller
    // driver library (FreeAPI). Only while no port is open. True.
    static bool releaseAll();

    // Opens the port of the id, not started yet. Throws std::runtime_error "Cannot open
    // MIDI output" or "Cannot open MIDI input" (after an error line) when it cannot be
    // opened.
    explicit MIDIDriver(int32_t portId);
    // Stops and closes the port.
    ~MIDIDriver() override;

    MIDIDriver(const MIDIDriver&) = delete;
    MIDIDriver& operator=(const MIDIDriver&) = delete;

    // Stores the context and starts an input, dropping what an earlier run left in its
    // buffers; the port is active afterwards (start failures are logged). Called while no
    // block runs.
    void start(korvex::Context* context);
    // Stops and resets an active port; messages still on their way are dropped.
    void stop();

    // The callback of multimedia and driver inputs; instance is the MIDIDriver. Writes log
    // lines only for the rare messages (open, close, errors) and for a full ring (at most
    // once per block).
    static void CALLBACK inputCallback(HMIDIIN handle, UINT message, DWORD_PTR instance,
                                       DWORD_PTR param1, DWORD_PTR param2);

    // Producer: message packed as status | data1 << 8 | data2 << 16; only while active. A
    // full ring drops it; the first drop after each rearmDropReport writes a warning.
    void pushMessage(uint32_t message, uint32_t time);
    // Consumer. False when no message waits.
    bool popMessage(MIDIShortMessage& message);
    // Consumer: forgets the messages waiting.
    void clearMessages();
    // Consumer, once per block: the next dropped message may write its warning again.
    void rearmDropReport();

    // Producer: one System Exclusive block the input returned, count bytes; kept only while
    // active. A multimedia input's header is handed back for the next block unless the
    // port is stopping.
    void onSysexData(const uint8_t* bytes, uint32_t count);
    // Consumer: every System Exclusive byte received since the last take (whole messages,
    // one after another). See SysexAssembly::take; false for an output.
    bool takeSysex(uint8_t* destination, uint32_t capacity, uint32_t& length);

    // Outputs: status | data1 << 8 | data2 << 16 as one short message; time is not used.
    // True when the platform accepts it.
    bool putShortMessage(uint8_t status, uint8_t data1, uint8_t data2, uint32_t time);
    // Outputs: sends length bytes and returns once the platform is done with them.
    bool putSysex(const uint8_t* bytes, uint32_t length);

    bool isInput() const { return _isInput; }
    int32_t getPortId() const { return _portId; }
    // Messages dropped because the ring was full; System Exclusive messages dropped for a
    // consumer that could not take them.
    uint64_t getDroppedMessages() const;
    uint64_t getDroppedSysexMessages() const;

    // The base time of a start between the clock readings t1 and t2: their midpoint on
    // the wrapping millisecond clock, also where the 32-bit sum of the two would overflow.
    static uint32_t startMidpoint(uint32_t t1, uint32_t t2) { return t1 + (t2 - t1) / 2; }

private:
    // Multimedia inputs: takes the header back from the platform, then queues it again
    // unless the port is stopping.
    void recycleSysexHeader();

    static std::map<int32_t, std::unique_ptr<MIDIPortInfo>> _ports;
    static bool _portsStale;

    int32_t _portId;
    std::atomic<uint32_t> _baseTime{0};
    std::atomic<bool> _active{false};
    std::atomic<bool> _stopping{false};
    bool _isInput = false;
    HMIDIIN _midiIn = nullptr;
    HMIDIOUT _midiOut = nullptr;
    std::unique_ptr<korvex::MIDIInputRing> _ring;
    MIDIHDR _sysexHeader{};
    std::unique_ptr<char[]> _sysexHeaderData;
    bool _usesDriverApi = false;
    DWORD_PTR _driverHandle = 0;
    std::unique_ptr<korvex::SysexAssembly> _sysexBuffer;
    std::atomic<bool> _dropReportArmed{true};
    uint64_t _ringDropsLogged = 0;
    uint64_t _sysexDropsLogged = 0;
};
