// One open multimedia MIDI output (an HMIDIOUT).
//
// shortMessage() and longMessage() never wait: they take the device's sending flag
// (another thread sending on the same handle at that instant gets MIDIERR_NOTREADY),
// copy the bytes into the backend's queue and return. With a callback, a header sent
// with longMessage() stays MHDR_INQUEUE until the delivery thread marks it MHDR_DONE
// and sends MOM_DONE; without one it is done on return.
#pragma once

#include "ByteRing.h"
#include "MidiBackend.h"

#include <semaphore.h>

#include <atomic>
#include <thread>

namespace korvex::midi {

class MidiOutDevice {
public:
    MidiOutDevice(MIDIOUTPROC callback, DWORD_PTR instance);
    ~MidiOutDevice();
    MidiOutDevice(const MidiOutDevice&) = delete;
    MidiOutDevice& operator=(const MidiOutDevice&) = delete;

    MMRESULT connect(MidiBackend& backend, const MidiPortEntry& port);
    void begin(uintptr_t handle);
    // MIDIERR_STILLPLAYING while a header waits for its MOM_DONE.
    MMRESULT closable();
    // Lets the queue drain, disconnects, ends the delivery thread, sends MOM_CLOSE.
    void finish();

    MMRESULT shortMessage(DWORD message);
    MMRESULT longMessage(MIDIHDR* header);
    MMRESULT reset();
    void notify(UINT message, DWORD_PTR param1, DWORD_PTR param2);

private:
    bool sendGuarded(const uint8_t* bytes, size_t count);
    void run();

    const MIDIOUTPROC _callback;
    const DWORD_PTR _instance;
    uintptr_t _handle = 0;
    std::unique_ptr<MidiOutputConnection> _connection;
    std::atomic_flag _sending = ATOMIC_FLAG_INIT;

    ByteRing _done;  // header pointers waiting for MOM_DONE
    sem_t _wake;
    std::atomic<bool> _quit{false};
    std::thread _thread;
};

}  // namespace korvex::midi
