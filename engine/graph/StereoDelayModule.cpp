#include "engine/graph/StereoDelayModule.h"

#include <algorithm>

#include "runtime/LogLine.h"
#include "runtime/Memory.h"

namespace korvex {

StereoDelayModule::StereoDelayModule()
    : _delay(0), _writeIndex(0), _mask(0), _ringSize(0), _ring{nullptr, nullptr}
{
    _numInputs = 2;
    _numOutputs = 2;
}

StereoDelayModule::~StereoDelayModule()
{
    alignedFree(_ring[0]);
    _ring[0] = _ring[1] = nullptr;
}

// The ring must hold more frames than the delay, also for a delay set before the
// module was initialised (a ring of 1 frame for delay 0).
void StereoDelayModule::onInitialize() { resize(_delay + 1); }

void StereoDelayModule::start() { Module::start(); }

void StereoDelayModule::stop()
{
    if (_ring[0] != nullptr)
        std::fill(_ring[0], _ring[0] + 2 * static_cast<size_t>(_ringSize), 0.0f);
}

void StereoDelayModule::setDelay(uint32_t frames)
{
    if (frames >= _ringSize) {
        if (frames >= kMaxRingFrames || !resize(frames + 1)) {
            KX_LOG_E << "StereoDelayModule::setDelay refused " << frames << " frames";
            return;
        }
    }
    _delay = frames;
}

bool StereoDelayModule::resize(uint32_t frames)
{
    if (frames > kMaxRingFrames)
        return false;
    uint32_t size = 1;
    while (size < frames)
        size <<= 1;
    float* block = static_cast<float*>(alignedMalloc(sizeof(float) * 2 * static_cast<size_t>(size)));
    if (block == nullptr)
        return false;
    std::fill(block, block + 2 * static_cast<size_t>(size), 0.0f);
    alignedFree(_ring[0]);
    _ring[0] = block;
    _ring[1] = block + size;
    _ringSize = size;
    _mask = size - 1;
    _writeIndex = _mask;
    return true;
}

void StereoDelayModule::process(float** inputs, float** outputs, uint32_t frames, bool accumulate)
{
    const float* inLeft = inputs[0];
    const float* inRight = inputs[1];
    float* outLeft = outputs[0];
    float* outRight = outputs[1];
    if (_delay == 0 || _ring[0] == nullptr) {
        for (uint32_t i = 0; i < frames; ++i) {
            if (accumulate) {
                outLeft[i] += inLeft[i];
                outRight[i] += inRight[i];
            } else {
                outLeft[i] = inLeft[i];
                outRight[i] = inRight[i];
            }
        }
        return;
    }
    float* ringLeft = _ring[0];
    float* ringRight = _ring[1];
    for (uint32_t i = 0; i < frames; ++i) {
        const uint32_t read = (_delay + _writeIndex) & _mask;
        ringLeft[_writeIndex] = inLeft[i];
        ringRight[_writeIndex] = inRight[i];
        _writeIndex = (_writeIndex - 1) & _mask;
        if (accumulate) {
            outLeft[i] += ringLeft[read];
            outRight[i] += ringRight[read];
        } else {
            outLeft[i] = ringLeft[read];
            outRight[i] = ringRight[read];
        }
    }
}

}  // namespace korvex
