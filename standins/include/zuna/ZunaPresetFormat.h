// The Zuna engine's state chunk, which is also the whole content of a ".zuna" preset
// file. Hosts treat it as opaque bytes; this header documents the format for tools
// that make or check presets.
//
// Layout (all numbers little-endian):
//
// | offset      | size | field                                                   |
// |-------------|------|---------------------------------------------------------|
// | 0           | 4    | magic "ZUNA"                                            |
// | 4           | 2    | format version (kVersion)                               |
// | 6           | 2    | parameter count n (kParamCount for this version)         |
// | 8           | 4 n  | the parameters, IEEE 754 32-bit floats, in Param order  |
// | 8 + 4 n     | 4    | CRC-32 (IEEE 802.3 polynomial, as zlib's crc32) of all  |
// |             |      | bytes before it                                         |
//
// A chunk is accepted only when every field checks: exact size, magic, version,
// count, checksum, and each parameter finite and within its range (whole numbers
// where the parameter is a choice).
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvex {
namespace Zuna {
namespace Preset {

inline constexpr char kMagic[4] = {'Z', 'U', 'N', 'A'};
inline constexpr uint16_t kVersion = 1;

enum Param : uint16_t {
    MasterGain,    // output gain, linear
    Brightness,    // how far loudness opens the tone (0 dark .. 1 bright)
    DynamicCurve,  // exponent from breath (or velocity) to loudness
    AttackMs,      // note start ramp
    ReleaseMs,     // note end ramp
    GlideMs,       // legato pitch glide time
    BendRange,     // pitch bend range in semitones
    WaveMix,       // 0 saw .. 1 pulse
    PulseWidth,    // duty cycle of the pulse
    BreathNoise,   // breath noise mixed into the tone
    VoiceMode,     // 0 poly, 1 legato, 2 legato on breath-controlled channels
    StereoSpread,  // pan spread of the voices by note
    kParamCount
};

enum VoiceModeValue : int { VoiceModePoly = 0, VoiceModeLegato = 1, VoiceModeAuto = 2 };

struct ParamInfo {
    const char* name;  // the name the view description files bind to
    float minimum;
    float maximum;
    float initial;     // value of a newly created engine
    bool whole;        // a choice: whole numbers only
};

inline constexpr ParamInfo kParams[kParamCount] = {
    {"masterGain", 0.0f, 2.0f, 0.8f, false},
    {"brightness", 0.0f, 1.0f, 0.55f, false},
    {"dynamicCurve", 0.25f, 4.0f, 1.5f, false},
    {"attackMs", 0.5f, 500.0f, 6.0f, false},
    {"releaseMs", 1.0f, 2000.0f, 90.0f, false},
    {"glideMs", 0.0f, 1000.0f, 25.0f, false},
    {"bendRange", 0.0f, 24.0f, 2.0f, false},
    {"waveMix", 0.0f, 1.0f, 0.3f, false},
    {"pulseWidth", 0.05f, 0.95f, 0.4f, false},
    {"breathNoise", 0.0f, 1.0f, 0.05f, false},
    {"voiceMode", 0.0f, 2.0f, 2.0f, true},
    {"stereoSpread", 0.0f, 1.0f, 0.35f, false},
};

inline constexpr size_t kHeaderSize = 8;
inline constexpr size_t kChunkSize = kHeaderSize + 4 * kParamCount + 4;

}  // namespace Preset
}  // namespace Zuna
}  // namespace korvex
