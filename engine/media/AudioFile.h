// An open sound file of the audio-file library.
//
// The file's mutex (named after its path) guards the library handle: the streamer
// thread writes under it, the application thread reads the file's length and closes it
// under it, and the offline render thread writes under it while rendering offline. The
// audio thread never touches the handle.
#pragma once

#include <sndfile.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "runtime/Mutex.h"

namespace korvex {

class IORequest;
class Sndfile;

class AudioFile {
public:
    // Opens path for writing (read-write when appending) in the format that container,
    // extensible and bits select. A new WAV file is written in the 64-bit form of the
    // container (RF64), which the library downgrades to a WAV file when the take ends below
    // 4 GiB; that form always carries the extensible header. Each request will hold
    // capacitySeconds of audio.
    // Throws AudioFileException when the file can't be opened.
    AudioFile(const std::string& path, int container, int extensible, int sampleRate, int bits,
              int channels, int capacitySeconds, bool append);
    virtual ~AudioFile();

    AudioFile(const AudioFile&) = delete;
    AudioFile& operator=(const AudioFile&) = delete;

    // Streamer thread (or the thread that closes the file): writes one request's samples.
    virtual void writeRequest(IORequest* request) = 0;
    // Called under the file's mutex just before the file is deleted.
    virtual void finish() {}
    // Hands the samples gathered so far to the streamer.
    virtual void flush() = 0;

    // The format word of the library for container (0 WAV, 1 AIFF, other WAV after an
    // error line), extensible (1: the WAV header carries the extensible format) and bits
    // (24 and 32 as named, anything else 16). Writes the table's log line.
    static int formatWord(int container, int extensible, int bits);

    int getSampleSize() const { return _sampleSize; }
    int getChannels() const { return _info.channels; }
    int getSampleRate() const { return _info.samplerate; }
    int64_t getFrames() const { return _info.frames; }
    int getFormat() const { return _info.format; }
    const std::string& getPath() const { return _path; }
    Mutex& getMutex() { return _mutex; }
    int64_t getRequestCapacity() const { return _requestCapacity; }
    // Set when the file's close request exists: no write request is handed out after it.
    bool isClosing() const { return _closing.load(std::memory_order_acquire); }
    void setClosing() { _closing.store(true, std::memory_order_release); }
    // The samples are stored as 32-bit or 64-bit floats.
    bool isFloat() const;
    // Bytes of one sample in the file.
    int getBytesPerSample() const;
    // The most sample bytes the container can describe, -1 for no limit (AIFF: its
    // 32-bit sizes; WAV is written with 64-bit sizes).
    int64_t getMaxDataBytes() const;

protected:
    const Sndfile* _library;
    SNDFILE* _handle;
    SF_INFO _info;
    Mutex _mutex;
    int _sampleSize;
    std::string _path;
    int64_t _requestCapacity;
    std::atomic<bool> _closing;
};

}  // namespace korvex
