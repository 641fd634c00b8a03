// One open multimedia MIDI input (an HMIDIIN).
//
// The backend's thread posts the raw byte stream into a lock-free ring (post(), which
// never waits); the device's own delivery thread takes it from there, parses it and
// calls the application's callback: MIM_DATA per short message, and System Exclusive
// bytes copied into the headers that midiInAddBuffer queued, each handed back with
// MIM_LONGDATA when full or at the end of the block (MIM_LONGERROR when a status byte
// cut it short). A block that finds no header queued is dropped whole. A chunk that
// does not fit the ring is dropped and counted; the count since the last report is
// logged when input stops (stop, reset, close).
//
// The control calls (start, stop, reset, headers, close) come from any ordinary thread
// or from the callback itself; one recursive lock orders them against delivery, so
// after stop() or reset() has returned no further data arrives.
#pragma once

#include "ByteRing.h"
#include "MidiBackend.h"

#include <semaphore.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include <kx/MidiStreamParser.h>

namespace korvex::midi {

class MidiInDevice final : public MidiInputFeed, private MidiStreamParser::Sink {
public:
    MidiInDevice(MIDIINPROC callback, DWORD_PTR instance);
    ~MidiInDevice();
    MidiInDevice(const MidiInDevice&) = delete;
    MidiInDevice& operator=(const MidiInDevice&) = delete;

    // Connects the port; then the handle is known and delivery may begin.
    MMRESULT connect(MidiBackend& backend, const MidiPortEntry& port);
    void begin(uintptr_t handle);
    // MIDIERR_STILLPLAYING while headers are queued; MMSYSERR_HANDLEBUSY on the
    // delivery thread itself.
    MMRESULT closable();
    // Disconnects, ends the delivery thread and sends MIM_CLOSE.
    void finish();

    MMRESULT addBuffer(MIDIHDR* header);
    MMRESULT start();
    MMRESULT stop();
    MMRESULT reset();
    void notify(UINT message, DWORD_PTR param1, DWORD_PTR param2);

    void post(const uint8_t* bytes, size_t count, uint32_t stampMs) override;

private:
    void shortMessage(uint32_t packed) override;
    void sysexBytes(const uint8_t* bytes, size_t count) override;
    void sysexEnd(bool complete) override;

    void run();
    void drain();
    MIDIHDR* takeHeader();
    void giveBack(MIDIHDR* header, UINT message, DWORD stamp);
    void stopLocked();
    void reportDrops();

    const MIDIINPROC _callback;
    const DWORD_PTR _instance;
    uintptr_t _handle = 0;
    std::unique_ptr<MidiInputConnection> _connection;
    std::string _portName;

    ByteRing _ring;                   // records: 32-bit length, 32-bit stamp, bytes
    std::atomic<uint64_t> _ringDrops{0};  // chunks that found the ring full (backend thread)
    uint64_t _ringDropsReported = 0;      // under _delivery, or after the thread has ended
    std::atomic<bool> _started{false};
    sem_t _wake;
    std::atomic<bool> _quit{false};
    std::thread _thread;

    std::recursive_mutex _delivery;   // delivery against the control calls
    uint32_t _startMs = 0;
    uint32_t _stamp = 0;              // of the record being parsed
    MidiStreamParser _parser;
    std::unique_ptr<uint8_t[]> _record;
    MIDIHDR* _current = nullptr;      // header being filled, taken off the queue
    uint32_t _currentStamp = 0;
    bool _droppingSysex = false;
    bool _inDrain = false;

    std::mutex _headers;
    std::deque<MIDIHDR*> _queue;
};

}  // namespace korvex::midi
