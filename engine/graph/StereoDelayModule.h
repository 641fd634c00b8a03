// Stereo delay by a whole number of frames.
#pragma once

#include <cstdint>

#include "engine/graph/Module.h"

namespace korvex {

// A power-of-two ring that always holds more frames than the delay. setDelay and resize
// replace the ring without a lock: call them only while the module is not processing.
class StereoDelayModule : public Module {
public:
    // The longest ring: 2^21 frames (about 44 s at 48 kHz).
    static constexpr uint32_t kMaxRingFrames = 1u << 21;

    StereoDelayModule();
    ~StereoDelayModule() override;

    // Makes the ring for the current delay (a ring of 1 frame for delay 0).
    void onInitialize() override;
    void start() override;
    // Clears the ring: the first delay-long stretch after a stop is silent.
    void stop() override;
    // Two channels in, two out; delay 0 passes the input through.
    void process(float** inputs, float** outputs, uint32_t frames, bool accumulate) override;

    // Grows the ring when needed. A delay whose ring could not be had is refused: the
    // delay and the ring stay as they were.
    void setDelay(uint32_t frames);
    uint32_t getDelay() const { return _delay; }
    // A new, cleared ring of the smallest power of two not below frames (at least 1).
    // False, ring unchanged, above kMaxRingFrames or when the memory cannot be had.
    bool resize(uint32_t frames);
    uint32_t getRingSize() const { return _ringSize; }

private:
    uint32_t _delay;
    uint32_t _writeIndex;
    uint32_t _mask;
    uint32_t _ringSize;
    float* _ring[2];
};

}  // namespace korvex
