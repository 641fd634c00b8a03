// A unit of work for the disk streamer: a block of samples to write into a file, or the
// closing of a file.
//
// Requests are reused through two process-wide pools of spare requests (write and
// close), each guarded by its own lock ("IOReq.write", "IOReq.close") and holding at
// most 21 spares. A request belongs to exactly one of: its file (as the file's current
// request), the streamer's queues, a pool.
//
// Threads: getWriteRequest runs on the audio thread (a file taking a fresh request) and
// the application thread (a file being made); release runs on the streamer thread and on
// the thread that closes a file; the pool lock is held only to take or give one pointer.
// A request is allocated only when its pool is empty, and its buffer only when it must
// grow: buffers never shrink.
#pragma once

#include <cstdint>

namespace korvex {

class AudioFile;
class RequestQueue;

class IORequest {
public:
    enum Type { Write = 0, Close = 1 };

    virtual ~IORequest();

    virtual int getType() const { return _type; }
    virtual AudioFile* getFile() const { return _file; }

    // Samples held (write requests); the file sets it before it hands the request over.
    int64_t getCount() const { return _count; }
    void setCount(int64_t count) { _count = count; }
    float* getData() { return _data; }
    const float* getData() const { return _data; }

    // A write request for the file whose buffer holds capacity samples, its count set to
    // the capacity. Null once the file is closing, or when no buffer can be had.
    static IORequest* getWriteRequest(AudioFile* file, int64_t capacity);
    // A write request holding a copy of count samples. Null as getWriteRequest.
    static IORequest* createWriteRequest(AudioFile* file, const float* samples, int64_t count);
    // Marks the file as closing (it hands out no write request from now on) and gives
    // the request that closes it.
    static IORequest* createCloseRequest(AudioFile* file);
    // Gives a request back to its pool. False when the pool is full: the caller deletes
    // the request.
    static bool release(IORequest* request);
    // Deletes every spare request of both pools.
    static void clearPools();

private:
    friend class RequestQueue;

    IORequest();
    // Makes the buffer hold at least the given number of samples; false when it can't.
    bool reserve(int64_t samples);

    int64_t _count;
    int64_t _bufferBytes;
    AudioFile* _file;
    float* _data;
    int _type;
    // Link of the streamer's queues.
    IORequest* _next;
};

}  // namespace korvex
