#include "ZunaVoice.h"

#include <algorithm>
#include <cmath>

namespace korvex {
namespace Zuna {

namespace {

// Pitch, cutoff and glide are recomputed every this many frames (and at every event).
constexpr uint32_t kControlPeriod = 16;
// A full-scale loudness step takes this long, so breath arriving in coarse steps
// does not click.
constexpr float kLevelSlewSeconds = 0.004f;
constexpr float kVoiceGain = 0.35f;
constexpr float kFilterDamping = 1.2f;  // 1/Q of the low-pass
constexpr float kPi = 3.14159265358979f;

// Polynomial band-limited step: the correction around a unit discontinuity at phase 0.
inline float blep(float t, float dt, float invDt)
{
    if (t < dt) {
        const float x = t * invDt;
        return x + x - x * x - 1.0f;
    }
    if (t > 1.0f - dt) {
        const float x = (t - 1.0f) * invDt;
        return x * x + x + x + 1.0f;
    }
    return 0.0f;
}

}  // namespace

VoiceParams VoiceParams::derive(const ParameterSet& p, float sampleRate)
{
    using namespace Preset;
    VoiceParams v{};
    v.sampleRate = sampleRate;
    v.invSampleRate = 1.0f / sampleRate;
    v.attackStep = 1.0f / (p[AttackMs] * 0.001f * sampleRate);
    v.releaseStep = 1.0f / (p[ReleaseMs] * 0.001f * sampleRate);
    v.levelStep = 1.0f / (kLevelSlewSeconds * sampleRate);
    v.glideFrames = p[GlideMs] * 0.001f * sampleRate;
    v.bendRange = p[BendRange];
    v.gain = kVoiceGain * p[MasterGain];
    v.waveMix = p[WaveMix];
    v.pulseWidth = p[PulseWidth];
    v.noise = p[BreathNoise];
    v.brightness = p[Brightness];
    v.curve = p[DynamicCurve];
    v.spread = p[StereoSpread];
    return v;
}

void ZunaVoice::start(int channel, int note, float velocityLoudness, uint32_t age,
                      uint32_t noiseSeed, const VoiceParams& params)
{
    if (!_active) {
        _phase = 0.25f;  // a fresh note sounds from its very first frame
        _gate = 0.0f;
        _level = 0.0f;
        _lowState1 = 0.0f;
        _lowState2 = 0.0f;
        _noise = noiseSeed | 1u;
    }
    _active = true;
    _held = true;
    _channel = channel;
    _note = note;
    _age = age;
    _pitch = static_cast<float>(note);
    _targetPitch = _pitch;
    _velocityLoudness = velocityLoudness;

    const float side = std::clamp((note - 60) / 36.0f, -1.0f, 1.0f);
    const float pan = 0.5f + 0.5f * params.spread * side;
    _panLeft = std::cos(pan * kPi * 0.5f);
    _panRight = std::sin(pan * kPi * 0.5f);
}

void ZunaVoice::glideTo(int note, float velocityLoudness, uint32_t age)
{
    _held = true;
    _note = note;
    _age = age;
    _targetPitch = static_cast<float>(note);
    _velocityLoudness = velocityLoudness;
}

void ZunaVoice::render(float* left, float* right, uint32_t frames, const VoiceParams& p,
                       const ChannelControl& control)
{
    const float target = control.breathControlled ? control.breathLoudness : _velocityLoudness;
    const float pulseWidth = p.pulseWidth;
    const float pulseOffset = 2.0f * pulseWidth - 1.0f;  // the pulse's mean, removed
    uint32_t done = 0;
    while (done < frames && _active) {
        const uint32_t count = std::min(frames - done, kControlPeriod);

        if (_pitch != _targetPitch) {
            if (p.glideFrames <= 0.0f) {
                _pitch = _targetPitch;
            } else {
                const float a = 1.0f - std::exp(-static_cast<float>(count) / p.glideFrames);
                _pitch += (_targetPitch - _pitch) * a;
                if (std::fabs(_targetPitch - _pitch) < 1e-3f) {
                    _pitch = _targetPitch;
                }
            }
        }
        const float semitones = _pitch + control.bendSemitones;
        const float frequency = 440.0f * std::exp2((semitones - 69.0f) * (1.0f / 12.0f));
        const float dt = std::min(frequency * p.invSampleRate, 0.45f);
        const float invDt = 1.0f / dt;

        // The tone opens with loudness: from about the fundamental when soft to a
        // couple of dozen harmonics at full breath.
        const float harmonics = 1.0f + p.brightness * 24.0f * _level;
        const float cutoff = std::clamp(frequency * harmonics, 30.0f, 0.45f * p.sampleRate);
        const float g = std::tan(kPi * cutoff * p.invSampleRate);
        const float a1 = 1.0f / (1.0f + g * (g + kFilterDamping));
        const float a2 = g * a1;
        const float a3 = g * a2;

        float* l = left + done;
        float* r = right + done;
        for (uint32_t i = 0; i < count; ++i) {
            if (_level < target) {
                _level = std::min(target, _level + p.levelStep);
            } else if (_level > target) {
                _level = std::max(target, _level - p.levelStep);
            }
            if (_held) {
                _gate = std::min(1.0f, _gate + p.attackStep);
            } else {
                _gate -= p.releaseStep;
                if (_gate <= 0.0f) {
                    _gate = 0.0f;
                    _active = false;
                    break;
                }
            }

            const float t = _phase;
            const float saw = 2.0f * t - 1.0f - blep(t, dt, invDt);
            float t2 = t + 1.0f - pulseWidth;
            if (t2 >= 1.0f) {
                t2 -= 1.0f;
            }
            const float pulse = (t < pulseWidth ? 1.0f : -1.0f) + blep(t, dt, invDt) -
                                blep(t2, dt, invDt) - pulseOffset;
            _phase += dt;
            if (_phase >= 1.0f) {
                _phase -= 1.0f;
            }
            _noise = _noise * 1664525u + 1013904223u;
            const float white = static_cast<float>(static_cast<int32_t>(_noise)) * (1.0f / 2147483648.0f);
            const float x = saw + p.waveMix * (pulse - saw) + p.noise * white;

            // Two-pole state-variable low-pass (trapezoidal integrators).
            const float v3 = x - _lowState2;
            const float v1 = a1 * _lowState1 + a2 * v3;
            const float v2 = _lowState2 + a2 * _lowState1 + a3 * v3;
            _lowState1 = 2.0f * v1 - _lowState1;
            _lowState2 = 2.0f * v2 - _lowState2;

            const float y = v2 * _gate * _level * p.gain;
            l[i] += y * _panLeft;
            r[i] += y * _panRight;
        }
        done += count;
    }
}

}  // namespace Zuna
}  // namespace korvex
