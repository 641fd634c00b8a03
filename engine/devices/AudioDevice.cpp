#include "engine/devices/AudioDevice.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "engine/DSPInfo.h"
#include "engine/Instance.h"
#include "engine/devices/DeviceManager.h"
#include "engine/devices/StreamLink.h"
#include "engine/graph/GraphManager.h"
#include "runtime/LogLine.h"
#include "runtime/Memory.h"
#include "runtime/Semaphore.h"

namespace korvex {

namespace {

constexpr PaSampleFormat kSampleFormat = paFloat32 | paNonInterleaved;
// The time the first callback of a started stream may take.
constexpr uint32_t kFirstCallbackTimeoutMs = 5000;
// Inputs a duplex stream opens. The graph does not process input, so more would only
// cost the host's work; and ALSA's plugin devices list up to 128 channels, which a
// stream can't always open or capture in time.
constexpr uint32_t kMaxStreamInputs = 2;
// Buffer sizes tried on the Linux host APIs, each a power of two.
constexpr int32_t kSmallestTestedBufferSize = 32;
constexpr int32_t kLargestTestedBufferSize = 4096;

// Callbacks that stop coming for this long (or four buffers, when that is longer) mean
// that the stream died without a word.
constexpr int64_t kCallbackSilenceMs = 1000;
// Streams of lost devices that are left open: their links stay for the process's life.
std::vector<StreamLink*>& abandonedLinks()
{
    static std::vector<StreamLink*>* links = new std::vector<StreamLink*>();
    return *links;
}

// Host kinds (the device manager's numbering).
constexpr int32_t kHostWasapi = 4;
constexpr int32_t kHostAlsa = 5;
constexpr int32_t kHostJack = 6;
constexpr int32_t kHostOss = 7;

const std::string kDashes(79, '-');

// The callback of the streams that are opened only to see whether a buffer size is
// accepted; they are closed without being started.
int unusedStreamCallback(const void*, void*, unsigned long, const PaStreamCallbackTimeInfo*,
                         PaStreamCallbackFlags, void*)
{
    return paComplete;
}

float** makeChannels(uint32_t channels, uint32_t frames)
{
    float** pointers = static_cast<float**>(alignedMalloc(sizeof(float*) * channels));
    if (pointers == nullptr)
        return nullptr;
    const size_t samples = static_cast<size_t>(channels) * frames;
    float* block = static_cast<float*>(alignedMalloc(sizeof(float) * std::max<size_t>(samples, 1)));
    if (block == nullptr) {
        alignedFree(pointers);
        return nullptr;
    }
    std::memset(block, 0, sizeof(float) * samples);
    for (uint32_t c = 0; c < channels; ++c)
        pointers[c] = block + static_cast<size_t>(c) * frames;
    return pointers;
}

void freeChannels(float**& pointers)
{
    if (pointers != nullptr) {
        alignedFree(pointers[0]);
        alignedFree(pointers);
        pointers = nullptr;
    }
}

}  // namespace

AudioDevice::AudioDevice(const std::string&, int32_t id, uint32_t inputChannels,
                         uint32_t outputChannels, int32_t direction)
    : _instance(nullptr), _playing(false), _id(id), _direction(direction), _stream(nullptr),
      _inputParameters{}, _outputParameters{}, _hostKind(-1), _inputDevice(paNoDevice),
      _outputDevice(paNoDevice), _outputStereoPair(0), _inputChannels(inputChannels),
      _outputChannels(outputChannels), _numStreamInputs(std::min(inputChannels, kMaxStreamInputs)),
      _numStreamOutputs(0), _outputBuffers(nullptr), _inputBuffers(nullptr), _bufferFrames(0),
      _firstCallback(false), _semaphore(nullptr), _devices(nullptr), _graph(nullptr), _link(nullptr),
      _lost(false)
{
    _numInputs = outputChannels;
    _numOutputs = inputChannels;
    AudioDeviceInfo* info = DeviceManager::getInstance()->getDeviceInfo(id);
    if (info != nullptr) {
        _name = info->displayName;
        _hostKind = info->hostKind;
        _inputDevice = info->inputDeviceIndex;
        _outputDevice = info->outputDeviceIndex;
    }
    KX_LOG_I << _name << " id:" << id << " ins:" << inputChannels << " outs:" << outputChannels
             << " allocated!";
    KX_LOG_I << _name << " ctor out";
}

AudioDevice::~AudioDevice()
{
    if (_playing)
        onStop();
    else if (_stream != nullptr)
        closeFailedStream();
    freeBuffers();
    if (DeviceManager* devices = DeviceManager::getExisting()) {
        devices->releaseAudioDevice(getContext(), _id);
        AudioDeviceInfo* info = devices->getDeviceInfo(_id);
        if (info != nullptr && info->device == this)
            info->device = nullptr;
    }
    delete _semaphore;
}

bool AudioDevice::makeBuffers()
{
    freeBuffers();
    if (_dspInfo == nullptr)
        return false;
    const uint32_t frames = _dspInfo->bufferSize;
    // Two channels whatever the device has: the graph always writes a stereo pair.
    _outputBuffers = makeChannels(2, frames);
    if (_direction == 2 && _numStreamInputs > 0)
        _inputBuffers = makeChannels(_numStreamInputs, frames);
    _bufferFrames = frames;
    return hasBuffers();
}

void AudioDevice::freeBuffers()
{
    freeChannels(_outputBuffers);
    freeChannels(_inputBuffers);
    _bufferFrames = 0;
}

bool AudioDevice::hasBuffers() const
{
    if (_outputBuffers == nullptr)
        return false;
    return !(_direction == 2 && _numStreamInputs > 0 && _inputBuffers == nullptr);
}

void AudioDevice::onInitialize()
{
    _instance = dynamic_cast<Instance*>(getContext());
    KX_LOG_I << _name << "::initialize in";
    makeBuffers();
    delete _semaphore;
    _semaphore = new Semaphore("AudioDevice", 0, 1);
    KX_LOG_I << _name << "::initialize out";
}

void AudioDevice::setDSPInfo(DSPInfo* dspInfo)
{
    Module::setDSPInfo(dspInfo);
    if (_semaphore != nullptr)  // initialised: its buffers follow the buffer size
        makeBuffers();
    buildStreamParameters();
}

void AudioDevice::buildStreamParameters()
{
    const double latency = _dspInfo != nullptr ? _dspInfo->bufferDuration : 0.0;
    if (_inputChannels > 0) {
        _inputParameters.device = _inputDevice;
        _inputParameters.channelCount = static_cast<int>(_numStreamInputs);
        _inputParameters.sampleFormat = kSampleFormat;
        _inputParameters.suggestedLatency = latency;
        _inputParameters.hostApiSpecificStreamInfo = nullptr;
    }
    if (_outputChannels == 0)
        return;
    // The pair's two outputs and those below it, never more than the device has.
    const uint32_t needed = std::max<uint32_t>(2, 2 * static_cast<uint32_t>(_outputStereoPair) + 2);
    _numStreamOutputs = std::min(_outputChannels, needed);
    _outputParameters.device = _outputDevice;
    _outputParameters.channelCount = static_cast<int>(_numStreamOutputs);
    _outputParameters.sampleFormat = kSampleFormat;
    _outputParameters.suggestedLatency = latency;
    _outputParameters.hostApiSpecificStreamInfo = nullptr;
}

void AudioDevice::reportPaError(const char* function, PaError error)
{
    KX_LOG_I << kDashes;
    KX_LOG_E << _name;
    KX_LOG_E << function << ": Error number: " << error << " message: " << Pa_GetErrorText(error);
    KX_LOG_I << kDashes;
}

void AudioDevice::closeFailedStream()
{
    closeStream();
}

void AudioDevice::closeStream()
{
    const PaError error = Pa_CloseStream(_stream);
    if (error != paNoError)
        reportPaError("Pa_CloseStream", error);
    _stream = nullptr;
    // Closed: no callback of the stream can come any more.
    delete _link;
    _link = nullptr;
}

bool AudioDevice::checkStream()
{
    if (!_playing || _stream == nullptr || _link == nullptr)
        return true;
    if (_lost)
        return false;
    std::string reason;
    const int64_t silentMs = _link->sinceLastCallbackMs();
    const int64_t allowedMs = std::max<int64_t>(
        kCallbackSilenceMs, static_cast<int64_t>(4000.0 * (_dspInfo != nullptr ? _dspInfo->bufferDuration : 0.0)));
    if (_link->finished.load())
        reason = "PortAudio finished its stream";
    else if (Pa_IsStreamActive(_stream) != 1)
        reason = "its stream is no longer active";
    else if (silentMs > allowedMs)
        reason = "no callback for " + std::to_string(silentMs) + " ms";
    else
        return true;
    _lost = true;
    KX_LOG_E << _name << " was lost while playing: " << reason;
    return false;
}

bool AudioDevice::closingWaitsForServer() const
{
    // PortAudio's JACK host waits up to ten minutes, while closing, for a process cycle of
    // a server that is gone (its stream is then no longer active); every other host
    // closes a dead stream at once, and a JACK stream that is only slow closes in time.
    return _hostKind == kHostJack && Pa_IsStreamActive(_stream) != 1;
}

void AudioDevice::abandonStream()
{
    KX_LOG_E << _name << "::onStop() the stream of the lost device is left open: closing it would wait for "
             << "a server that is gone";
    _link->detach();
    abandonedLinks().push_back(_link);
    _link = nullptr;
    _stream = nullptr;
}

bool AudioDevice::onPlay()
{
    KX_LOG_I << _name << ", has received Play command...";
    if (_semaphore == nullptr || _dspInfo == nullptr || !hasBuffers()) {
        // Without its buffers the callback would have nothing to render into.
        KX_LOG_E << _name << "::onPlay() no buffers";
        KX_LOG_E << _name << ", has refused to start Playing";
        return false;
    }
    buildStreamParameters();
    const PaStreamParameters* input = _direction == 2 ? &_inputParameters : nullptr;
    PaError error = Pa_IsFormatSupported(input, &_outputParameters, _dspInfo->sampleRate);
    if (error != paFormatIsSupported) {
        reportPaError("Pa_IsFormatSupported", error);
        return false;
    }

    // The callback reaches the managers through these, so that a block never runs a
    // getter that could make a manager on the audio thread.
    _devices = DeviceManager::getInstance();
    _graph = GraphManager::getInstance();
    _firstCallback = true;
    _lost = false;
    _link = new StreamLink(this, _numStreamOutputs);
    error = Pa_OpenStream(&_stream, input, &_outputParameters, _dspInfo->sampleRate,
                          _dspInfo->bufferSize, paDitherOff, &AudioDevice::paCallback, _link);
    if (error != paNoError) {
        reportPaError("Pa_OpenStream", error);
        _stream = nullptr;
        delete _link;
        _link = nullptr;
        return false;
    }
    // A stream that ends by itself (its device failed) says so here.
    Pa_SetStreamFinishedCallback(_stream, &AudioDevice::paFinished);
    // A count left by an earlier start must not stand for this stream's first callback.
    while (_semaphore->tryAcquire()) {
    }
    error = Pa_StartStream(_stream);
    if (error != paNoError) {
        reportPaError("Pa_StartStream", error);
        closeFailedStream();
        return false;
    }
    KX_LOG_I << _name << "::onPlay() Pa_StartStream then waiting on stream start";
    if (_semaphore->acquireFor(kFirstCallbackTimeoutMs)) {
        KX_LOG_I << _name << "::onPlay() stream started!";
        _playing = true;
    } else {
        KX_LOG_E << "playReq TIMEOUT!!";
        closeFailedStream();
    }
    if (_playing)
        KX_LOG_I << _name << ", has started Playing";
    else
        KX_LOG_E << _name << ", has refused to start Playing";
    return _playing;
}

int AudioDevice::paCallback(const void* input, void* output, unsigned long frameCount,
                            const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void* userData)
{
    StreamLink* link = static_cast<StreamLink*>(userData);
    link->inCallback.store(true);
    link->stamp();
    AudioDevice* device = link->device.load();
    int result = paAbort;
    if (device != nullptr) {
        result = device->streamCallback(input, output, frameCount);
    } else {
        // The device has left this stream: silence until PortAudio ends it.
        float* const* outputs = static_cast<float* const*>(output);
        for (uint32_t c = 0; c < link->outputs; ++c)
            std::memset(outputs[c], 0, sizeof(float) * frameCount);
    }
    link->inCallback.store(false);
    return result;
}

void AudioDevice::paFinished(void* userData)
{
    static_cast<StreamLink*>(userData)->finished.store(true);
}

int AudioDevice::streamCallback(const void* input, void* output, unsigned long frameCount)
{
    if (_firstCallback.load(std::memory_order_acquire)) {
        KX_LOG_I << _name << " in its first callback";
        std::srand(static_cast<unsigned>(std::time(nullptr)));
        _firstCallback.store(false, std::memory_order_release);
        _semaphore->release();
    }
    float* const* streamOutputs = static_cast<float* const*>(output);
    const float* const* streamInputs = static_cast<const float* const*>(input);
    const size_t bytes = sizeof(float) * frameCount;
    if (frameCount > _bufferFrames) {
        // More frames than the buffers hold (the stream asked for the buffer size): silence.
        for (uint32_t c = 0; c < _numStreamOutputs; ++c)
            std::memset(streamOutputs[c], 0, bytes);
        return paContinue;
    }
    const uint32_t frames = static_cast<uint32_t>(frameCount);
    Context* context = getContext();
    DeviceManager* devices = _devices;

    devices->preProcess(context);
    if (streamInputs != nullptr && _inputBuffers != nullptr)
        for (uint32_t c = 0; c < _numStreamInputs; ++c)
            std::memcpy(_inputBuffers[c], streamInputs[c], bytes);
    std::memset(_outputBuffers[0], 0, bytes);
    std::memset(_outputBuffers[1], 0, bytes);
    _graph->process(_outputBuffers, frames);

    const uint32_t left = 2 * static_cast<uint32_t>(_outputStereoPair);
    for (uint32_t c = 0; c < _numStreamOutputs; ++c) {
        if (c == left)
            std::memcpy(streamOutputs[c], _outputBuffers[0], bytes);
        else if (c == left + 1)
            std::memcpy(streamOutputs[c], _outputBuffers[1], bytes);
        else
            std::memset(streamOutputs[c], 0, bytes);
    }
    devices->postProcess(context);
    devices->setCpuLoad(context, static_cast<float>(Pa_GetStreamCpuLoad(_stream)));
    return paContinue;
}

bool AudioDevice::onStop()
{
    if (!_playing) {
        KX_LOG_E << _name << "::onStop() Logic error";
        return false;
    }
    if (_stream == nullptr) {
        KX_LOG_E << _name << "::onStop() no _stream??";
        _playing = false;
        return true;
    }
    checkStream();
    if (closingWaitsForServer())
        abandonStream();
    else
        closeStream();
    KX_LOG_I << _name << " has Stopped!";
    _playing = false;
    return true;
}

void AudioDevice::acquire()
{
    DeviceManager* devices = DeviceManager::getInstance();
    devices->markAudioDeviceInUse(getContext(), _id);
    KX_LOG_I << _name << " is now acquired";
    if (devices->isPlaying(getContext(), false))
        onPlay();
    else
        _playing = false;
}

void AudioDevice::release()
{
    if (DeviceManager* devices = DeviceManager::getExisting())
        devices->releaseAudioDevice(getContext(), _id);
    KX_LOG_I << _name << " is now released";
    if (_playing)
        onStop();
}

bool AudioDevice::listAvailableSampleRates(std::vector<int32_t>& rates)
{
    KX_LOG_I << "listAvailableSampleRates() in";
    if (_dspInfo == nullptr || _outputChannels == 0) {
        KX_LOG_I << "listAvailableSampleRates() out";
        return false;
    }
    buildStreamParameters();
    PaStreamParameters input = _inputParameters;
    PaStreamParameters output = _outputParameters;
    std::vector<int32_t> candidates;
    DSPInfo::listSampleRates(candidates);
    for (int32_t rate : candidates) {
        PaError result;
        if (_direction == 2) {
            input.device = _inputDevice;
            input.suggestedLatency = _dspInfo->bufferDuration;
            output.device = _outputDevice;
            output.suggestedLatency = _dspInfo->bufferDuration;
            result = Pa_IsFormatSupported(&input, &output, rate);
        } else {
            result = Pa_IsFormatSupported(nullptr, &output, rate);
        }
        if (result == paFormatIsSupported)
            rates.push_back(rate);
    }
    KX_LOG_I << "listAvailableSampleRates() out";
    return true;
}

double AudioDevice::bufferSizeTestRate()
{
    const PaStreamParameters* input = _direction == 2 ? &_inputParameters : nullptr;
    if (Pa_IsFormatSupported(input, &_outputParameters, _dspInfo->sampleRate) == paFormatIsSupported)
        return _dspInfo->sampleRate;
    AudioDeviceInfo* info = DeviceManager::getInstance()->getDeviceInfo(_id);
    return info != nullptr ? info->defaultSampleRate : _dspInfo->sampleRate;
}

bool AudioDevice::listAvailableBufferSizes(std::vector<int32_t>& sizes)
{
    if (_hostKind == kHostWasapi) {
        for (int32_t size : {128, 256, 512, 1024})
            sizes.push_back(size);
        return true;
    }
    if (_hostKind != kHostAlsa && _hostKind != kHostJack && _hostKind != kHostOss) {
        for (int32_t size : {4096, 8192, 16384, 32768})
            sizes.push_back(size);
        return true;
    }
    if (_dspInfo == nullptr || _outputChannels == 0)
        return false;

    // The device's own stream holds it while it plays; a device that only one client may
    // open would refuse every try, so the last test's answer stands.
    if (_stream != nullptr && !_testedBufferSizes.empty()) {
        sizes.insert(sizes.end(), _testedBufferSizes.begin(), _testedBufferSizes.end());
        return true;
    }
    if (_stream != nullptr) {
        for (int32_t size = kSmallestTestedBufferSize; size <= kLargestTestedBufferSize; size *= 2)
            sizes.push_back(size);
        return true;
    }

    buildStreamParameters();
    const PaStreamParameters* input = _direction == 2 ? &_inputParameters : nullptr;
    const double rate = bufferSizeTestRate();
    std::vector<int32_t> accepted;
    PaError lastError = paNoError;
    for (int32_t size = kSmallestTestedBufferSize; size <= kLargestTestedBufferSize; size *= 2) {
        PaStream* stream = nullptr;
        const PaError error = Pa_OpenStream(&stream, input, &_outputParameters, rate,
                                            static_cast<unsigned long>(size), paDitherOff,
                                            &unusedStreamCallback, nullptr);
        if (error != paNoError) {
            lastError = error;
            continue;
        }
        Pa_CloseStream(stream);
        KX_LOG_I << "adding power of 2 : " << size;
        accepted.push_back(size);
    }
    if (accepted.empty()) {
        reportPaError("Pa_OpenStream", lastError);
        return false;
    }
    _testedBufferSizes = accepted;
    sizes.insert(sizes.end(), accepted.begin(), accepted.end());
    return true;
}

bool AudioDevice::setOutputStereoPair(int32_t pair)
{
    if (_playing)
        return false;
    if (pair < 0 || 2 * static_cast<int64_t>(pair) + 2 > static_cast<int64_t>(_outputChannels))
        return false;
    _outputStereoPair = pair;
    return true;
}

int32_t AudioDevice::getOutputStereoPair() const { return _outputStereoPair; }

bool AudioDevice::getLatencyMs(double& milliseconds)
{
    if (_stream == nullptr)
        return false;
    const PaStreamInfo* info = Pa_GetStreamInfo(_stream);
    if (info == nullptr)
        return false;
    milliseconds = info->outputLatency * 1000.0;
    return true;
}

bool AudioDevice::showAsioPanel(HWND) { return false; }

int32_t AudioDevice::getId() const { return _id; }

Instance* AudioDevice::getInstance() const { return _instance; }

bool AudioDevice::isPlaying() const { return _playing; }

void AudioDevice::updateCpuLoad()
{
    if (_stream != nullptr)
        DeviceManager::getInstance()->setCpuLoad(getContext(),
                                                 static_cast<float>(Pa_GetStreamCpuLoad(_stream)));
}

}  // namespace korvex
