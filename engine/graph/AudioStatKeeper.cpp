#include "engine/graph/AudioStatKeeper.h"

#include <bit>
#include <cmath>

namespace korvex {

static_assert(std::atomic<float>::is_always_lock_free && std::atomic<double>::is_always_lock_free &&
                  std::atomic<bool>::is_always_lock_free,
              "the statistics never make a thread wait");

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

// The single-precision value of 1.0001: a block above it clipped.
constexpr float kClipLevel = 1.0001f;

// Zero or denormal: every exponent bit of the single-precision value is clear.
bool isZeroOrDenormal(float value) { return (std::bit_cast<uint32_t>(value) & 0x7F800000u) == 0; }

}  // namespace

AudioStatKeeper::AudioStatKeeper()
    : _clipped(false), _meter(0.0f), _meterPeak(0.0f), _heldPeak(0.0f), _holdTime(0.0),
      _fresh(false), _lastPeak(0.0f)
{
}

AudioStatKeeper::~AudioStatKeeper() = default;

void AudioStatKeeper::update(const float* samples, int32_t frames, double sampleRate,
                             double blockDuration)
{
    // The meter halves every 0.1 s whatever the block length.
    const double decay = std::pow(0.5, 1.0 / (sampleRate / frames * 0.1));

    float largest = 0.0f;
    float signedPeak = 0.0f;
    for (int32_t i = 0; i < frames; ++i) {
        const float magnitude = std::fabs(samples[i]);
        if (magnitude > largest) {  // the first of equal magnitudes wins; NaN never does
            largest = magnitude;
            signedPeak = samples[i];
        }
    }
    _lastPeak.store(signedPeak, kRelaxed);

    if (largest > kClipLevel)
        _clipped.store(true, kRelaxed);

    float meter = _meter.load(kRelaxed);
    if (largest > meter) {
        meter = largest;
    } else {
        meter = static_cast<float>(meter * decay);
        if (isZeroOrDenormal(meter))
            meter = 0.0f;
    }
    _meter.store(meter, kRelaxed);

    if (_meterPeak.load(kRelaxed) < meter)
        _meterPeak.store(meter, kRelaxed);

    double holdTime = _holdTime.load(kRelaxed);
    if (largest > _heldPeak.load(kRelaxed)) {
        _heldPeak.store(largest, kRelaxed);
        holdTime = 0.0;
    }
    _fresh.store(true, kRelaxed);

    holdTime += blockDuration;
    _holdTime.store(holdTime, kRelaxed);
    if (holdTime >= 1.0)
        _heldPeak.store(0.0f, kRelaxed);
}

bool AudioStatKeeper::read(uint8_t* clipped, float* meterPeak, float* heldPeak, float* lastPeak)
{
    if (!_fresh.exchange(false, kRelaxed))
        return false;
    *clipped = _clipped.exchange(false, kRelaxed) ? 1 : 0;
    *meterPeak = _meterPeak.exchange(0.0f, kRelaxed);
    *heldPeak = _heldPeak.load(kRelaxed);
    *lastPeak = _lastPeak.load(kRelaxed);
    return true;
}

void AudioStatKeeper::reset()
{
    _clipped.store(false, kRelaxed);
    _meter.store(0.0f, kRelaxed);
    _meterPeak.store(0.0f, kRelaxed);
    _heldPeak.store(0.0f, kRelaxed);
    _holdTime.store(0.0, kRelaxed);
    _fresh.store(false, kRelaxed);
}

}  // namespace korvex
