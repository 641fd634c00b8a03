// The instrument: sixteen MIDI channels played on eight voices. Turns a block's events
// into voice actions at their exact frames and mixes the voices into stereo.
//
// Channel messages understood: note on/off, control change 2 (breath: loudness and
// brightness), 121 (reset all controllers), 123 (all notes off) and pitch bend. Until a
// channel has had a breath message since its last reset, note velocity sets the
// loudness. Legato: a new note on a channel that is played legato takes over the
// channel's held voice (no new attack, a glide to the new pitch); releasing it returns
// to the newest note still held.
//
// Audio thread only. No allocation, no lock.
#pragma once

#include <cstdint>

#include <zuna/ZunaAPI.h>

#include "ZunaChunk.h"
#include "ZunaVoice.h"

namespace korvex {
namespace Zuna {

class ZunaSynth {
public:
    static constexpr int kVoices = 8;
    static constexpr int kChannels = 16;
    static constexpr int kHeldNotes = 16;

    ZunaSynth();

    // Silences every voice and resets every channel: the state of a new engine.
    void reset();
    // Takes a parameter set and sample rate for the following blocks.
    void configure(const ParameterSet& params, float sampleRate);
    // Renders frames into left and right (overwritten), applying each event of the
    // block (may be null) at its frame.
    void render(const KSE_EVENT_BLOCK* block, float* left, float* right, uint32_t frames);

    // The breath value of the channel that had the last breath message (0 after a reset).
    int breath() const { return _channels[_breathChannel].breath; }
    // The note of the newest held voice; -1 when no note is held.
    int playingNote() const;

private:
    struct Channel {
        uint8_t breath;
        bool breathSeen;
        int16_t bend;  // -8192 .. 8191
        uint8_t heldCount;
        uint8_t held[kHeldNotes];  // held notes, oldest first
        ChannelControl control;
    };

    void handleEvent(const KSE_MIDI_EVENT& event);
    void noteOn(int channel, int note, int velocity);
    void noteOff(int channel, int note);
    void controlChange(int channel, int controller, int value);
    void resetChannel(Channel& channel);
    void refreshControl(Channel& channel);
    bool isLegato(const Channel& channel) const;
    void pushHeld(Channel& channel, int note);
    void removeHeld(Channel& channel, int note);
    ZunaVoice* newestHeldVoice(int channel);
    ZunaVoice& allocateVoice();
    float velocityLoudness(int velocity) const;
    // Renders voice index from frame from up to frame to of the block; from moves on.
    void renderVoice(int index, float* left, float* right, uint32_t& from, uint32_t to);

    ZunaVoice _voices[kVoices];
    Channel _channels[kChannels]{};
    VoiceParams _params{};
    float _loudness[128]{};  // breath or velocity value to loudness, by the curve
    int _voiceMode = 0;
    uint32_t _clock = 0;  // counts note starts: voice ages and noise seeds
    int _breathChannel = 0;
};

}  // namespace Zuna
}  // namespace korvex
