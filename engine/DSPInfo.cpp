#include "engine/DSPInfo.h"

#include <cmath>
#include <numbers>

#include "runtime/LogLine.h"
#include "runtime/Memory.h"

namespace korvex {

namespace {

constexpr int32_t kAcceptedRates[] = {22050, 44100, 48000, 64000, 88200, 96000, 192000};

// The single-precision value of 0.006 s, as the fade length has always been computed.
constexpr double kFadeSeconds = 0.006000000052154064;

bool isAcceptedRate(int32_t rate)
{
    for (int32_t accepted : kAcceptedRates)
        if (accepted == rate)
            return true;
    return false;
}

}  // namespace

DSPInfo::DSPInfo(int32_t rate, uint32_t frames) : fadeTable(nullptr), offline(false)
{
    KX_LOG_I << "DSPInfo ctor";
    if (!isAcceptedRate(rate))
        rate = 44100;
    sampleRate = rate;
    sampleRateInt = rate;
    samplePeriod = 1.0 / sampleRate;
    bufferSize = frames;
    bufferDuration = static_cast<double>(bufferSize) * samplePeriod;
    inverseBufferSize = 1.0 / static_cast<double>(bufferSize);
    nyquist = sampleRate * 0.5;
    ppqEpsilon = 16.666666666666668 * samplePeriod;
    KX_LOG_I << "PpqEpsilon:" << ppqEpsilon;
    fadeLength = static_cast<uint32_t>(sampleRate * kFadeSeconds);
    KX_LOG_I << "Using SampleRate:" << sampleRate;
    KX_LOG_I << "Using BufferSize:" << bufferSize;
    fadeTable = static_cast<double*>(alignedMalloc(sizeof(double) * fadeLength));
    if (fadeTable != nullptr) {
        const double step = 1.0 / fadeLength;
        for (uint32_t i = 0; i < fadeLength; ++i)
            fadeTable[i] = std::sin(i * step * std::numbers::pi / 2.0);
    }
}

DSPInfo::~DSPInfo()
{
    alignedFree(fadeTable);
    fadeTable = nullptr;
}

void DSPInfo::listSampleRates(std::vector<int32_t>& rates)
{
    rates.insert(rates.end(), std::begin(kAcceptedRates), std::end(kAcceptedRates));
}

bool DSPInfo::acceptsBufferSize(int64_t frames)
{
    return frames >= 1 && frames <= static_cast<int64_t>(UINT32_MAX);
}

}  // namespace korvex
