#include "engine/graph/Module.h"

#include <cmath>
#include <limits>

namespace korvex {

Module::Module() : _dspInfo(nullptr), _numInputs(0), _numOutputs(0) {}

bool Module::initialize(Context* context, DSPInfo* dspInfo)
{
    setContext(context);
    _dspInfo = dspInfo;
    onInitialize();
    return true;
}

void Module::onInitialize() {}

void Module::setDSPInfo(DSPInfo* dspInfo) { _dspInfo = dspInfo; }

void Module::start() {}

void Module::stop() {}

bool Module::showUI(HWND) { return false; }

bool Module::closeUI(int32_t) { return false; }

bool Module::isUIShown() { return false; }

bool Module::saveChunk(void**, uint32_t*) { return false; }

bool Module::saveChunkEnd() { return false; }

bool Module::loadChunk(const void*, uint32_t) { return false; }

void Module::timeInfo(void*, double) {}

void Module::process(float**, float**, uint32_t, bool) {}

void Module::processMidi(std::vector<MIDIEvent>*, float**, float**, uint32_t, int32_t) {}

namespace {

double barLength(double numerator, double denominator)
{
    const double length = numerator * 4.0 / denominator;
    // A zero denominator makes the length infinite and a zero numerator makes it 0:
    // neither is a bar.
    if (!(length > 0.0) || !std::isfinite(length))
        return 4.0;
    return length;
}

// Distance in quarter notes to frames, truncated toward zero and kept in range.
int32_t toFrames(double quarterNotes, double tempo, double sampleRate)
{
    const double beatsPerSecond = tempo * 0.016666666666666666;
    const double frames = quarterNotes * sampleRate / beatsPerSecond;
    if (std::isnan(frames) || frames <= 0.0)
        return 0;
    if (frames >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(frames);
}

}  // namespace

int32_t samplesToNextBar(double tempo, double position, double barStart, double numerator,
                         double denominator, double sampleRate)
{
    const double length = barLength(numerator, denominator);
    double distance = 0.0;
    if (position != barStart) {
        distance = barStart + length - position;
        // Brought into the bar by whole bars: from below into [0, length), from above
        // into (0, length]. The remainder is exact, so far positions cost no more time
        // than near ones.
        if (distance < 0.0) {
            distance = std::fmod(distance, length);
            if (distance < 0.0)
                distance += length;
        } else if (distance > length) {
            distance = std::fmod(distance, length);
            if (distance == 0.0)
                distance = length;
        }
    }
    return toFrames(distance, tempo, sampleRate);
}

int32_t samplesToNextBeat(double tempo, double position, double barStart, double numerator,
                          double denominator, double sampleRate)
{
    const double length = barLength(numerator, denominator);
    const double target = std::fmin(std::ceil(position), barStart + length);
    return toFrames(target - position, tempo, sampleRate);
}

}  // namespace korvex
