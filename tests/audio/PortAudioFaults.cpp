// The preloaded fault library of the audio device tests (see PortAudioFaults.h).
#include "PortAudioFaults.h"

#include <dlfcn.h>
#include <portaudio.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

extern "C" void* __libc_memalign(size_t alignment, size_t size);

namespace {

using Clock = std::chrono::steady_clock;

// What the library keeps of one open stream: the engine's callback behind its own.
struct Stream {
    PaStream* stream = nullptr;
    PaStreamCallback* callback = nullptr;
    void* userData = nullptr;
    int outputChannels = 0;
    bool nonInterleaved = false;
    // Milliseconds after the start before callbacks reach the engine; -1 never.
    std::atomic<long> withholdMs{0};
    std::atomic<int64_t> startedAtUs{0};
    std::atomic<int> delivered{0};
};

constexpr int kMaxStreams = 16;
std::mutex gStreamsMutex;
Stream* gStreams[kMaxStreams] = {};
std::atomic<int> gOpen{0};
std::atomic<int> gOpened{0};
std::atomic<Stream*> gLastStarted{nullptr};

template <typename F>
F real(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool onMainThread()
{
    return static_cast<pid_t>(syscall(SYS_gettid)) == getpid();
}

// The variable's value, or the fallback when it is not set.
long variable(const char* name, long fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::strtol(value, nullptr, 10) : fallback;
}

int64_t nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

Stream* find(PaStream* stream)
{
    std::lock_guard<std::mutex> lock(gStreamsMutex);
    for (Stream* s : gStreams)
        if (s != nullptr && s->stream == stream)
            return s;
    return nullptr;
}

int callbackInFront(const void* input, void* output, unsigned long frames,
                    const PaStreamCallbackTimeInfo* time, PaStreamCallbackFlags flags, void* data)
{
    Stream* s = static_cast<Stream*>(data);
    const long withhold = s->withholdMs.load();
    const bool held = withhold < 0 || nowUs() - s->startedAtUs.load() < withhold * 1000;
    if (held) {
        if (output != nullptr) {
            if (s->nonInterleaved) {
                for (int c = 0; c < s->outputChannels; ++c)
                    std::memset(static_cast<float**>(output)[c], 0, sizeof(float) * frames);
            } else {
                std::memset(output, 0, sizeof(float) * frames * static_cast<size_t>(s->outputChannels));
            }
        }
        return paContinue;
    }
    // Counted before the engine sees it: the engine's start may answer from inside it.
    s->delivered.fetch_add(1);
    return s->callback(input, output, frames, time, flags, s->userData);
}

}  // namespace

extern "C" {

PaError Pa_OpenStream(PaStream** stream, const PaStreamParameters* input,
                      const PaStreamParameters* output, double rate, unsigned long frames,
                      PaStreamFlags flags, PaStreamCallback* callback, void* userData)
{
    static const auto open = real<PaError (*)(PaStream**, const PaStreamParameters*,
                                              const PaStreamParameters*, double, unsigned long,
                                              PaStreamFlags, PaStreamCallback*, void*)>("Pa_OpenStream");
    const long failure = variable("KX_PA_FAIL_OPEN", paNoError);
    if (failure != paNoError)
        return static_cast<PaError>(failure);
    if (callback == nullptr)
        return open(stream, input, output, rate, frames, flags, callback, userData);

    auto* s = new Stream();
    s->callback = callback;
    s->userData = userData;
    if (output != nullptr) {
        s->outputChannels = output->channelCount;
        s->nonInterleaved = (output->sampleFormat & paNonInterleaved) != 0;
    }
    const PaError error = open(stream, input, output, rate, frames, flags, &callbackInFront, s);
    if (error != paNoError) {
        delete s;
        return error;
    }
    s->stream = *stream;
    {
        std::lock_guard<std::mutex> lock(gStreamsMutex);
        for (Stream*& slot : gStreams) {
            if (slot == nullptr) {
                slot = s;
                break;
            }
        }
    }
    gOpen.fetch_add(1);
    gOpened.fetch_add(1);
    return error;
}

PaError Pa_StartStream(PaStream* stream)
{
    static const auto start = real<PaError (*)(PaStream*)>("Pa_StartStream");
    const long failure = variable("KX_PA_FAIL_START", paNoError);
    if (failure != paNoError)
        return static_cast<PaError>(failure);
    const long lateFailure = variable("KX_PA_FAIL_START_LATE", paNoError);
    Stream* s = find(stream);
    if (s != nullptr) {
        s->withholdMs = variable("KX_PA_WITHHOLD_CALLBACKS_MS", 0);
        s->delivered = 0;
        s->startedAtUs = nowUs();
        gLastStarted = s;
    }
    const PaError error = start(stream);
    if (error != paNoError || lateFailure == paNoError || s == nullptr)
        return error;
    // The stream runs: its first callback reaches the engine before the start fails.
    const auto until = Clock::now() + std::chrono::seconds(2);
    while (s->delivered.load() == 0 && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return static_cast<PaError>(lateFailure);
}

PaError Pa_CloseStream(PaStream* stream)
{
    static const auto close = real<PaError (*)(PaStream*)>("Pa_CloseStream");
    Stream* s = find(stream);
    const PaError error = close(stream);
    if (s != nullptr) {
        {
            std::lock_guard<std::mutex> lock(gStreamsMutex);
            for (Stream*& slot : gStreams)
                if (slot == s)
                    slot = nullptr;
        }
        Stream* expected = s;
        gLastStarted.compare_exchange_strong(expected, nullptr);
        gOpen.fetch_sub(1);
        delete s;
    }
    return error;
}

int posix_memalign(void** block, size_t alignment, size_t size)
{
    if (onMainThread() && static_cast<long>(size) == variable("KX_FAIL_ALIGNED_ALLOC_BYTES", -1))
        return ENOMEM;
    *block = __libc_memalign(alignment, size);
    return *block != nullptr ? 0 : ENOMEM;
}

int kxPaOpenStreams() { return gOpen.load(); }

int kxPaStreamsOpened() { return gOpened.load(); }

int kxPaDeliveredCallbacks()
{
    Stream* s = gLastStarted.load();
    return s != nullptr ? s->delivered.load() : 0;
}

}  // extern "C"
