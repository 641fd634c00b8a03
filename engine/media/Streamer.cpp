#include "engine/media/Streamer.h"

#include <windows.h>

#include "engine/HiResTime.h"
#include "engine/media/AudioFile.h"
#include "engine/media/IORequest.h"
#include "runtime/KxMutexLocker.h"
#include "runtime/LogLine.h"

namespace korvex {

namespace {

constexpr uint32_t kWaitMs = 2000;
constexpr double kWindowMs = 2000.0;
constexpr uint32_t kStreamerPriority = 80;

}  // namespace

Streamer::Streamer()
    : _requestMutex("StreamerReqs"),
      _requestsToAddMutex("StreamerReqsA"),
      _wake("StreamerWake"),
      _die(false),
      _done(nullptr),
      _loadIndex(0)
{
    for (auto& load : _load)
        load.store(0.0f, std::memory_order_relaxed);
    KX_LOG_I << "Streamer::Streamer()";
    setPriority(kStreamerPriority);
    start();
}

Streamer::~Streamer()
{
    KX_LOG_I << "Streamer::~Streamer()";
    // Nothing of this thread writes after this point, so die() may return and the
    // engine may close the log.
    if (int* done = _done.load(std::memory_order_acquire))
        std::atomic_ref<int>(*done).store(1, std::memory_order_release);
}

void Streamer::addToRequestQueue(IORequest* request)
{
    const bool locked = _requestsToAddMutex.lock();
    if (!locked)
        KX_LOG_E << "Streamer::addToRequestQueue _requestsToAddMutex.Lock FAILED!";
    _requestsToAdd.push(request);
    _wake.signal();
    if (locked)
        _requestsToAddMutex.unlock();
}

void Streamer::takeIncoming()
{
    KxMutexLocker lock(_requestsToAddMutex);
    _requests.append(_requestsToAdd);
}

void Streamer::recycle(IORequest* request)
{
    if (!IORequest::release(request))
        delete request;
}

void Streamer::carryOut(IORequest* request)
{
    if (request->getType() == IORequest::Close)
        doCloseFile(request->getFile());
    else if (request->getType() == IORequest::Write)
        request->getFile()->writeRequest(request);
    recycle(request);
}

void Streamer::work()
{
    takeIncoming();
    while (IORequest* request = _requests.pop()) {
        carryOut(request);
        takeIncoming();
    }
}

uint32_t Streamer::Entry()
{
    KX_LOG_I << "Streamer::entry() in";
    double windowStart = getHiResTimeMs();
    double waited = 0.0;

    while (!_die.load(std::memory_order_acquire)) {
        // Each round below empties the working queue, so the thread always waits here.
        const double t0 = getHiResTimeMs();
        _wake.waitFor(kWaitMs);
        if (_die.load(std::memory_order_acquire)) {
            KX_LOG_I << "Streamer::Entry() intercepted die signal";
            break;
        }
        const double t1 = getHiResTimeMs();
        waited += t1 - t0;
        if (t1 - windowStart >= kWindowMs) {
            _load[_loadIndex].store(static_cast<float>(1.0 - waited / (t1 - windowStart)),
                                    std::memory_order_relaxed);
            windowStart = t1;
            waited = 0.0;
            _loadIndex = (_loadIndex + 1) % 4;
        }
        // A timed-out wait looks at the incoming queue too: a signal that came just as
        // the wait ended is cleared with it, and its request must not sit there until
        // the next one arrives.
        const bool locked = _requestMutex.lock();
        if (!locked)
            KX_LOG_E << "Streamer::Entry _requestMutex.Lock FAILED!";
        work();
        if (locked)
            _requestMutex.unlock();
    }

    KX_LOG_I << "Streamer::Entry die set, finishing all requests NOW";
    {
        // Everything queued before die() is carried out, the incoming queue included,
        // so a recording closed just before shutdown keeps its last blocks and its header.
        KxMutexLocker lock(_requestMutex);
        work();
    }
    IORequest::clearPools();
    for (auto& load : _load)
        load.store(0.0f, std::memory_order_relaxed);
    KX_LOG_I << "Streamer::Entry() out";
    return 0;
}

void Streamer::onExit()
{
    KX_LOG_I << "Streamer::onExit() in";
    KX_LOG_I << "Streamer::onExit() out";
}

void Streamer::closeFile(AudioFile* file, bool synchronous)
{
    file->flush();
    if (synchronous) {
        doCloseFile(file);
        return;
    }
    if (IORequest* request = IORequest::createCloseRequest(file))
        addToRequestQueue(request);
}

void Streamer::doCloseFile(AudioFile* file)
{
    KX_LOG_I << "Streamer::doCloseFile:" << file->getPath();
    KxMutexLocker lock(_requestMutex);

    RequestQueue dropped;
    _requests.extract(file, dropped);
    while (IORequest* request = dropped.pop())
        recycle(request);

    // The last blocks of a recording closed on this thread may still wait in the
    // incoming queue: they are written before the file goes, and nothing of the file
    // is left to reach it afterwards.
    RequestQueue pending;
    {
        KxMutexLocker incomingLock(_requestsToAddMutex);
        _requestsToAdd.extract(file, pending);
    }
    while (IORequest* request = pending.pop()) {
        if (request->getType() == IORequest::Write)
            file->writeRequest(request);
        recycle(request);
    }

    Mutex& fileMutex = file->getMutex();
    const bool fileLocked = fileMutex.lock();
    if (!fileLocked)
        KX_LOG_E << "Streamer::doCloseFile af->getMutex().lock() FAILED!";
    file->finish();
    if (fileLocked)
        fileMutex.unlock();
    delete file;
}

double Streamer::getLoad() const
{
    double sum = 0.0;
    for (const auto& load : _load)
        sum += load.load(std::memory_order_relaxed);
    return sum / 4.0;
}

void Streamer::die(int* done)
{
    KX_LOG_I << "Streamer::die() in";
    std::atomic_ref<int> doneFlag(*done);
    doneFlag.store(0, std::memory_order_relaxed);
    _done.store(done, std::memory_order_release);
    _die.store(true, std::memory_order_release);
    _wake.signal();
    // From here on the object belongs to its ending thread: no member is touched again.
    while (doneFlag.load(std::memory_order_acquire) == 0)
        Sleep(10);
    KX_LOG_I << "Streamer::die() out";
}

}  // namespace korvex
