// One voice of the wind-instrument synthesizer: band-limited saw and pulse
// oscillators (polynomial band-limited steps) with breath noise, a two-pole low-pass
// whose cutoff opens with loudness, a loudness that follows breath (or the note's
// velocity while the channel has no breath), an attack/release gate and legato glide.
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
};

}  // namespace Zuna
}  // namespace korvex
