#include "engine/devices/OfflineThread.h"

#include <algorithm>
#include <exception>
#include <thread>

#include <windows.h>

#include "engine/DSPInfo.h"
#include "engine/Instance.h"
#include "engine/devices/DeviceManager.h"
#include "engine/graph/GraphManager.h"
#include "runtime/Condition.h"
#include "runtime/LogLine.h"
#include "runtime/Memory.h"

namespace korvex {

namespace {

// Normal thread priority.
constexpr uint32_t kOfflinePriority = 60;
// How long stop waits at a time for the thread's word that it has left its passes; the
// word normally comes first.
constexpr uint32_t kStopWaitMs = 5;
// The longest single wait of the pacing, so that a stop is seen soon.
constexpr std::chrono::milliseconds kPaceSliceMs(5);

}  // namespace

OfflineThread::OfflineThread()
    : _running(false), _exitRequested(false), _rendering(false), _wakeUp(new Condition("Offline")),
      _idle(new Condition("OfflineIdle")), _buffers(nullptr), _bufferFrames(0),
      _devices(nullptr), _graph(nullptr), _pacing(false), _pacedFrames(0)
{
    setPriority(kOfflinePriority);
    ThreadDetached::start();
}

OfflineThread::~OfflineThread()
{
    delete _wakeUp;
    delete _idle;
}

void OfflineThread::freeBuffers()
{
    if (_buffers != nullptr) {
        alignedFree(_buffers[0]);
        alignedFree(_buffers);
        _buffers = nullptr;
    }
    _bufferFrames = 0;
}

bool OfflineThread::start(Context* context)
{
    if (_running)
        stop();
    setContext(context);
    Instance* instance = dynamic_cast<Instance*>(context);
    if (instance == nullptr || instance->getDSPInfo() == nullptr)
        return false;
    const uint32_t frames = instance->getDSPInfo()->bufferSize;

    freeBuffers();
    float** pair = static_cast<float**>(alignedMalloc(2 * sizeof(float*)));
    float* block = pair != nullptr
                       ? static_cast<float*>(alignedMalloc(2 * sizeof(float) * static_cast<size_t>(frames)))
                       : nullptr;
    if (block == nullptr) {
        alignedFree(pair);
        // The graph needs two channels of the buffer size to render into.
        KX_LOG_E << "OfflineThread::start, no render buffers of " << frames << " frames";
        return false;
    }
    pair[0] = block;
    pair[1] = block + frames;
    _buffers = pair;
    _bufferFrames = frames;
    // The thread reaches the managers through these, never through a getter that could
    // make one while it renders.
    _devices = DeviceManager::getInstance();
    _graph = GraphManager::getInstance();

    _running = true;
    _wakeUp->signal();
    Sleep(250);
    return true;
}

bool OfflineThread::stop()
{
    _running = false;
    // The thread raises _rendering before it looks at _running for a pass and lowers it
    // after its last pass, so once it reads false here no pass can still be running or
    // begin.
    while (_rendering)
        _idle->waitFor(kStopWaitMs);
    return true;
}

bool OfflineThread::isRunning() const { return _running; }

void OfflineThread::requestExit()
{
    _running = false;
    // The last touch of the object from outside: the thread may delete it right after.
    _exitRequested = true;
}

void OfflineThread::onExit() { freeBuffers(); }

uint32_t OfflineThread::renderBlock(double& sampleRate)
{
    Context* context = getContext();
    Instance* instance = dynamic_cast<Instance*>(context);
    if (instance == nullptr)
        return 0;
    _devices->preProcess(context);
    uint32_t frames = instance->getDSPInfo()->bufferSize;
    sampleRate = instance->getDSPInfo()->sampleRate;
    if (frames > _bufferFrames)
        frames = _bufferFrames;
    _graph->process(_buffers, frames);
    _devices->postProcess(context);
    return frames;
}

void OfflineThread::paceAtFileEnd(uint32_t frames, double sampleRate)
{
    using Clock = std::chrono::steady_clock;
    if (!_graph->isMIDIFileParked() || sampleRate <= 0.0) {
        _pacing = false;
        return;
    }
    if (!_pacing) {
        _pacing = true;
        _pacedSince = Clock::now();
        _pacedFrames = 0;
    }
    _pacedFrames += frames;
    const Clock::time_point due =
        _pacedSince + std::chrono::duration_cast<Clock::duration>(
                          std::chrono::duration<double>(static_cast<double>(_pacedFrames) / sampleRate));
    for (Clock::time_point now = Clock::now(); now < due && _running && !_exitRequested; now = Clock::now())
        std::this_thread::sleep_until(std::min(due, now + kPaceSliceMs));
}

uint32_t OfflineThread::Entry()
{
    while (!_exitRequested) {
        _rendering = true;
        while (_running && !_exitRequested) {
            uint32_t frames = 0;
            double sampleRate = 0.0;
            try {
                frames = renderBlock(sampleRate);
            } catch (const std::exception& error) {
                KX_LOG_E << error.what();
            }
            paceAtFileEnd(frames, sampleRate);
            Sleep(0);
        }
        _pacing = false;
        _rendering = false;
        _idle->signal();
        if (_exitRequested)
            break;
        _wakeUp->waitFor(1);
    }
    return 0;
}

}  // namespace korvex
