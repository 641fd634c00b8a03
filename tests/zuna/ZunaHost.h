// Test host of the Zuna engine library: loads the built Zuna.so from the program's
// folder ($KX_BIN_DIR) and drives one engine through zunaOpcode only, as the
// instrument module does (create, format, start, blocks of events, chunks).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <zuna/ZunaAPI.h>

namespace zunatest {

// The library's entry point; null (and a test failure) when it cannot be loaded.
ZunaOpcodeProc zunaEntry();

// An event at an absolute frame of a render call.
struct TimedEvent {
    uint64_t frame;
    uint8_t status;
    uint8_t data1;
    uint8_t data2;
};

TimedEvent noteOn(uint64_t frame, int channel, int note, int velocity);
TimedEvent noteOff(uint64_t frame, int channel, int note);
TimedEvent control(uint64_t frame, int channel, int controller, int value);
TimedEvent breath(uint64_t frame, int channel, int value);
TimedEvent pitchBend(uint64_t frame, int channel, int value14);  // 0 .. 16383, 8192 centre

struct Stereo {
    std::vector<float> left;
    std::vector<float> right;
    bool operator==(const Stereo& other) const = default;
};

class ZunaHost {
public:
    explicit ZunaHost(int sampleRate = 48000, uint32_t blockSize = 256);
    ~ZunaHost();
    ZunaHost(const ZunaHost&) = delete;
    ZunaHost& operator=(const ZunaHost&) = delete;

    intptr_t handle() const { return _engine; }
    int sampleRate() const { return _sampleRate; }
    int32_t call(int32_t opcode, intptr_t a1 = 0, intptr_t a2 = 0, intptr_t a3 = 0,
                 intptr_t a4 = 0, intptr_t a5 = 0, intptr_t a6 = 0);

    // Renders frames in blocks of the block size; each event (frames relative to this
    // call; equal frames keep their order) goes into the block that holds its frame.
    Stereo render(const std::vector<TimedEvent>& events, size_t frames);
    int32_t process(const KSE_EVENT_BLOCK* block, float* left, float* right, uint32_t frames);

    std::vector<uint8_t> saveChunk();
    int32_t loadChunk(const void* data, intptr_t size);
    int32_t loadChunk(const std::vector<uint8_t>& chunk);
    // KSE_STOP then KSE_START: the instrument starts afresh.
    void restart();

private:
    intptr_t _engine = 0;
    int _sampleRate;
    uint32_t _blockSize;
};

}  // namespace zunatest
