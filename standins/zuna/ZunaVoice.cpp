#include "ZunaVoice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "ZunaMath.h"

namespace korvex {
namespace Zuna {

namespace {

// Pitch, cutoff and glide are recomputed every this many frames (and whenever the pitch
// asked for changes): 0.7 ms at 48 kHz, pitch steps of a glide far below hearing.
constexpr uint32_t kControlPeriod = 32;
// A full-scale loudness step takes this long, so breath arriving in coarse steps
// does not click.
constexpr float kLevelSlewSeconds = 0.004f;
constexpr float kVoiceGain = 0.35f;
constexpr float kFilterDamping = 1.2f;  // 1/Q of the low-pass
// The filter is set anew when its cutoff has moved by more than this part (about three
// cents, far below what a low-pass this gentle lets one hear).
constexpr float kCutoffTolerance = 0.002f;
constexpr float kPi = 3.14159265358979f;

// Four frames at a time, in the compiler's vector types (SSE on x86-64): element-wise
// operations only, so the results are those of the same scalar code.
typedef float F4 __attribute__((vector_size(16)));
typedef int32_t I4 __attribute__((vector_size(16)));

typedef uint32_t U4 __attribute__((vector_size(16)));
constexpr F4 kRamp = {0.0f, 1.0f, 2.0f, 3.0f};

// The breath noise's linear congruential generator, n' = 1664525 n + 1013904223, and
// its steps of one to four frames (lane k of the first pair goes k + 1 steps).
constexpr uint32_t kNoiseMul = 1664525u;
constexpr uint32_t kNoiseAdd = 1013904223u;
constexpr uint32_t kNoiseMul2 = kNoiseMul * kNoiseMul;
constexpr uint32_t kNoiseMul3 = kNoiseMul2 * kNoiseMul;
constexpr U4 kNoiseMul1 = {kNoiseMul, kNoiseMul2, kNoiseMul3, kNoiseMul3 * kNoiseMul};
constexpr U4 kNoiseAdd1 = {kNoiseAdd, kNoiseAdd * (kNoiseMul + 1u),
                           kNoiseAdd * (kNoiseMul2 + kNoiseMul + 1u),
                           kNoiseAdd * (kNoiseMul3 + kNoiseMul2 + kNoiseMul + 1u)};
constexpr U4 kNoiseMul4 = {kNoiseMul1[3], kNoiseMul1[3], kNoiseMul1[3], kNoiseMul1[3]};
constexpr U4 kNoiseAdd4 = {kNoiseAdd1[3], kNoiseAdd1[3], kNoiseAdd1[3], kNoiseAdd1[3]};

inline F4 splat(float v) { return F4{v, v, v, v}; }
inline U4 splat(uint32_t v) { return U4{v, v, v, v}; }
inline F4 load(const float* p)
{
    F4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void store(float* p, F4 v) { std::memcpy(p, &v, sizeof v); }
inline bool anyLane(I4 mask)
{
#if defined(__SSE__)
    return _mm_movemask_ps(reinterpret_cast<__m128>(mask)) != 0;
#else
    return (mask[0] | mask[1] | mask[2] | mask[3]) != 0;
#endif
}
inline F4 minOf(F4 a, F4 b) { return a < b ? a : b; }
inline F4 maxOf(F4 a, F4 b) { return a > b ? a : b; }

// Polynomial band-limited step: the correction around a unit discontinuity at phase 0.
// dt is at most 0.45, so at most one side applies.
inline F4 blep(F4 t, F4 dt, F4 invDt)
{
    const F4 x = t * invDt;
    const F4 before = t < dt ? x + x - x * x - 1.0f : splat(0.0f);
    const F4 w = (t - 1.0f) * invDt;
    const F4 after = t > 1.0f - dt ? w * w + w + w + 1.0f : splat(0.0f);
    return before + after;
}

// Loudness k frames on: step by step toward the target, then exactly the target.
inline F4 levelAt(float level0, float target, float step, F4 k)
{
    return minOf(maxOf(splat(target), level0 - k * step), level0 + k * step);
}

// Gate k frames on: rising to 1 (held) or falling by the release step.
inline F4 gateAt(float gate0, float step, F4 k) { return minOf(splat(1.0f), gate0 + k * step); }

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
    v.glideRate = v.glideFrames > 0.0f ? 1.4426950408889634f / v.glideFrames : 0.0f;
    v.glidePerPeriod = 1.0f - fastExp2(-static_cast<float>(kControlPeriod) * v.glideRate);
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
        _filterJumps = true;
    }
    _active = true;
    _held = true;
    _channel = channel;
    _note = note;
    _age = age;
    _pitch = static_cast<float>(note);
    _targetPitch = _pitch;
    _velocityLoudness = velocityLoudness;
    _controlLeft = 0;
    _sinceUpdate = 0;
    _semitonesSounding = -1000.0f;  // the first update sets the oscillator and the filter
    _cutoff = -1.0f;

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

void ZunaVoice::advanceGlide(uint32_t frames, const VoiceParams& p)
{
    if (_pitch == _targetPitch || frames == 0) {
        return;
    }
    if (p.glideFrames <= 0.0f) {
        _pitch = _targetPitch;
        return;
    }
    const float a = frames == kControlPeriod
                        ? p.glidePerPeriod
                        : 1.0f - fastExp2(-static_cast<float>(frames) * p.glideRate);
    _pitch += (_targetPitch - _pitch) * a;
    if (std::fabs(_targetPitch - _pitch) < 1e-3f) {
        _pitch = _targetPitch;
    }
}

void ZunaVoice::updateControl(const VoiceParams& p, float semitonesAsked, float bend, float level)
{
    advanceGlide(_sinceUpdate, p);
    _sinceUpdate = 0;
    _semitonesAsked = semitonesAsked;
    _controlLeft = kControlPeriod;

    const float semitones = _pitch + bend;
    const bool newPitch = semitones != _semitonesSounding;
    if (newPitch) {
        _semitonesSounding = semitones;
        _frequency = 440.0f * fastExp2((semitones - 69.0f) * (1.0f / 12.0f));
        _dt = std::min(_frequency * p.invSampleRate, 0.45f);
        _invDt = 1.0f / _dt;
    } else if (level == _levelFiltered) {
        _filterStep = FilterSet{};  // the filter stays as it is
        return;
    }
    _levelFiltered = level;

    // The tone opens with loudness: from about the fundamental when soft to a
    // couple of dozen harmonics at full breath.
    const float harmonics = 1.0f + p.brightness * 24.0f * level;
    const float cutoff = std::clamp(_frequency * harmonics, 30.0f, 0.45f * p.sampleRate);
    if (std::fabs(cutoff - _cutoff) <= kCutoffTolerance * _cutoff) {
        _filterStep = FilterSet{};  // no change to hear: the filter stays as it is
        return;
    }
    _cutoff = cutoff;
    // g = tan(pi fc / fs) = num / den; the integrators' gains a1 = 1 / (1 + g (g + k)),
    // a2 = g a1, a3 = g a2 over the one common denominator.
    const WarpFraction w = filterWarp(kPi * cutoff * p.invSampleRate);
    const float q = 1.0f / (w.den * w.den + w.num * (w.num + kFilterDamping * w.den));
    const float a1 = w.den * w.den * q;
    const float a2 = w.num * w.den * q;
    const float a3 = w.num * w.num * q;
    const float c11 = 2.0f * a1 - 1.0f;
    const float c12 = 2.0f * a2;
    const float c22 = 1.0f - 2.0f * a3;
    const float c23 = 2.0f * a3;
    // Two frames in one step: the square of the state matrix and the first input's way
    // through it.
    const FilterSet next{c11,
                         c12,
                         c22,
                         c23,
                         c11 * c11 - c12 * c12,
                         c12 * (c11 + c22),
                         c22 * c22 - c12 * c12,
                         c12 * (c11 - c23),
                         c12 * c12 + c22 * c23};
    if (_filterJumps) {
        // A filter at rest takes its setting at once.
        _filterJumps = false;
        _filter = next;
        _filterStep = FilterSet{};
    } else {
        // Otherwise it moves there in a straight line, a step every four frames, over
        // the stretch of the grid to come.
        constexpr float kPart = 4.0f / kControlPeriod;
        _filterStep = FilterSet{(next.c11 - _filter.c11) * kPart, (next.c12 - _filter.c12) * kPart,
                                (next.c22 - _filter.c22) * kPart, (next.c23 - _filter.c23) * kPart,
                                (next.m11 - _filter.m11) * kPart, (next.m21 - _filter.m21) * kPart,
                                (next.m22 - _filter.m22) * kPart, (next.e1 - _filter.e1) * kPart,
                                (next.e2 - _filter.e2) * kPart};
    }
}

void ZunaVoice::idle(uint32_t frames, const VoiceParams& p)
{
    const float n = static_cast<float>(frames);
    if (_held) {
        _gate = std::min(1.0f, _gate + n * p.attackStep);
    } else {
        _gate -= n * p.releaseStep;
        if (_gate <= 0.0f) {
            _gate = 0.0f;
            _active = false;
        }
    }
    advanceGlide(_sinceUpdate + frames, p);
    _sinceUpdate = 0;
    _lowState1 = 0.0f;
    _lowState2 = 0.0f;
    _filterJumps = true;
    _controlLeft = 0;
}

void ZunaVoice::render(float* left, float* right, uint32_t frames, const VoiceParams& p,
                       const ChannelControl& control)
{
    const float target = control.breathControlled ? control.breathLoudness : _velocityLoudness;
    if (_level == 0.0f && target == 0.0f) {
        idle(frames, p);
        return;
    }
    const float semitonesAsked = _targetPitch + control.bendSemitones;
    if (semitonesAsked != _semitonesAsked) {
        _controlLeft = 0;  // a new pitch sounds from this frame on
    }

    const float waveMix = p.waveMix;
    const float pulseWidth = p.pulseWidth;
    const float pulseStart = 1.0f - pulseWidth;
    // The oscillators' mix, written out: saw and pulse share the step at phase 0.
    const float sawPart = 1.0f - waveMix;
    const float stepAtZero = 2.0f * waveMix - 1.0f;
    const float sawSlope = 2.0f * sawPart;
    const float low = -2.0f * waveMix * pulseWidth - sawPart;  // pulse low, its mean removed
    const float high = low + 2.0f * waveMix;
    const float noiseGain = p.noise * (1.0f / 2147483648.0f);
    // The filter's output is the mean of two successive states: the half is in the gain.
    const float gainLeft = 0.5f * p.gain * _panLeft;
    const float gainRight = 0.5f * p.gain * _panRight;
    const float levelStep = p.levelStep;

    // Each stretch of the control grid in three passes: the oscillators and the noise
    // (each frame's phase counted from the stretch's start, so four frames go at once),
    // the filter (the one recursive part, kept short), then gate, loudness and panning
    // into the outputs (four frames at once again).
    float osc[kControlPeriod];
    float filtered[kControlPeriod];
    uint32_t noiseAt[kControlPeriod];
    static_assert(kControlPeriod % 4 == 0, "the oscillators run four frames at a time");
    uint32_t done = 0;
    while (done < frames) {
        if (_controlLeft == 0) {
            // The cutoff is set for the loudness at the end of the stretch to come, so the
            // filter, moving there in a straight line, keeps up with the loudness.
            const F4 ahead = splat(static_cast<float>(kControlPeriod));
            updateControl(p, semitonesAsked, control.bendSemitones,
                          levelAt(_level, target, levelStep, ahead)[0]);
        }
        uint32_t count = std::min(frames - done, _controlLeft);
        const float gate0 = _gate;
        bool ends = false;
        if (!_held) {
            // The release ends on the first frame whose gate would reach zero.
            uint32_t sounding = 0;
            while (sounding < count && gate0 - static_cast<float>(sounding + 1) * p.releaseStep > 0.0f) {
                ++sounding;
            }
            ends = sounding < count;
            count = sounding;
        }

        const float dt = _dt;
        const float invDt = _invDt;
        const float phase0 = _phase;
        const F4 vdt = splat(dt);
        const F4 vinvDt = splat(invDt);
        const F4 vEdge = splat(1.0f - dt);
        // Breath noise: the same generator four frames at a time, each lane four steps on.
        U4 noise = splat(_noise) * kNoiseMul1 + kNoiseAdd1;
        for (uint32_t j = 0; j < count; j += 4) {
            if (j > 0) {
                noise = noise * kNoiseMul4 + kNoiseAdd4;
            }
            std::memcpy(noiseAt + j, &noise, sizeof noise);
            F4 t = splat(phase0) + (kRamp + static_cast<float>(j)) * vdt;
            t -= __builtin_convertvector(__builtin_convertvector(t, I4), F4);  // t >= 0: the fraction
            F4 t2 = t + pulseStart;
            t2 = t2 >= 1.0f ? t2 - 1.0f : t2;
            const F4 flat = t < pulseWidth ? splat(high) : splat(low);
            F4 value = sawSlope * t + flat;
            // The steps' corrections, only where a step is near: a few frames a period.
            if (anyLane((t < vdt) | (t > vEdge) | (t2 < vdt) | (t2 > vEdge))) {
                value = value + stepAtZero * blep(t, vdt, vinvDt) - waveMix * blep(t2, vdt, vinvDt);
            }
            value += noiseGain * __builtin_convertvector(reinterpret_cast<I4>(noise), F4);
            store(osc + j, value);
        }
        if (count > 0) {
            _noise = noiseAt[count - 1];
        }
        {
            const float end = phase0 + static_cast<float>(count) * dt;
            _phase = end - static_cast<float>(static_cast<int32_t>(end));
        }

        // Two-pole state-variable low-pass (trapezoidal integrators). One frame:
        //     s1' = c11 s1 - c12 s2 + c12 x     s2' = c12 s1 + c22 s2 + c23 x
        // with the output the mean of s2 and s2' (the half is in the gain). The loop takes
        // two frames a step, straight from s to s'' by the squared matrix, which halves
        // the chain of dependent operations per frame; s2' comes off that chain.
        FilterSet f = _filter;
        const FilterSet d = _filterStep;
        float s1 = _lowState1;
        float s2 = _lowState2;
        const auto twoFrames = [&](uint32_t at) {
            const float x0 = osc[at];
            const float x1 = osc[at + 1];
            const float mid2 = f.c12 * s1 + f.c22 * s2 + f.c23 * x0;
            const float in1 = f.e1 * x0 + f.c12 * x1;
            const float in2 = f.e2 * x0 + f.c23 * x1;
            const float n1 = (f.m11 * s1 - f.m21 * s2) + in1;
            const float n2 = (f.m21 * s1 + f.m22 * s2) + in2;
            filtered[at] = s2 + mid2;
            filtered[at + 1] = mid2 + n2;
            s1 = n1;
            s2 = n2;
        };
        uint32_t i = 0;
        for (; i + 4 <= count; i += 4) {
            twoFrames(i);
            twoFrames(i + 2);
            f.advance(d);
        }
        if (i + 2 <= count) {
            twoFrames(i);
            i += 2;
        }
        if (i < count) {
            const float x = osc[i];
            const float n1 = f.c11 * s1 + f.c12 * (x - s2);
            const float n2 = f.c22 * s2 + (f.c12 * s1 + f.c23 * x);
            filtered[i] = s2 + n2;
            s1 = n1;
            s2 = n2;
        }
        _filter = f;
        _lowState1 = s1;
        _lowState2 = s2;

        // Gate and loudness ramp by fixed steps and stop at their ends.
        const float level0 = _level;
        const float gateStep = _held ? p.attackStep : -p.releaseStep;
        float* l = left + done;
        float* r = right + done;
        for (i = 0; i + 4 <= count; i += 4) {
            const F4 k = kRamp + static_cast<float>(i + 1);
            const F4 amp = gateAt(gate0, gateStep, k) * levelAt(level0, target, levelStep, k);
            const F4 y = load(filtered + i) * amp;
            store(l + i, load(l + i) + y * gainLeft);
            store(r + i, load(r + i) + y * gainRight);
        }
        for (; i < count; ++i) {
            const F4 k = splat(static_cast<float>(i + 1));
            const float amp = (gateAt(gate0, gateStep, k) * levelAt(level0, target, levelStep, k))[0];
            const float y = filtered[i] * amp;
            l[i] += y * gainLeft;
            r[i] += y * gainRight;
        }
        if (count > 0) {
            const F4 k = splat(static_cast<float>(count));
            _level = levelAt(level0, target, levelStep, k)[0];
            _gate = gateAt(gate0, gateStep, k)[0];
        }
        _controlLeft -= count;
        _sinceUpdate += count;
        done += count;
        if (ends) {
            _gate = 0.0f;
            _active = false;
            break;
        }
    }
}

}  // namespace Zuna
}  // namespace korvex
