#include "engine/media/StreamedAudioFileWrite.h"

#include <algorithm>
#include <cstring>

#include "engine/media/IORequest.h"
#include "engine/media/Sndfile.h"
#include "engine/media/Streamer.h"
#include "runtime/KxMutexLocker.h"
#include "runtime/LogLine.h"

namespace korvex {

namespace {

constexpr int kRequestSeconds = 2;
// Spare requests a new file puts in the pool (it takes those already there first).
constexpr int kSparesAtCreation = 2;

}  // namespace

StreamedAudioFileWrite* StreamedAudioFileWrite::create(const std::string& path, int container,
                                                       int extensible, int sampleRate, int bits,
                                                       int channels, bool append)
{
    return new StreamedAudioFileWrite(path, container, extensible, sampleRate, bits, channels,
                                      append);
}

StreamedAudioFileWrite::StreamedAudioFileWrite(const std::string& path, int container,
                                               int extensible, int sampleRate, int bits,
                                               int channels, bool append)
    : AudioFile(path, container, extensible, sampleRate, bits, channels, kRequestSeconds, append),
      _current(nullptr),
      _samplesInRequest(0),
      _ended(false),
      _dataBytes(0),
      _maxDataBytes(getMaxDataBytes()),
      // Taken here, on the application thread: the audio thread's hand-overs must never
      // be the ones to make the streamer.
      _streamer(Streamer::getInstance())
{
    // The first request, and spares in the pool before the first block arrives, each
    // buffer touched here so that its pages exist: the audio thread's hand-overs then find
    // buffers instead of allocating, and it takes no page fault while filling them. The
    // streamer gives each written request back long before the next is due; the spares
    // cover a disk that stalls for up to that many requests' worth of audio. A longer stall
    // still makes the audio thread allocate rather than lose a block.
    _current = IORequest::getWriteRequest(this, _requestCapacity);
    if (_current != nullptr)
        std::memset(_current->getData(), 0, static_cast<size_t>(_requestCapacity) * sizeof(float));
    IORequest* spares[kSparesAtCreation] = {};
    for (IORequest*& spare : spares) {
        spare = IORequest::getWriteRequest(this, _requestCapacity);
        if (spare != nullptr)
            std::memset(spare->getData(), 0, static_cast<size_t>(_requestCapacity) * sizeof(float));
    }
    for (IORequest* spare : spares)
        if (spare != nullptr && !IORequest::release(spare))
            delete spare;
    if (append)
        _library->sf_seek(_handle, _info.frames, SEEK_SET);
}

StreamedAudioFileWrite::~StreamedAudioFileWrite()
{
    {
        KxMutexLocker lock(_mutex);
        _library->sf_close(_handle);
        _handle = nullptr;
    }
    delete _current;
}

void StreamedAudioFileWrite::write(const float* samples, uint64_t count, bool direct)
{
    if (hasEnded())
        return;
    if (direct) {
        writeToDisk(samples, static_cast<int64_t>(count));
        return;
    }
    const uint64_t capacity = static_cast<uint64_t>(_requestCapacity);
    // A block goes into one request whole: the request is handed over when the block
    // would not fit.
    if (_current != nullptr && _samplesInRequest > 0 && _samplesInRequest + count > capacity)
        handOver();
    if (_current == nullptr) {
        _current = IORequest::getWriteRequest(this, _requestCapacity);
        _samplesInRequest = 0;
        // Closing, or no buffer: this block is not recorded.
        if (_current == nullptr)
            return;
    }
    for (;;) {
        const uint64_t take = std::min(count, capacity - _samplesInRequest);
        std::memcpy(_current->getData() + _samplesInRequest, samples, take * sizeof(float));
        _samplesInRequest += take;
        samples += take;
        count -= take;
        if (count == 0)
            return;
        // Only a block longer than a whole request gets here.
        handOver();
        if (_current == nullptr)
            return;
    }
}

void StreamedAudioFileWrite::handOver()
{
    _current->setCount(static_cast<int64_t>(_samplesInRequest));
    _streamer->addToRequestQueue(_current);
    _current = IORequest::getWriteRequest(this, _requestCapacity);
    _samplesInRequest = 0;
}

void StreamedAudioFileWrite::flush()
{
    if (_current != nullptr && _samplesInRequest > 0) {
        _current->setCount(static_cast<int64_t>(_samplesInRequest));
        _streamer->addToRequestQueue(_current);
        _current = nullptr;
        _samplesInRequest = 0;
    }
}

void StreamedAudioFileWrite::writeRequest(IORequest* request)
{
    if (hasEnded())
        return;
    writeToDisk(request->getData(), request->getCount());
}

void StreamedAudioFileWrite::writeToDisk(const float* samples, int64_t count)
{
    KxMutexLocker lock(_mutex);
    if (_handle == nullptr || count <= 0)
        return;
    // The whole frames that still fit the container's sizes.
    int64_t room = count;
    if (_maxDataBytes >= 0) {
        const int64_t frameBytes = static_cast<int64_t>(getBytesPerSample()) * getChannels();
        room = (_maxDataBytes - _dataBytes) / frameBytes * getChannels();
        if (room > count)
            room = count;
    }
    const sf_count_t written = room > 0 ? _library->sf_write_float(_handle, samples, room) : 0;
    if (written > 0)
        _dataBytes += written * getBytesPerSample();
    if (written != room) {
        if (!_ended.exchange(true, std::memory_order_acq_rel))
            KX_LOG_E << "StreamedAudioFileWrite: writing " << _path << " failed after " << written
                     << " of " << room << " samples (" << _library->sf_strerror(_handle)
                     << "), recording stopped";
    } else if (room < count) {
        if (!_ended.exchange(true, std::memory_order_acq_rel))
            KX_LOG_E << "StreamedAudioFileWrite: " << _path << " reached the largest size its format can describe ("
                     << _dataBytes << " bytes of samples), recording stopped";
    }
}

void StreamedAudioFileWrite::appendToRequest(const float* samples, uint64_t count)
{
    if (_current == nullptr)
        return;
    std::memcpy(_current->getData() + _samplesInRequest, samples, count * sizeof(float));
    _samplesInRequest += count;
}

int64_t StreamedAudioFileWrite::getLength()
{
    SF_EMBED_FILE_INFO info = {};
    KxMutexLocker lock(_mutex);
    if (_handle != nullptr)
        _library->sf_command(_handle, SFC_GET_EMBED_FILE_INFO, &info, sizeof(info));
    return info.length;
}

}  // namespace korvex
