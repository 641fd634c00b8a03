#include "engine/graph/StereoFileOutputModule.h"

#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/DSPInfo.h"
#include "engine/media/AudioFileException.h"
#include "engine/media/StreamedAudioFileWrite.h"
#include "engine/media/Streamer.h"
#include "runtime/LogLine.h"
#include "runtime/Memory.h"
#include "runtime/MessageBoxes.h"
#include "runtime/TextConversion.h"

namespace korvex {

namespace {

constexpr int kChannels = 2;

// Full scale at most; a sample that is not a number becomes silence.
inline float clampSample(float value)
{
    value = value == value ? value : 0.0f;
    return value > 1.0f ? 1.0f : (value < -1.0f ? -1.0f : value);
}

// out (16-byte aligned) receives left and right frame by frame, each sample clamped.
void clampInterleave(const float* left, const float* right, float* out, uint32_t frames)
{
    uint32_t i = 0;
#if defined(__SSE2__)
    const __m128 low = _mm_set1_ps(-1.0f);
    const __m128 high = _mm_set1_ps(1.0f);
    for (; i + 4 <= frames; i += 4) {
        __m128 l = _mm_loadu_ps(left + i);
        __m128 r = _mm_loadu_ps(right + i);
        // Not-a-number lanes compare unordered with themselves and become 0.
        l = _mm_and_ps(l, _mm_cmpord_ps(l, l));
        r = _mm_and_ps(r, _mm_cmpord_ps(r, r));
        l = _mm_min_ps(_mm_max_ps(l, low), high);
        r = _mm_min_ps(_mm_max_ps(r, low), high);
        _mm_store_ps(out + 2 * i, _mm_unpacklo_ps(l, r));
        _mm_store_ps(out + 2 * i + 4, _mm_unpackhi_ps(l, r));
    }
#endif
    for (; i < frames; ++i) {
        out[2 * i] = clampSample(left[i]);
        out[2 * i + 1] = clampSample(right[i]);
    }
}

}  // namespace

StereoFileOutputModule::StereoFileOutputModule()
    : _buffer(nullptr),
      _bufferFrames(0),
      _file(nullptr),
      _recording(false),
      _recordedFrames(0),
      _cachedSeconds(0),
      _cachedKilobytes(0),
      _inBlock(false),
      _endedByFailure(false),
      _direct(false)
{
    _numInputs = kChannels;
}

StereoFileOutputModule::~StereoFileOutputModule()
{
    if (_file != nullptr) {
        _recording.store(false, std::memory_order_seq_cst);
        waitForBlock();
        StreamedAudioFileWrite* file = _file;
        _file = nullptr;
        if (Streamer* streamer = Streamer::getInstance())
            streamer->closeFile(file, true);
    }
    alignedFree(_buffer);
}

void StereoFileOutputModule::allocateBuffer()
{
    alignedFree(_buffer);
    _bufferFrames = _dspInfo->bufferSize;
    _buffer = static_cast<float*>(alignedMalloc(sizeof(float) * kChannels * _bufferFrames));
    if (_buffer == nullptr)
        _bufferFrames = 0;
}

void StereoFileOutputModule::onInitialize()
{
    allocateBuffer();
}

void StereoFileOutputModule::setDSPInfo(DSPInfo* dspInfo)
{
    Module::setDSPInfo(dspInfo);
    if (_buffer != nullptr)
        allocateBuffer();
    endFileOfAnotherRate();
}

void StereoFileOutputModule::endFileOfAnotherRate()
{
    reapFailedRecording();
    if (_file == nullptr || _dspInfo == nullptr || _file->getSampleRate() == _dspInfo->sampleRateInt)
        return;
    // The header gives the rate the file was made with: samples of another rate would play
    // at the wrong speed. What was recorded so far stays a complete file.
    KX_LOG_W << "StereoFileOutputModule: the sample rate changed from " << _file->getSampleRate()
             << " to " << _dspInfo->sampleRateInt << " Hz, recording to " << _file->getPath()
             << " ended";
    _recording.store(false, std::memory_order_seq_cst);
    waitForBlock();
    closeFile();
}

void StereoFileOutputModule::process(float** inputs, float**, uint32_t frames, bool)
{
    // Either the application thread sees this block inside, or the block sees the
    // state the application thread has just set.
    _inBlock.store(true, std::memory_order_seq_cst);
    if (_recording.load(std::memory_order_seq_cst))
        record(inputs, frames);
    _inBlock.store(false, std::memory_order_release);
}

void StereoFileOutputModule::record(float** inputs, uint32_t frames)
{
    StreamedAudioFileWrite* file = _file;
    if (file->hasEnded()) {
        endByFailure();
        return;
    }
    if (frames > _bufferFrames)
        frames = _bufferFrames;
    if (frames == 0)
        return;
    _recordedFrames.store(_recordedFrames.load(std::memory_order_relaxed) + frames,
                          std::memory_order_relaxed);

    clampInterleave(inputs[0], inputs[1], _buffer, frames);

    if (_direct && !_dspInfo->offline.load(std::memory_order_relaxed))
        _direct = false;
    file->write(_buffer, static_cast<uint64_t>(frames) * kChannels, _direct);
    if (file->hasEnded())
        endByFailure();
}

void StereoFileOutputModule::endByFailure()
{
    _recording.store(false, std::memory_order_seq_cst);
    _endedByFailure.store(true, std::memory_order_release);
}

void StereoFileOutputModule::waitForBlock()
{
    while (_inBlock.load(std::memory_order_seq_cst))
        std::this_thread::yield();
}

void StereoFileOutputModule::closeFile()
{
    StreamedAudioFileWrite* file = _file;
    _file = nullptr;
    _endedByFailure.store(false, std::memory_order_relaxed);
    if (file != nullptr)
        Streamer::getInstance()->closeFile(file, _dspInfo->offline.load());
}

void StereoFileOutputModule::reapFailedRecording()
{
    if (_endedByFailure.load(std::memory_order_acquire)) {
        waitForBlock();
        closeFile();
    }
}

bool StereoFileOutputModule::openFile(const std::string& path, int container, int extensible,
                                      int bits)
{
    reapFailedRecording();
    if (_recording.load() || _file != nullptr)
        return false;
    try {
        _file = StreamedAudioFileWrite::create(path, container, extensible, _dspInfo->sampleRateInt,
                                               bits, kChannels, false);
    } catch (const AudioFileException& failure) {
        _file = nullptr;
        messageBox(nullptr, L"File Recording", toWide(failure.what()));
        return false;
    }
    return true;
}

bool StereoFileOutputModule::startRecording()
{
    reapFailedRecording();
    if (_recording.load() || _file == nullptr)
        return false;
    _recordedFrames.store(0, std::memory_order_relaxed);
    _cachedSeconds = 0;
    _cachedKilobytes = 0;
    _direct = _dspInfo->offline.load();
    _recording.store(true, std::memory_order_seq_cst);
    return true;
}

bool StereoFileOutputModule::stopRecording()
{
    reapFailedRecording();
    if (!_recording.load() || _file == nullptr)
        return false;
    _recording.store(false, std::memory_order_seq_cst);
    waitForBlock();
    closeFile();
    return true;
}

bool StereoFileOutputModule::isRecording()
{
    reapFailedRecording();
    return _recording.load();
}

void StereoFileOutputModule::getPosition(uint32_t& kilobytes, uint32_t& seconds)
{
    seconds = static_cast<uint32_t>(static_cast<double>(_recordedFrames.load(std::memory_order_relaxed)) *
                                    _dspInfo->samplePeriod);
    if (seconds == _cachedSeconds) {
        kilobytes = _cachedKilobytes;
        return;
    }
    _cachedSeconds = seconds;
    kilobytes = _file != nullptr ? static_cast<uint32_t>(_file->getLength() / 1024) : 0;
    _cachedKilobytes = kilobytes;
}

}  // namespace korvex
