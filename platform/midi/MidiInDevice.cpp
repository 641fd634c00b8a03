#include "MidiInDevice.h"

#include "LibraryMessages.h"
#include "MidiClock.h"
#include "MidiHeaderFlags.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace korvex::midi {

namespace {

constexpr size_t kRingBytes = 256 * 1024;
constexpr size_t kRecordHead = 2 * sizeof(uint32_t);

}  // namespace

MidiInDevice::MidiInDevice(MIDIINPROC callback, DWORD_PTR instance)
    : _callback(callback), _instance(instance), _ring(kRingBytes),
      _record(std::make_unique<uint8_t[]>(kRingBytes))
{
    sem_init(&_wake, 0, 0);
}

MidiInDevice::~MidiInDevice()
{
    finish();
    sem_destroy(&_wake);
}

MMRESULT MidiInDevice::connect(MidiBackend& backend, const MidiPortEntry& port)
{
    _portName = port.name;
    return backend.openInput(port, *this, _connection);
}

void MidiInDevice::begin(uintptr_t handle)
{
    _handle = handle;
    _thread = std::thread(&MidiInDevice::run, this);
}

MMRESULT MidiInDevice::closable()
{
    if (std::this_thread::get_id() == _thread.get_id()) return MMSYSERR_HANDLEBUSY;
    std::lock_guard<std::recursive_mutex> delivery(_delivery);
    std::lock_guard<std::mutex> headers(_headers);
    return _queue.empty() && !_current ? MMSYSERR_NOERROR : MIDIERR_STILLPLAYING;
}

void MidiInDevice::finish()
{
    _started = false;
    _connection.reset();
    if (_thread.joinable()) {
        _quit = true;
        sem_post(&_wake);
        _thread.join();
    }
    reportDrops();
}

void MidiInDevice::notify(UINT message, DWORD_PTR param1, DWORD_PTR param2)
{
    if (_callback) _callback(reinterpret_cast<HMIDIIN>(_handle), message, _instance, param1, param2);
}

void MidiInDevice::post(const uint8_t* bytes, size_t count, uint32_t stampMs)
{
    if (!_started.load(std::memory_order_acquire)) return;
    uint32_t head[2] = {uint32_t(count), stampMs};
    // A ring that is full drops the chunk: this thread may not wait.
    if (_ring.write(head, sizeof head, bytes, count))
        sem_post(&_wake);
    else
        _ringDrops.fetch_add(1, std::memory_order_relaxed);
}

void MidiInDevice::run()
{
    for (;;) {
        while (sem_wait(&_wake) != 0 && errno == EINTR) {
        }
        if (_quit) return;
        std::lock_guard<std::recursive_mutex> delivery(_delivery);
        drain();
    }
}

void MidiInDevice::drain()
{
    // A control call made by a callback does not drain again from inside the loop.
    if (_inDrain) return;
    _inDrain = true;
    uint32_t head[2];
    while (_ring.peek(head, sizeof head)) {
        _ring.peek(_record.get(), head[0], kRecordHead);
        _ring.consume(kRecordHead + head[0]);
        // Left over from before a stop, or from an earlier start.
        if (!_started || int32_t(head[1] - _startMs) < 0) continue;
        _stamp = head[1];
        _parser.feed(_record.get(), head[0], *this);
    }
    _inDrain = false;
}

MMRESULT MidiInDevice::addBuffer(MIDIHDR* header)
{
    std::lock_guard<std::mutex> lock(_headers);
    DWORD flags = headerFlags(header);
    if (!(flags & MHDR_PREPARED)) return MIDIERR_UNPREPARED;
    if (flags & MHDR_INQUEUE) return MIDIERR_STILLPLAYING;
    header->dwBytesRecorded = 0;
    setHeaderFlags(header, MHDR_INQUEUE, MHDR_DONE);
    _queue.push_back(header);
    return MMSYSERR_NOERROR;
}

MIDIHDR* MidiInDevice::takeHeader()
{
    std::lock_guard<std::mutex> lock(_headers);
    if (_queue.empty()) return nullptr;
    MIDIHDR* header = _queue.front();
    _queue.pop_front();
    return header;
}

void MidiInDevice::giveBack(MIDIHDR* header, UINT message, DWORD stamp)
{
    setHeaderFlags(header, MHDR_DONE, MHDR_INQUEUE);
    notify(message, reinterpret_cast<DWORD_PTR>(header), stamp);
}

MMRESULT MidiInDevice::start()
{
    std::lock_guard<std::recursive_mutex> delivery(_delivery);
    if (_started) return MMSYSERR_NOERROR;
    drain();  // drops what is left from before
    _parser.reset();
    _droppingSysex = false;
    _startMs = monotonicMillis();
    _started.store(true, std::memory_order_release);
    return MMSYSERR_NOERROR;
}

void MidiInDevice::stopLocked()
{
    // What is still in the ring is dropped by the next drain, since input is stopped.
    _started.store(false, std::memory_order_release);
    _parser.reset();
    _droppingSysex = false;
    if (MIDIHDR* header = _current) {
        _current = nullptr;
        giveBack(header, MIM_LONGDATA, monotonicMillis() - _startMs);
    }
    reportDrops();
}

void MidiInDevice::reportDrops()
{
    // What was dropped since the previous report, once.
    const uint64_t drops = _ringDrops.load(std::memory_order_relaxed);
    if (drops == _ringDropsReported) return;
    char text[320];
    std::snprintf(text, sizeof text, "input \"%s\" dropped %" PRIu64 " chunks of a full input ring",
                  _portName.c_str(), drops - _ringDropsReported);
    _ringDropsReported = drops;
    writeWarningLine("midiIn: ", text);
}

MMRESULT MidiInDevice::stop()
{
    std::lock_guard<std::recursive_mutex> delivery(_delivery);
    stopLocked();
    return MMSYSERR_NOERROR;
}

MMRESULT MidiInDevice::reset()
{
    std::lock_guard<std::recursive_mutex> delivery(_delivery);
    stopLocked();
    // Headers that the callbacks below add again stay queued for the next start.
    std::deque<MIDIHDR*> queued;
    {
        std::lock_guard<std::mutex> lock(_headers);
        queued.swap(_queue);
    }
    for (MIDIHDR* header : queued) giveBack(header, MIM_LONGDATA, monotonicMillis() - _startMs);
    return MMSYSERR_NOERROR;
}

void MidiInDevice::shortMessage(uint32_t packed)
{
    if (!_started) return;  // a callback stopped input in the middle of a chunk
    notify(MIM_DATA, packed, _stamp - _startMs);
}

void MidiInDevice::sysexBytes(const uint8_t* bytes, size_t count)
{
    while (count > 0 && !_droppingSysex && _started) {
        if (!_current) {
            _current = takeHeader();
            if (!_current) {
                _droppingSysex = true;
                return;
            }
            _currentStamp = _stamp;
        }
        size_t room = _current->dwBufferLength - _current->dwBytesRecorded;
        size_t take = count < room ? count : room;
        std::memcpy(_current->lpData + _current->dwBytesRecorded, bytes, take);
        _current->dwBytesRecorded += DWORD(take);
        bytes += take;
        count -= take;
        if (_current->dwBytesRecorded == _current->dwBufferLength) {
            MIDIHDR* full = _current;
            _current = nullptr;
            giveBack(full, MIM_LONGDATA, _currentStamp - _startMs);
            _currentStamp = _stamp;
        }
    }
}

void MidiInDevice::sysexEnd(bool complete)
{
    _droppingSysex = false;
    if (!_started) return;
    if (MIDIHDR* header = _current) {
        _current = nullptr;
        giveBack(header, complete ? MIM_LONGDATA : MIM_LONGERROR, _currentStamp - _startMs);
    }
}

}  // namespace korvex::midi
