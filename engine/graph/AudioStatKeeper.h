// Level statistics of one output channel for the host's meters.
#pragma once

#include <atomic>
#include <cstdint>

namespace korvex {

// A clip flag, a peak meter that halves every 100 ms, the highest meter value since the
// host last asked, a held peak that stays for about one second and the signed peak of
// the latest block.
//
// update runs on the block thread; read and reset on the application thread. Every
// member is a lock-free atomic, so the two threads never wait for each other; a read
// that overlaps an update may combine values of two consecutive blocks, and a clip or a
// meter peak that arrives during a read is kept for the next one.
class AudioStatKeeper {
public:
    AudioStatKeeper();
    virtual ~AudioStatKeeper();

    AudioStatKeeper(const AudioStatKeeper&) = delete;
    AudioStatKeeper& operator=(const AudioStatKeeper&) = delete;

    // Measures one block of one channel; blockDuration in seconds.
    void update(const float* samples, int32_t frames, double sampleRate, double blockDuration);
    // False, outputs untouched, when no block was measured since the last read. Otherwise
    // writes the four values, clears the clip flag and the meter peak; true.
    bool read(uint8_t* clipped, float* meterPeak, float* heldPeak, float* lastPeak);
    // Clears the measurement; the last peak keeps its value.
    void reset();

private:
    std::atomic<bool> _clipped;
    std::atomic<float> _meter;
    std::atomic<float> _meterPeak;
    std::atomic<float> _heldPeak;
    std::atomic<double> _holdTime;
    std::atomic<bool> _fresh;
    std::atomic<float> _lastPeak;
};

}  // namespace korvex
