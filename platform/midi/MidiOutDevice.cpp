#include "MidiOutDevice.h"

#include "MidiHeaderFlags.h"

#include <cerrno>
#include <chrono>

namespace korvex::midi {

namespace {

// Bytes of a short message with this status; 0 for one that is no short message.
size_t shortLength(uint8_t status)
{
    if (status < 0x80 || status == 0xF0) return 0;
    if (status < 0xF0) return (status & 0xE0) == 0xC0 ? 2 : 3;
    switch (status) {
    case 0xF1:
    case 0xF3:
        return 2;
    case 0xF2:
        return 3;
    default:
        return 1;
    }
}

}  // namespace

MidiOutDevice::MidiOutDevice(MIDIOUTPROC callback, DWORD_PTR instance)
    : _callback(callback), _instance(instance), _done(4096)
{
    sem_init(&_wake, 0, 0);
}

MidiOutDevice::~MidiOutDevice()
{
    finish();
    sem_destroy(&_wake);
}

MMRESULT MidiOutDevice::connect(MidiBackend& backend, const MidiPortEntry& port)
{
    return backend.openOutput(port, _connection);
}

void MidiOutDevice::begin(uintptr_t handle)
{
    _handle = handle;
    if (_callback) _thread = std::thread(&MidiOutDevice::run, this);
}

MMRESULT MidiOutDevice::closable()
{
    return _done.readable() == 0 ? MMSYSERR_NOERROR : MIDIERR_STILLPLAYING;
}

void MidiOutDevice::finish()
{
    _connection.reset();
    if (_thread.joinable()) {
        _quit = true;
        sem_post(&_wake);
        _thread.join();
    }
}

void MidiOutDevice::notify(UINT message, DWORD_PTR param1, DWORD_PTR param2)
{
    if (_callback) _callback(reinterpret_cast<HMIDIOUT>(_handle), message, _instance, param1, param2);
}

bool MidiOutDevice::sendGuarded(const uint8_t* bytes, size_t count)
{
    if (_sending.test_and_set(std::memory_order_acquire)) return false;
    bool sent = _connection->send(bytes, count);
    _sending.clear(std::memory_order_release);
    return sent;
}

MMRESULT MidiOutDevice::shortMessage(DWORD message)
{
    uint8_t bytes[3] = {uint8_t(message), uint8_t(message >> 8), uint8_t(message >> 16)};
    size_t length = shortLength(bytes[0]);
    if (length == 0) return MMSYSERR_INVALPARAM;
    return sendGuarded(bytes, length) ? MMSYSERR_NOERROR : MIDIERR_NOTREADY;
}

MMRESULT MidiOutDevice::longMessage(MIDIHDR* header)
{
    DWORD flags = headerFlags(header);
    if (!(flags & MHDR_PREPARED)) return MIDIERR_UNPREPARED;
    if (flags & MHDR_INQUEUE) return MIDIERR_STILLPLAYING;
    if (header->dwBufferLength > _connection->maxSend()) return MMSYSERR_INVALPARAM;
    if (_sending.test_and_set(std::memory_order_acquire)) return MIDIERR_NOTREADY;
    MMRESULT result = MIDIERR_NOTREADY;
    if (!_callback || _done.writable() >= sizeof header) {
        if (_connection->send(reinterpret_cast<const uint8_t*>(header->lpData), header->dwBufferLength)) {
            result = MMSYSERR_NOERROR;
            if (_callback) {
                setHeaderFlags(header, MHDR_INQUEUE, MHDR_DONE);
                _done.write(&header, sizeof header);
                sem_post(&_wake);
            } else {
                setHeaderFlags(header, MHDR_DONE, 0);
            }
        }
    }
    _sending.clear(std::memory_order_release);
    return result;
}

MMRESULT MidiOutDevice::reset()
{
    // Sustain off and all notes off on every channel. This call may wait for room.
    for (uint8_t channel = 0; channel < 16; ++channel) {
        for (uint8_t controller : {uint8_t(0x40), uint8_t(0x7B)}) {
            uint8_t bytes[3] = {uint8_t(0xB0 | channel), controller, 0};
            for (int attempt = 0; attempt < 200 && !sendGuarded(bytes, sizeof bytes); ++attempt)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return MMSYSERR_NOERROR;
}

void MidiOutDevice::run()
{
    for (;;) {
        while (sem_wait(&_wake) != 0 && errno == EINTR) {
        }
        MIDIHDR* header;
        while (_done.peek(&header, sizeof header)) {
            _done.consume(sizeof header);
            setHeaderFlags(header, MHDR_DONE, MHDR_INQUEUE);
            notify(MOM_DONE, reinterpret_cast<DWORD_PTR>(header), 0);
        }
        if (_quit) return;
    }
}

}  // namespace korvex::midi
