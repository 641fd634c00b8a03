#include "ZunaSynth.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace korvex {
namespace Zuna {

namespace {

constexpr int kBreathController = 2;
constexpr int kResetAllControllers = 121;
constexpr int kAllNotesOff = 123;

}  // namespace

ZunaSynth::ZunaSynth()
{
    configure(ParameterSet::initial(), 48000.0f);
    reset();
}

void ZunaSynth::reset()
{
    for (ZunaVoice& voice : _voices) {
        voice.silence();
    }
    for (Channel& channel : _channels) {
        resetChannel(channel);
        channel.heldCount = 0;
    }
    _clock = 0;
    _breathChannel = 0;
}

int ZunaSynth::playingNote() const
{
    const ZunaVoice* newest = nullptr;
    for (const ZunaVoice& voice : _voices) {
        if (voice.isHeld() && (newest == nullptr || voice.age() > newest->age())) {
            newest = &voice;
        }
    }
    return newest != nullptr ? newest->note() : -1;
}

void ZunaSynth::configure(const ParameterSet& params, float sampleRate)
{
    _params = VoiceParams::derive(params, sampleRate);
    for (int value = 0; value < 128; ++value) {
        _loudness[value] = std::pow(value / 127.0f, _params.curve);
    }
    _voiceMode = static_cast<int>(params[Preset::VoiceMode]);
    for (Channel& channel : _channels) {
        refreshControl(channel);
    }
}

void ZunaSynth::resetChannel(Channel& channel)
{
    channel.breath = 0;
    channel.breathSeen = false;
    channel.bend = 0;
    refreshControl(channel);
}

void ZunaSynth::refreshControl(Channel& channel)
{
    channel.control.breathControlled = channel.breathSeen;
    channel.control.breathLoudness =
        channel.breath == 0 ? 0.0f : _loudness[channel.breath];
    channel.control.bendSemitones = channel.bend * (1.0f / 8192.0f) * _params.bendRange;
}

float ZunaSynth::velocityLoudness(int velocity) const
{
    return _loudness[velocity];
}

bool ZunaSynth::isLegato(const Channel& channel) const
{
    return _voiceMode == Preset::VoiceModeLegato ||
           (_voiceMode == Preset::VoiceModeAuto && channel.breathSeen);
}

void ZunaSynth::render(const KSE_EVENT_BLOCK* block, float* left, float* right, uint32_t frames)
{
    std::memset(left, 0, frames * sizeof(float));
    std::memset(right, 0, frames * sizeof(float));
    // Each voice renders up to an event's frame only when the event concerns it: a voice
    // hears only its own channel (and a note on may take any voice), so the output is
    // that of splitting every voice at every event, with far fewer, longer stretches.
    uint32_t rendered[kVoices] = {};
    uint32_t position = 0;
    const uint32_t count = block == nullptr ? 0 : std::min(block->count, KSE_MAX_EVENTS);
    const uint32_t lastFrame = frames == 0 ? 0 : frames - 1;
    for (uint32_t i = 0; i < count; ++i) {
        const KSE_MIDI_EVENT& event = block->events[i];
        position = std::max(position, std::min(event.frameOffset, lastFrame));
        const int status = event.status;
        if (status < 0x80 || status >= 0xF0) {
            continue;  // running data or system messages: nothing for the instrument
        }
        const bool noteOn = (status & 0xF0) == 0x90 && (event.data2 & 0x7F) > 0;
        for (int v = 0; v < kVoices; ++v) {
            if (noteOn || _voices[v].channel() == (status & 0x0F)) {
                renderVoice(v, left, right, rendered[v], position);
            }
        }
        handleEvent(event);
    }
    for (int v = 0; v < kVoices; ++v) {
        renderVoice(v, left, right, rendered[v], frames);
    }
}

void ZunaSynth::renderVoice(int index, float* left, float* right, uint32_t& from, uint32_t to)
{
    ZunaVoice& voice = _voices[index];
    if (to > from && voice.isActive()) {
        voice.render(left + from, right + from, to - from, _params, _channels[voice.channel()].control);
    }
    from = std::max(from, to);
}

void ZunaSynth::handleEvent(const KSE_MIDI_EVENT& event)
{
    const int status = event.status;
    if (status < 0x80 || status >= 0xF0) {
        return;  // running data or system messages: nothing for the instrument
    }
    const int channel = status & 0x0F;
    const int data1 = event.data1 & 0x7F;
    const int data2 = event.data2 & 0x7F;
    switch (status & 0xF0) {
    case 0x90:
        if (data2 > 0) {
            noteOn(channel, data1, data2);
        } else {
            noteOff(channel, data1);
        }
        break;
    case 0x80:
        noteOff(channel, data1);
        break;
    case 0xB0:
        controlChange(channel, data1, data2);
        break;
    case 0xE0:
        _channels[channel].bend = static_cast<int16_t>(((data2 << 7) | data1) - 8192);
        refreshControl(_channels[channel]);
        break;
    default:
        break;
    }
}

void ZunaSynth::controlChange(int channel, int controller, int value)
{
    Channel& ch = _channels[channel];
    switch (controller) {
    case kBreathController:
        ch.breath = static_cast<uint8_t>(value);
        ch.breathSeen = true;
        _breathChannel = channel;
        refreshControl(ch);
        break;
    case kResetAllControllers:
        resetChannel(ch);
        break;
    case kAllNotesOff:
        for (ZunaVoice& voice : _voices) {
            if (voice.isHeld() && voice.channel() == channel) {
                voice.release();
            }
        }
        ch.heldCount = 0;
        break;
    default:
        break;
    }
}

void ZunaSynth::pushHeld(Channel& channel, int note)
{
    removeHeld(channel, note);
    if (channel.heldCount == kHeldNotes) {
        removeHeld(channel, channel.held[0]);
    }
    channel.held[channel.heldCount++] = static_cast<uint8_t>(note);
}

void ZunaSynth::removeHeld(Channel& channel, int note)
{
    for (int i = 0; i < channel.heldCount; ++i) {
        if (channel.held[i] == note) {
            std::memmove(channel.held + i, channel.held + i + 1, channel.heldCount - i - 1);
            --channel.heldCount;
            return;
        }
    }
}

ZunaVoice* ZunaSynth::newestHeldVoice(int channel)
{
    ZunaVoice* newest = nullptr;
    for (ZunaVoice& voice : _voices) {
        if (voice.isHeld() && voice.channel() == channel &&
            (newest == nullptr || voice.age() > newest->age())) {
            newest = &voice;
        }
    }
    return newest;
}

ZunaVoice& ZunaSynth::allocateVoice()
{
    // A free voice; else the quietest released one; else the oldest held one.
    ZunaVoice* released = nullptr;
    ZunaVoice* oldest = &_voices[0];
    for (ZunaVoice& voice : _voices) {
        if (!voice.isActive()) {
            return voice;
        }
        if (!voice.isHeld() && (released == nullptr || voice.gate() < released->gate())) {
            released = &voice;
        }
        if (voice.age() < oldest->age()) {
            oldest = &voice;
        }
    }
    return released != nullptr ? *released : *oldest;
}

void ZunaSynth::noteOn(int channel, int note, int velocity)
{
    Channel& ch = _channels[channel];
    pushHeld(ch, note);
    const float loudness = velocityLoudness(velocity);
    ++_clock;
    if (isLegato(ch)) {
        if (ZunaVoice* voice = newestHeldVoice(channel)) {
            voice->glideTo(note, loudness, _clock);
            return;
        }
    }
    // The same note still sounding on this channel is played again on its own voice.
    ZunaVoice* voice = nullptr;
    for (ZunaVoice& v : _voices) {
        if (v.isActive() && v.channel() == channel && v.note() == note) {
            voice = &v;
            break;
        }
    }
    if (voice == nullptr) {
        voice = &allocateVoice();
    }
    voice->start(channel, note, loudness, _clock, 0x9E3779B9u * _clock, _params);
}

void ZunaSynth::noteOff(int channel, int note)
{
    Channel& ch = _channels[channel];
    removeHeld(ch, note);
    ZunaVoice* newest = newestHeldVoice(channel);
    for (ZunaVoice& voice : _voices) {
        if (!voice.isHeld() || voice.channel() != channel || voice.note() != note) {
            continue;
        }
        if (&voice == newest && isLegato(ch) && ch.heldCount > 0) {
            // Back to the newest note still held, as a legato step.
            voice.glideTo(ch.held[ch.heldCount - 1], voice.velocityLoudness(), voice.age());
        } else {
            voice.release();
        }
    }
}

}  // namespace Zuna
}  // namespace korvex
