// What a PortAudio stream's callbacks reach the audio device through.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace korvex {

class AudioDevice;

// The user data of one stream. The callback (PortAudio's thread) marks itself inside,
// then reads the device; detach (application thread) clears the device and waits until
// no callback is inside, after which no callback can reach the device again: a stream
// that can't be closed (its server went away) may be left open without its callbacks
// outliving the device. The link lives as long as its stream: a stream that is never
// closed keeps its link until the process ends.
struct StreamLink {
    explicit StreamLink(AudioDevice* owner, uint32_t outputChannels)
        : device(owner), outputs(outputChannels)
    {
    }

    // Stream callback thread: the time of this callback, for the device's check that
    // callbacks still come.
    void stamp()
    {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        lastCallbackMs.store(std::chrono::duration_cast<std::chrono::milliseconds>(now).count(),
                             std::memory_order_relaxed);
    }
    // Application thread: milliseconds since the last callback's stamp.
    int64_t sinceLastCallbackMs() const
    {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return std::chrono::duration_cast<std::chrono::milliseconds>(now).count() -
               lastCallbackMs.load(std::memory_order_relaxed);
    }
    // Application thread: no callback reaches the device after this returns.
    void detach()
    {
        device.store(nullptr);
        while (inCallback.load())
            std::this_thread::yield();
    }

    std::atomic<AudioDevice*> device;
    std::atomic<bool> inCallback{false};
    // PortAudio's notice that the stream has finished by itself.
    std::atomic<bool> finished{false};
    std::atomic<int64_t> lastCallbackMs{0};
    // The stream's output channels, silenced by a callback that finds no device.
    const uint32_t outputs;
};

}  // namespace korvex
