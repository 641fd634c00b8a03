// One voice of the wind-instrument synthesizer: band-limited saw and pulse
// oscillators (polynomial band-limited steps) with breath noise, a two-pole low-pass
// whose cutoff opens with loudness, a loudness that follows breath (or the note's
// velocity while the channel has no breath), an attack/release gate and legato glide.
//
// Pitch, glide and the filter's setting are control-rate quantities, updated on a grid
// of 32 frames and at once when the pitch asked for changes, so a pitch bend or a legato
// step still takes effect at its exact frame. At each update the filter is set for the
// loudness due at the end of the stretch to come and moves there in a straight line, so
// the tone follows breath without steps. A voice whose loudness is and stays at zero (a
// held note without breath) costs almost nothing: it only runs its gate and glide, and
// its filter comes back from rest.
//
// Audio thread only. No allocation, no lock, no system call.
#pragma once

#include <cstdint>

#include "ZunaChunk.h"

namespace korvex {
namespace Zuna {

// The parameter set turned into per-sample quantities for one sample rate.
struct VoiceParams {
    float sampleRate;
    float invSampleRate;
    float attackStep;     // gate rise per frame
    float releaseStep;    // gate fall per frame
    float levelStep;      // largest loudness change per frame (smooths breath steps)
    float glideFrames;    // time constant of the legato glide, 0 = jump
    float glideRate;      // log2(e) / glideFrames: the glide's decay per frame, in octaves
    float glidePerPeriod; // part of the way the glide goes in one stretch of the control grid
    float bendRange;      // semitones at full pitch bend
    float gain;
    float waveMix;
    float pulseWidth;
    float noise;
    float brightness;
    float curve;
    float spread;

    static VoiceParams derive(const ParameterSet& params, float sampleRate);
};

// What a voice reads of its channel while it renders.
struct ChannelControl {
    bool breathControlled;  // the channel has had a breath message since its reset
    float breathLoudness;   // loudness the breath asks for (0 .. 1)
    float bendSemitones;
};

// The low-pass filter's coefficients: each state's next value from both last ones and
// the input (c), and the same for two frames at once (m, e; see ZunaVoice::render).
struct FilterSet {
    float c11, c12, c22, c23;
    float m11, m21, m22, e1, e2;

    void advance(const FilterSet& d)
    {
        c11 += d.c11;
        c12 += d.c12;
        c22 += d.c22;
        c23 += d.c23;
        m11 += d.m11;
        m21 += d.m21;
        m22 += d.m22;
        e1 += d.e1;
        e2 += d.e2;
    }
};

class ZunaVoice {
public:
    bool isActive() const { return _active; }
    bool isHeld() const { return _active && _held; }
    int channel() const { return _channel; }
    int note() const { return _note; }
    uint32_t age() const { return _age; }
    float gate() const { return _gate; }
    float velocityLoudness() const { return _velocityLoudness; }

    // Starts a note. A voice that is still sounding (retriggered or taken over for a
    // new note) keeps its gate, loudness and filter state, so the change does not click.
    void start(int channel, int note, float velocityLoudness, uint32_t age, uint32_t noiseSeed,
               const VoiceParams& params);
    // Moves the held note to another pitch without a new attack (legato).
    void glideTo(int note, float velocityLoudness, uint32_t age);
    // Lets the note end with the release ramp.
    void release() { _held = false; }
    // Ends the voice at once.
    void silence() { _active = false; }

    // Adds frames of this voice into left and right.
    void render(float* left, float* right, uint32_t frames, const VoiceParams& params,
                const ChannelControl& control);

private:
    // Takes the pitch asked for, moves the glide on by the frames rendered since the last
    // update and sets the oscillator's step and the filter's coefficient targets.
    void updateControl(const VoiceParams& params, float semitonesAsked, float bend, float level);
    void advanceGlide(uint32_t frames, const VoiceParams& params);
    // The voice while its loudness is zero: the gate moves on, nothing sounds.
    void idle(uint32_t frames, const VoiceParams& params);

    bool _active = false;
    bool _held = false;
    int _channel = 0;
    int _note = 0;
    uint32_t _age = 0;
    float _pitch = 0.0f;        // semitones, gliding toward _targetPitch
    float _targetPitch = 0.0f;
    float _phase = 0.0f;        // 0 .. 1
    float _gate = 0.0f;         // attack/release ramp, 0 .. 1
    float _level = 0.0f;        // smoothed loudness, 0 .. 1
    float _velocityLoudness = 0.0f;
    float _lowState1 = 0.0f;    // filter integrators
    float _lowState2 = 0.0f;
    float _panLeft = 0.0f;
    float _panRight = 0.0f;
    uint32_t _noise = 1;

    // Control-rate state.
    uint32_t _controlLeft = 0;     // frames until the next update on the grid; 0 = now
    uint32_t _sinceUpdate = 0;     // frames rendered since the last update
    float _semitonesAsked = 0.0f;  // target pitch plus bend at the last update
    float _semitonesSounding = 0.0f;  // pitch plus bend the oscillator is set to
    float _frequency = 0.0f;
    float _dt = 0.0f;                 // oscillator phase step per frame
    float _invDt = 0.0f;
    float _levelFiltered = 0.0f;      // the loudness the filter's cutoff is set for
    float _cutoff = 0.0f;             // the cutoff the filter is set to
    // The filter's setting, and its change every four frames while it moves to a new one.
    FilterSet _filter{};
    FilterSet _filterStep{};
    bool _filterJumps = true;  // at rest: the next setting applies at once
};

}  // namespace Zuna
}  // namespace korvex
