#include "engine/media/IORequest.h"

#include <cstring>
#include <vector>

#include "engine/media/AudioFile.h"
#include "runtime/KxMutexLocker.h"
#include "runtime/LogLine.h"
#include "runtime/Memory.h"
#include "runtime/Mutex.h"

namespace korvex {

namespace {

constexpr size_t kMaxSpares = 21;
constexpr int64_t kSampleBytes = 4;

// The spares of one request type. Taking and giving back move one pointer; the vector's
// room is reserved once, so neither allocates.
struct RequestPool {
    explicit RequestPool(const char* name) : mutex(name) { spares.reserve(kMaxSpares + 1); }
    ~RequestPool()
    {
        for (IORequest* request : spares)
            delete request;
    }

    Mutex mutex;
    std::vector<IORequest*> spares;
};

// Built before the program's entry, destroyed at its exit.
RequestPool gWritePool("IOReq.write");
RequestPool gClosePool("IOReq.close");

// The first spare of the pool, or null. The caller holds the pool's lock (or logged why not).
IORequest* takeSpare(RequestPool& pool)
{
    if (pool.spares.empty())
        return nullptr;
    IORequest* request = pool.spares.front();
    pool.spares.erase(pool.spares.begin());
    return request;
}

bool giveBack(RequestPool& pool, IORequest* request, const char* failureLine)
{
    KxMutexLocker lock(pool.mutex);
    if (!lock.isLocked())
        KX_LOG_E << failureLine;
    if (pool.spares.size() > kMaxSpares - 1)
        return false;
    pool.spares.push_back(request);
    return true;
}

}  // namespace

IORequest::IORequest()
    : _count(0), _bufferBytes(0), _file(nullptr), _data(nullptr), _type(Write), _next(nullptr)
{
}

IORequest::~IORequest()
{
    alignedFree(_data);
}

bool IORequest::reserve(int64_t samples)
{
    const int64_t bytes = samples * kSampleBytes;
    if (_data != nullptr && _bufferBytes >= bytes)
        return true;
    float* grown = static_cast<float*>(_data == nullptr ? alignedMalloc(static_cast<size_t>(bytes))
                                                        : alignedRealloc(_data, static_cast<size_t>(bytes)));
    if (grown == nullptr)
        return false;
    _data = grown;
    _bufferBytes = bytes;
    return true;
}

IORequest* IORequest::getWriteRequest(AudioFile* file, int64_t capacity)
{
    if (file->isClosing())
        return nullptr;
    IORequest* request;
    {
        KxMutexLocker lock(gWritePool.mutex);
        if (!lock.isLocked())
            KX_LOG_E << "IORequest::getWriteRequest KxMutexLocker FAILED!";
        request = takeSpare(gWritePool);
    }
    if (request == nullptr)
        request = new IORequest();
    if (!request->reserve(capacity)) {
        if (!release(request))
            delete request;
        return nullptr;
    }
    request->_type = Write;
    request->_count = capacity;
    request->_file = file;
    request->_next = nullptr;
    return request;
}

IORequest* IORequest::createWriteRequest(AudioFile* file, const float* samples, int64_t count)
{
    if (file->isClosing())
        return nullptr;
    IORequest* request;
    {
        KxMutexLocker lock(gWritePool.mutex);
        if (!lock.isLocked())
            KX_LOG_E << "IORequest::createWriteRequest KxMutexLocker FAILED!";
        request = takeSpare(gWritePool);
    }
    if (request == nullptr)
        request = new IORequest();
    if (!request->reserve(count)) {
        if (!release(request))
            delete request;
        return nullptr;
    }
    request->_type = Write;
    request->_count = count;
    request->_file = file;
    request->_next = nullptr;
    if (count > 0)
        std::memcpy(request->_data, samples, static_cast<size_t>(count * kSampleBytes));
    return request;
}

IORequest* IORequest::createCloseRequest(AudioFile* file)
{
    file->setClosing();
    IORequest* request;
    {
        KxMutexLocker lock(gClosePool.mutex);
        if (!lock.isLocked())
            KX_LOG_E << "IORequest::createCloseRequest MutexLocker FAILED!";
        request = takeSpare(gClosePool);
    }
    if (request == nullptr)
        request = new IORequest();
    request->_type = Close;
    request->_count = 0;
    request->_file = file;
    request->_next = nullptr;
    return request;
}

bool IORequest::release(IORequest* request)
{
    request->_next = nullptr;
    request->_file = nullptr;
    switch (request->_type) {
    case Write:
        return giveBack(gWritePool, request, "IORequest::release _writeMutex.Lock FAILED!");
    case Close:
        return giveBack(gClosePool, request, "IORequest::release _closeMutex.Lock FAILED!");
    default:
        return true;
    }
}

void IORequest::clearPools()
{
    for (RequestPool* pool : {&gWritePool, &gClosePool}) {
        KxMutexLocker lock(pool->mutex);
        for (IORequest* request : pool->spares)
            delete request;
        pool->spares.clear();
    }
}

}  // namespace korvex
