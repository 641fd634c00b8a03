#include "ZunaHost.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace zunatest {

ZunaOpcodeProc zunaEntry()
{
    static ZunaOpcodeProc entry = [] {
        const char* folder = std::getenv("KX_BIN_DIR");
        const std::string path = std::string(folder != nullptr ? folder : ".") + "/Zuna.so";
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            ADD_FAILURE() << "cannot load " << path << ": " << dlerror();
            return ZunaOpcodeProc{};
        }
        return reinterpret_cast<ZunaOpcodeProc>(dlsym(library, "zunaOpcode"));
    }();
    return entry;
}

TimedEvent noteOn(uint64_t frame, int channel, int note, int velocity)
{
    return {frame, static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(note),
            static_cast<uint8_t>(velocity)};
}

TimedEvent noteOff(uint64_t frame, int channel, int note)
{
    return {frame, static_cast<uint8_t>(0x80 | channel), static_cast<uint8_t>(note), 0};
}

TimedEvent control(uint64_t frame, int channel, int controller, int value)
{
    return {frame, static_cast<uint8_t>(0xB0 | channel), static_cast<uint8_t>(controller),
            static_cast<uint8_t>(value)};
}

TimedEvent breath(uint64_t frame, int channel, int value)
{
    return control(frame, channel, 2, value);
}

TimedEvent pitchBend(uint64_t frame, int channel, int value14)
{
    return {frame, static_cast<uint8_t>(0xE0 | channel), static_cast<uint8_t>(value14 & 0x7F),
            static_cast<uint8_t>((value14 >> 7) & 0x7F)};
}

ZunaHost::ZunaHost(int sampleRate, uint32_t blockSize)
    : _sampleRate(sampleRate), _blockSize(blockSize)
{
    ZunaOpcodeProc entry = zunaEntry();
    if (entry == nullptr) {
        return;
    }
    const char* data = std::getenv("KX_DATA_DIR");
    KSE_CREATE_RECORD record{0, 2, 0, data != nullptr ? data : ""};
    EXPECT_EQ(entry(0, KSE_CREATE, reinterpret_cast<intptr_t>(&record),
                    reinterpret_cast<intptr_t>(&_engine), 0, 0, 0, 0, 0.0f),
              KSE_RESULT_OK);
    EXPECT_NE(_engine, 0);
    EXPECT_EQ(call(KSE_SET_FORMAT, 0, 0, 0, sampleRate, blockSize), KSE_RESULT_OK);
    EXPECT_EQ(call(KSE_START), KSE_RESULT_OK);
}

ZunaHost::~ZunaHost()
{
    if (_engine != 0) {
        call(KSE_STOP);
        EXPECT_EQ(call(KSE_DESTROY), KSE_RESULT_OK);
    }
}

int32_t ZunaHost::call(int32_t opcode, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4,
                       intptr_t a5, intptr_t a6)
{
    ZunaOpcodeProc entry = zunaEntry();
    return entry != nullptr ? entry(_engine, opcode, a1, a2, a3, a4, a5, a6, 0.0f) : -1;
}

int32_t ZunaHost::process(const KSE_EVENT_BLOCK* block, float* left, float* right, uint32_t frames)
{
    float* outputs[2] = {left, right};
    return call(KSE_PROCESS, reinterpret_cast<intptr_t>(block), reinterpret_cast<intptr_t>(outputs),
                0, frames);
}

Stereo ZunaHost::render(const std::vector<TimedEvent>& unsorted, size_t frames)
{
    std::vector<TimedEvent> events = unsorted;
    std::stable_sort(events.begin(), events.end(),
                     [](const TimedEvent& a, const TimedEvent& b) { return a.frame < b.frame; });
    Stereo out;
    out.left.assign(frames, 0.0f);
    out.right.assign(frames, 0.0f);
    auto block = std::make_unique<KSE_EVENT_BLOCK>();
    size_t next = 0;
    for (size_t start = 0; start < frames; start += _blockSize) {
        const uint32_t count = static_cast<uint32_t>(std::min<size_t>(_blockSize, frames - start));
        block->count = 0;
        while (next < events.size() && events[next].frame < start + count) {
            EXPECT_LT(block->count, KSE_MAX_EVENTS);
            KSE_MIDI_EVENT& e = block->events[block->count++];
            e = KSE_MIDI_EVENT{events[next].status, events[next].data1, events[next].data2, 0,
                               static_cast<uint32_t>(events[next].frame - start), 0, 0.0f};
            ++next;
        }
        EXPECT_EQ(process(block.get(), out.left.data() + start, out.right.data() + start, count),
                  KSE_RESULT_OK);
    }
    return out;
}

std::vector<uint8_t> ZunaHost::saveChunk()
{
    const void* data = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(call(KSE_CHUNK_SAVE, reinterpret_cast<intptr_t>(&data), reinterpret_cast<intptr_t>(&size)),
              KSE_RESULT_OK);
    if (data == nullptr) {
        return {};
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

int32_t ZunaHost::loadChunk(const void* data, intptr_t size)
{
    return call(KSE_CHUNK_LOAD, reinterpret_cast<intptr_t>(data), 0, 0, size);
}

int32_t ZunaHost::loadChunk(const std::vector<uint8_t>& chunk)
{
    return loadChunk(chunk.data(), static_cast<intptr_t>(chunk.size()));
}

void ZunaHost::restart()
{
    EXPECT_EQ(call(KSE_STOP), KSE_RESULT_OK);
    EXPECT_EQ(call(KSE_START), KSE_RESULT_OK);
}

}  // namespace zunatest
