// Stereo gain that moves smoothly from block to block.
#pragma once

#include <atomic>

#include "engine/graph/Module.h"

namespace korvex {

// Each block ramps the gain linearly from where the previous block ended towards the
// target, over the DSP settings' buffer size. It starts at 0 towards 1, so its first
// block fades in. setGain and getGain run on the application thread; the block thread
// reads the target once per block.
class StereoGainModule : public Module {
public:
    StereoGainModule();
    ~StereoGainModule() override;

    // The target; applied as a ramp over the next block.
    void setGain(float gain);
    float getGain() const;

    // Two channels in, two out.
    void process(float** inputs, float** outputs, uint32_t frames, bool accumulate) override;

private:
    float _currentGain;
    float _gainStep;
    std::atomic<float> _targetGain;
};

}  // namespace korvex
