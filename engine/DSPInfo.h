// The engine instance's processing settings: sample rate, block size and what follows
// from them, plus the offline-rendering flag.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace korvex {

// Immutable after construction except for the offline flag. The instance owns one and
// replaces it whenever rate or buffer size change, always while audio is stopped; every
// module keeps a pointer to the current one. Read by the block thread and the
// application thread; readers use the fields directly.
class DSPInfo {
public:
    // A rate other than 22050, 44100, 48000, 64000, 88200, 96000 or 192000 becomes
    // 44100. bufferSize must be accepted by acceptsBufferSize: callers check first.
    DSPInfo(int32_t sampleRate, uint32_t bufferSize);
    virtual ~DSPInfo();

    DSPInfo(const DSPInfo&) = delete;
    DSPInfo& operator=(const DSPInfo&) = delete;

    // Appends the accepted rates in ascending order.
    static void listSampleRates(std::vector<int32_t>& rates);
    // True for a buffer size from which every derived value is finite: at least one frame.
    static bool acceptsBufferSize(int64_t bufferSize);

    double sampleRate;
    int32_t sampleRateInt;
    double samplePeriod;        // seconds
    uint32_t bufferSize;        // frames per block
    double bufferDuration;      // seconds
    double inverseBufferSize;
    double nyquist;
    double ppqEpsilon;          // one 60th of a second in samples' seconds: 1000/60/rate
    uint32_t fadeLength;        // frames in 6 ms
    double* fadeTable;          // fadeLength entries of a quarter-sine ramp, 16-byte aligned
    // Written by the application thread only while audio is stopped.
    std::atomic<bool> offline;
};

}  // namespace korvex
