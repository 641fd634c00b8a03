// Base of the system's own threads (disk streamer, offline renderer).
//
// Made with new, given a priority on the scale 0 to 100, then started. Once started the
// object belongs to its thread: the thread runs Entry, then onExit, then deletes the
// object, so nobody else may delete it or touch it after Entry has ended. A derived
// class that must tell others it has ended does so from Entry or onExit.
#pragma once

#include <cstdint>
#include <mutex>

namespace korvex {

class ThreadDetached {
public:
    ThreadDetached();
    virtual ~ThreadDetached();

    ThreadDetached(const ThreadDetached&) = delete;
    ThreadDetached& operator=(const ThreadDetached&) = delete;

    // Takes effect when the thread starts; a running thread keeps its priority.
    void setPriority(uint32_t priority);
    uint32_t getPriority() const;
    uint32_t getThreadId() const;

    // Creates the thread. False (and nothing created) when already started or when the
    // thread cannot be created ("CreateThread failed").
    bool start();

    // The Windows thread priority for a priority of the 0-100 scale: 0-20 lowest (-2),
    // 21-40 below normal (-1), 41-60 normal (0), 61-80 above normal (1), 81-100 highest
    // (2), above 100 normal.
    static int windowsPriority(uint32_t priority);

protected:
    // On the thread, after Entry has returned. Empty by default.
    virtual void onExit();
    // The thread's body; its result is the thread's exit code.
    virtual uint32_t Entry() = 0;

private:
    static uint32_t threadProcedure(void* self);

    uint32_t _priority;
    void* _thread;
    uint32_t _threadId;
    // Held by start until the handle and id are stored; the new thread passes through
    // it before running anything.
    std::mutex _startGate;
};

}  // namespace korvex
