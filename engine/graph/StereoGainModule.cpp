#include "engine/graph/StereoGainModule.h"

#include "engine/DSPInfo.h"

namespace korvex {

static_assert(std::atomic<float>::is_always_lock_free, "the block thread never waits for the gain");

StereoGainModule::StereoGainModule() : _currentGain(0.0f), _gainStep(0.0f), _targetGain(1.0f)
{
    _numInputs = 2;
    _numOutputs = 2;
}

StereoGainModule::~StereoGainModule() = default;

void StereoGainModule::setGain(float gain) { _targetGain.store(gain, std::memory_order_relaxed); }

float StereoGainModule::getGain() const { return _targetGain.load(std::memory_order_relaxed); }

void StereoGainModule::process(float** inputs, float** outputs, uint32_t frames, bool accumulate)
{
    const float target = _targetGain.load(std::memory_order_relaxed);
    _gainStep = (target - _currentGain) * static_cast<float>(_dspInfo->inverseBufferSize);
    const float* inLeft = inputs[0];
    const float* inRight = inputs[1];
    float* outLeft = outputs[0];
    float* outRight = outputs[1];
    float gain = _currentGain;
    const float step = _gainStep;
    if (accumulate) {
        for (uint32_t i = 0; i < frames; ++i) {
            outLeft[i] += inLeft[i] * gain;
            outRight[i] += gain * inRight[i];
            gain += step;
        }
    } else {
        for (uint32_t i = 0; i < frames; ++i) {
            outLeft[i] = inLeft[i] * gain;
            outRight[i] = gain * inRight[i];
            gain += step;
        }
    }
    _currentGain = gain;
}

}  // namespace korvex
