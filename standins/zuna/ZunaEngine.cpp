#include "ZunaEngine.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace korvex {
namespace Zuna {

namespace {

constexpr int32_t kDefaultSampleRate = 48000;
constexpr intptr_t kLowestSampleRate = 1000;
constexpr intptr_t kHighestSampleRate = 1000000;
// The shown output peak falls by 1/e in this time once the sound is quieter.
constexpr float kPeakFallSeconds = 0.3f;

// Denormal numbers in the decaying filters would cost far more than the sound is
// worth; flush them to zero for the duration of a block, then restore the caller's mode.
class DenormalGuard {
public:
#if defined(__SSE__)
    DenormalGuard() : _saved(_mm_getcsr()) { _mm_setcsr(_saved | 0x8040); }
    ~DenormalGuard() { _mm_setcsr(_saved); }

private:
    unsigned int _saved;
#endif
};

}  // namespace

ZunaEngine::ZunaEngine(const KSE_CREATE_RECORD& record)
    : _control{ParameterSet::initial(), kDefaultSampleRate, 0, false},
      _savedChunk{},
      _dataPath(record.dataPath != nullptr ? record.dataPath : ""),
      _compatibility(record.compatibility != 0),
      _mailbox(_control),
      _appliedResetSerial(0),
      _appliedSampleRate(kDefaultSampleRate)
{
    _synth.configure(_control.params, static_cast<float>(kDefaultSampleRate));
}

void ZunaEngine::publishLocked()
{
    _mailbox.writeSlot() = _control;
    _mailbox.publish();
}

int32_t ZunaEngine::setFormat(intptr_t sampleRate, intptr_t blockSize)
{
    // Blocks of any length render; the block size needs no storage of its own.
    (void)blockSize;
    if (sampleRate < kLowestSampleRate || sampleRate > kHighestSampleRate) {
        return KSE_RESULT_FAILED;
    }
    std::lock_guard<std::mutex> lock(_writerLock);
    _control.sampleRate = static_cast<int32_t>(sampleRate);
    publishLocked();
    return KSE_RESULT_OK;
}

int32_t ZunaEngine::start(bool offline)
{
    std::lock_guard<std::mutex> lock(_writerLock);
    _control.offline = offline;
    ++_control.resetSerial;
    _askedResetSerial.store(_control.resetSerial, std::memory_order_release);
    publishLocked();
    return KSE_RESULT_OK;
}

int32_t ZunaEngine::stop()
{
    std::lock_guard<std::mutex> lock(_writerLock);
    ++_control.resetSerial;
    _askedResetSerial.store(_control.resetSerial, std::memory_order_release);
    publishLocked();
    return KSE_RESULT_OK;
}

int32_t ZunaEngine::saveChunk(const void** data, uint32_t* size)
{
    if (data == nullptr || size == nullptr) {
        return KSE_RESULT_FAILED;
    }
    std::lock_guard<std::mutex> lock(_writerLock);
    ZunaChunk::write(_control.params, _savedChunk);
    *data = _savedChunk;
    *size = static_cast<uint32_t>(Preset::kChunkSize);
    return KSE_RESULT_OK;
}

int32_t ZunaEngine::loadChunk(const void* data, intptr_t size)
{
    ParameterSet loaded;
    if (size < 0 || !ZunaChunk::read(data, static_cast<size_t>(size), loaded)) {
        return KSE_RESULT_CHUNK_REFUSED;
    }
    std::lock_guard<std::mutex> lock(_writerLock);
    _control.params = loaded;
    publishLocked();
    return KSE_RESULT_OK;
}

float ZunaEngine::setParameter(Preset::Param param, float value)
{
    const Preset::ParamInfo& info = Preset::kParams[param];
    if (!std::isfinite(value)) {
        value = info.initial;
    }
    value = std::clamp(value, info.minimum, info.maximum);
    if (info.whole) {
        value = std::round(value);
    }
    std::lock_guard<std::mutex> lock(_writerLock);
    if (_control.params.values[param] != value) {
        _control.params.values[param] = value;
        publishLocked();
    }
    return value;
}

ParameterSet ZunaEngine::parameters()
{
    std::lock_guard<std::mutex> lock(_writerLock);
    return _control.params;
}

EngineActivity ZunaEngine::activity() const
{
    // Stopped (or started, before the first block): the last block's note and level
    // are no longer played; no block may come for a long time.
    if (_askedResetSerial.load(std::memory_order_acquire) != _shownResetSerial.load(std::memory_order_acquire)) {
        return EngineActivity{0, -1, 0.0f};
    }
    return EngineActivity{_breath.load(std::memory_order_relaxed), _note.load(std::memory_order_relaxed),
                          _peak.load(std::memory_order_relaxed)};
}

void ZunaEngine::publishActivity(const float* left, const float* right, uint32_t frames)
{
    float blockPeak = 0.0f;
    for (uint32_t i = 0; i < frames; ++i) {
        blockPeak = std::max(blockPeak, std::max(std::fabs(left[i]), std::fabs(right[i])));
    }
    const float fall = std::exp(-static_cast<float>(frames) / (kPeakFallSeconds * _appliedSampleRate));
    const float held = _peak.load(std::memory_order_relaxed) * fall;
    _peak.store(std::max(blockPeak, held), std::memory_order_relaxed);
    _breath.store(_synth.breath(), std::memory_order_relaxed);
    _note.store(_synth.playingNote(), std::memory_order_relaxed);
    _shownResetSerial.store(_appliedResetSerial, std::memory_order_release);
}

int32_t ZunaEngine::process(const KSE_EVENT_BLOCK* events, float* const* outputs, intptr_t frames)
{
    if (outputs == nullptr || outputs[0] == nullptr || outputs[1] == nullptr || frames < 0 ||
        frames > UINT32_MAX) {
        return KSE_RESULT_FAILED;
    }
    DenormalGuard guard;
    if (_mailbox.take()) {
        const Control& control = _mailbox.current();
        if (control.resetSerial != _appliedResetSerial || control.sampleRate != _appliedSampleRate) {
            _synth.reset();
            // The level held from before the reset is not this sound's.
            _peak.store(0.0f, std::memory_order_relaxed);
            _appliedResetSerial = control.resetSerial;
            _appliedSampleRate = control.sampleRate;
        }
        _synth.configure(control.params, static_cast<float>(control.sampleRate));
    }
    _synth.render(events, outputs[0], outputs[1], static_cast<uint32_t>(frames));
    publishActivity(outputs[0], outputs[1], static_cast<uint32_t>(frames));
    return KSE_RESULT_OK;
}

}  // namespace Zuna
}  // namespace korvex
