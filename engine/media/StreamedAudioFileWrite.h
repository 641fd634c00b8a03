// A sound file written while the engine plays.
//
// The audio thread's samples are gathered in the file's current request (two seconds of
// audio); a full request goes to the disk streamer, which writes it on its own thread,
// and the file takes a fresh one from the pool. While the graph renders offline the
// samples are written at once on the calling thread instead.
//
// Threads: write runs on the audio thread (or the offline render thread when direct);
// writeRequest and the destructor run on the streamer thread, or on the thread that
// closes the file synchronously; create, flush and getLength run on the application
// thread while no block is writing into the file.
//
// A failed write to disk (disk full, file gone) is logged once; from then on nothing more
// is written, so the file holds every sample up to the failure, in order, with a
// complete header. A file whose format can describe only so many bytes (AIFF: 4 GiB)
// ends the same way, with its own line, when the next samples would not fit: it keeps
// the whole frames that do. hasEnded() tells the recorder, which ends the recording.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/media/AudioFile.h"

namespace korvex {

class IORequest;
class Streamer;

class StreamedAudioFileWrite : public AudioFile {
public:
    // A new file; throws AudioFileException when it can't be opened.
    static StreamedAudioFileWrite* create(const std::string& path, int container, int extensible,
                                          int sampleRate, int bits, int channels, bool append);
    ~StreamedAudioFileWrite() override;

    // count interleaved samples (a whole number of frames). Direct: written at once.
    // Otherwise copied into the current request, which is handed over when full. Without
    // a request (the file is closing, no buffer could be had) the samples are dropped.
    void write(const float* samples, uint64_t count, bool direct);
    // Hands the current request over when it holds samples.
    void flush() override;
    void writeRequest(IORequest* request) override;
    // Copies after the samples already in the current request without any check of the
    // capacity: the caller stays within it.
    void appendToRequest(const float* samples, uint64_t count);
    // The file's length in bytes as of its last header update.
    int64_t getLength();

    // A write to disk has failed, or the format's size limit is reached; the file takes
    // no more samples.
    bool hasEnded() const { return _ended.load(std::memory_order_acquire); }

private:
    StreamedAudioFileWrite(const std::string& path, int container, int extensible, int sampleRate,
                           int bits, int channels, bool append);

    // Hands the current request to the streamer and takes a fresh one.
    void handOver();
    // Writes count samples under the file's mutex, as many as the format's size limit
    // leaves room for; a short write or the limit ends the file.
    void writeToDisk(const float* samples, int64_t count);

    IORequest* _current;
    uint64_t _samplesInRequest;
    std::atomic<bool> _ended;
    // Sample bytes written so far, and the most the format can describe (-1: no limit);
    // under the file's mutex.
    int64_t _dataBytes;
    int64_t _maxDataBytes;
    Streamer* _streamer;
};

}  // namespace korvex
