// The disk writer of recordings: one detached thread that carries out the write and
// close requests of the audio and application threads in the order they were given, so
// that no file access happens on the audio thread. It also measures how much of its time
// it spends working (getLoad, which the status poll reports).
//
// Made on the application thread during the engine's initialisation (its thread starts
// at once, priority 80) and ended by die() at shutdown; the thread deletes the object,
// and the engine then forgets the singleton (forgetInstance), never destroyInstance.
//
// Locks: "StreamerReqs" guards the working queue and is held by the streamer thread for
// a whole round of work and by a synchronous close; "StreamerReqsA" guards the incoming
// queue and is held only to move pointers, so adding a request never waits for a file
// write. The wake condition "StreamerWake" is an event: a signal before the wait makes
// the next wait return at once.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/media/RequestQueue.h"
#include "runtime/Condition.h"
#include "runtime/Mutex.h"
#include "runtime/Singleton.h"
#include "runtime/ThreadDetached.h"

namespace korvex {

class AudioFile;
class IORequest;

class Streamer : public Singleton<Streamer>, public ThreadDetached {
public:
    // Starts the thread.
    Streamer();
    // On the streamer thread, after onExit. Its last act releases the caller of die().
    ~Streamer() override;

    // Any thread, the audio thread included: queues the request and wakes the thread.
    void addToRequestQueue(IORequest* request);
    // Application thread, once no block writes into the file any more: flushes it, then
    // closes it at once on the calling thread (synchronous, while the graph renders
    // offline) or queues its close behind its earlier writes. The close deletes the
    // file; the caller forgets it.
    void closeFile(AudioFile* file, bool synchronous);
    // Closes and deletes the file. No request of the file stays queued: its write
    // requests still waiting in the incoming queue are written first, in order; those
    // already in the working queue (only the streamer's own round has any) are given
    // back unwritten.
    void doCloseFile(AudioFile* file);
    // The mean of the last four measuring windows: the fraction of the time spent working.
    double getLoad() const;
    // Application thread: finishes every queued request, ends the thread and returns
    // once the thread has finished with the object (*done is then 1). The object is gone
    // when this returns.
    void die(int* done);

protected:
    uint32_t Entry() override;
    void onExit() override;

private:
    // Moves the incoming queue behind the working queue. Caller holds _requestMutex.
    void takeIncoming();
    // Carries out one request and gives it back to its pool.
    void carryOut(IORequest* request);
    // Carries out the working queue and whatever arrives meanwhile, until both are empty.
    void work();
    static void recycle(IORequest* request);

    RequestQueue _requests;
    Mutex _requestMutex;
    RequestQueue _requestsToAdd;
    Mutex _requestsToAddMutex;
    Condition _wake;
    std::atomic<bool> _die;
    std::atomic<int*> _done;
    std::atomic<float> _load[4];
    uint32_t _loadIndex;
};

}  // namespace korvex
