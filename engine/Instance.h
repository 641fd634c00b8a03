// The engine instance: the one processing context of the engine.
#pragma once

#include <cstdint>

#include "engine/Context.h"

namespace korvex {

class Clock;
class DSPInfo;
class GUIIdleGenerator;
class NonGUIIdleGenerator;

// Owns the instance's DSP settings, clock and idle generators and offers them through
// Context. Made and initialised by KE_ENGINE_INITIALIZE, deleted by KE_ENGINE_SHUTDOWN,
// both on the application thread. The Context operations need a completed init().
class Instance : public Context, public GUIIdleListener {
public:
    Instance();
    ~Instance() override;

    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    // Makes the DSP settings (44100 Hz, 512 frames), the GUI idle generator (60 ticks per
    // second), the non-GUI idle generator and the clock. Called once, right after
    // construction.
    void init();

    // Application thread, audio stopped: replaces the DSP settings by new ones of this
    // rate and buffer size (an unsupported rate becomes 44100). A buffer size below one
    // frame is refused with an error line: false, the settings stay as they were. The
    // caller hands the new settings to every module.
    bool resetStaticDSP(int32_t sampleRate, int32_t bufferSize);
    // Application thread, audio stopped: the offline flag of the current DSP settings.
    void setOffline(bool offline);

    // The block thread's clock steps.
    void notifyClockPre(uint64_t samplePosition);
    void notifyClockPost(uint64_t samplePosition);

    // One tick of each idle generator; application thread (the status poll).
    void tickGUIIdle();
    void tickNonGUIIdle();

    void addGUIIdleListener(GUIIdleListener* listener) override;
    void addNonGUIIdleListener(NonGUIIdleListener* listener) override;
    void addClockPreListener(ClockListener* listener) override;
    void addClockPostListener(ClockListener* listener) override;
    bool removeGUIIdleListener(GUIIdleListener* listener) override;
    bool removeNonGUIIdleListener(NonGUIIdleListener* listener) override;
    bool removeClockPreListener(ClockListener* listener) override;
    bool removeClockPostListener(ClockListener* listener) override;
    DSPInfo* getDSPInfo() override;

    // The instance itself listens to nobody's idle ticks.
    void onIdle(double elapsedMs) override;

private:
    GUIIdleGenerator* _guiIdle;
    NonGUIIdleGenerator* _nonGuiIdle;
    Clock* _clock;
    DSPInfo* _dspInfo;
};

}  // namespace korvex
