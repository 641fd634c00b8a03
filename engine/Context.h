// The engine instance as processing objects see it: its DSP settings and its
// notifications (clock steps around every block, idle ticks).
#pragma once

namespace korvex {

class ClockListener;
class DSPInfo;
class NonGUIIdleListener;

// Occasional work on the application thread, paced by the GUI idle generator.
class GUIIdleListener {
public:
    virtual ~GUIIdleListener() = default;
    // elapsedMs: the time gathered since the previous call, between one and just under
    // two periods of the generator. Must not add or remove GUI idle listeners.
    virtual void onIdle(double elapsedMs) = 0;
};

// Listeners are not owned. Idle listeners are added, removed and ticked on the
// application thread; clock listeners may be added and removed from any thread and are
// called on the thread that processes blocks.
class Context {
public:
    virtual ~Context() = default;

    virtual void addGUIIdleListener(GUIIdleListener* listener) = 0;
    virtual void addNonGUIIdleListener(NonGUIIdleListener* listener) = 0;
    virtual void addClockPreListener(ClockListener* listener) = 0;
    virtual void addClockPostListener(ClockListener* listener) = 0;
    // Each removes the first entry equal to the listener; false when there is none.
    virtual bool removeGUIIdleListener(GUIIdleListener* listener) = 0;
    virtual bool removeNonGUIIdleListener(NonGUIIdleListener* listener) = 0;
    virtual bool removeClockPreListener(ClockListener* listener) = 0;
    virtual bool removeClockPostListener(ClockListener* listener) = 0;
    // The instance's current DSP settings; replaced (and the pointer changed) whenever
    // the sample rate or buffer size changes, always while audio is stopped.
    virtual DSPInfo* getDSPInfo() = 0;

    // Called by the device manager around a play and a stop request; nothing to do.
    void beforePlay() {}
    void afterStop() {}
};

}  // namespace korvex
