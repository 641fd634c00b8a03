// The thread that renders an engine instance's blocks back to back while the instance
// renders offline, in place of an audio device.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "engine/Contextual.h"
#include "runtime/ThreadDetached.h"

namespace korvex {

class Condition;
class Context;
class DeviceManager;
class GraphManager;

// Made by the device manager when offline rendering is switched on; the thread starts at
// once and idles. start and stop (under the context's play lock) begin and end
// rendering; requestExit ends the thread, which then deletes itself: nobody deletes the
// object from outside, and nobody touches it after requestExit.
//
// Each rendering pass runs the device manager's pre step, the graph's block into render
// buffers that nobody plays, and the post step, without pacing; no CPU load is stored.
// Only once the MIDI file player has played past the end of its file and stands there do
// the blocks follow the sample rate, as a device would take them: what a host renders
// after the file's end (the instrument's last notes fading out) then lasts as long in
// the file as the host lets it run, however fast the machine is.
class OfflineThread : public ThreadDetached, public Contextual {
public:
    OfflineThread();

    // Application thread, while idle: makes render buffers of the context's current
    // buffer size and starts rendering. False, rendering nothing, when the context is no
    // engine instance or the buffers cannot be had.
    bool start(Context* context);
    // Application thread: ends rendering and returns once the pass in progress has left
    // the graph, so that no block runs after it. True.
    bool stop();
    bool isRunning() const;
    // Application thread, after stop: the thread ends and deletes itself.
    void requestExit();

protected:
    ~OfflineThread() override;
    // On the thread, after Entry: frees the render buffers.
    void onExit() override;
    uint32_t Entry() override;

private:
    // One pass; the frames rendered (0 when the context is no engine instance) and the
    // sample rate go to the pacing.
    uint32_t renderBlock(double& sampleRate);
    // After a pass: while the player stands at the end of its file, waits until the
    // frames rendered since it got there have lasted as long in wall time (or until
    // rendering is stopped).
    void paceAtFileEnd(uint32_t frames, double sampleRate);
    void freeBuffers();

    std::atomic<bool> _running;
    std::atomic<bool> _exitRequested;
    // True while the thread may be inside a rendering pass; stop waits for it to clear.
    std::atomic<bool> _rendering;
    Condition* _wakeUp;    // "Offline": start wakes the idle thread
    Condition* _idle;      // "OfflineIdle": the thread has left its rendering passes
    float** _buffers;      // left and right, one aligned block; right = left + frames
    uint32_t _bufferFrames;
    // Taken by start while the thread idles; the rendering passes use only these.
    DeviceManager* _devices;
    GraphManager* _graph;
    // The thread's own: when the player was first found at the end, and the frames
    // rendered since.
    bool _pacing;
    std::chrono::steady_clock::time_point _pacedSince;
    uint64_t _pacedFrames;
};

}  // namespace korvex
