// One voice of the wind-instrument synthesizer: band-limited saw and pulse
// oscillators (polynomial band-limited steps) with breath noise, a two-pole low-pass
// whose cutoff opens with loudness, a loudness that follows breath (or the note's
// velocity while the channel has no breath), an attack/release gate and legato glide.
//
// Pitch, glide and the filter's coefficients are control-rate quantities, updated on a
// grid of a few frames and at once when the pitch asked for changes, so a pitch bend or a
// legato step still takes effect at its exact frame. The cutoff follows the loudness,
// which itself moves by small steps, so the filter changes smoothly from one stretch of
// the grid to the next. A voice whose loudness is
// and stays at zero (a held note without breath) costs almost nothing: it only runs its
// gate, and its filter comes back from rest.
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
    // Filter coefficients: each state's next value from both last ones and the input.
    float _c11 = 0.0f, _c12 = 0.0f, _c22 = 0.0f, _c23 = 0.0f;
    // The same for two frames at once (see render).
    float _m11 = 0.0f, _m21 = 0.0f, _m22 = 0.0f, _e1 = 0.0f, _e2 = 0.0f;
};

}  // namespace Zuna
}  // namespace korvex
