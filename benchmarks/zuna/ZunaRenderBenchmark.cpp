// Renders 60 s of a dense phrase through the Zuna engine's KSE_PROCESS, as the
// instrument module does: 48 kHz, 256-frame blocks, eight legato lines on eight
// channels (eight voices sounding throughout) with breath every 2.5 ms and pitch bend
// every 20 ms on each. The counter "realtime_percent" is the CPU time spent per second
// of audio in per cent of one core (the target is below 2).
//
// The library is loaded from $ZUNA_LIBRARY or else from the build's own Zuna.so.
#include <dlfcn.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include <zuna/ZunaAPI.h>

namespace {

constexpr int kRate = 48000;
constexpr uint32_t kBlock = 256;
constexpr int kSeconds = 60;
constexpr uint64_t kFrames = static_cast<uint64_t>(kRate) * kSeconds;

struct TimedEvent {
    uint64_t frame;
    KSE_MIDI_EVENT event;
};

std::vector<TimedEvent> densePhrase()
{
    static const int kScale[] = {0, 2, 4, 5, 7, 9, 11, 12};
    std::vector<TimedEvent> events;
    for (int ch = 0; ch < 8; ++ch) {
        const auto status = [ch](int kind) { return static_cast<uint8_t>(kind | ch); };
        const uint64_t noteFrames = kRate * (120 + 15 * ch) / 1000;
        int previous = -1;
        uint64_t step = 0;
        for (uint64_t at = ch * 331; at < kFrames; at += noteFrames, ++step) {
            const int note = 48 + ch * 3 + kScale[(step * 3 + ch) % 8];
            events.push_back({at, {status(0x90), static_cast<uint8_t>(note), 100, 0, 0, 0, 0.0f}});
            if (previous >= 0) {
                events.push_back({at + 24, {status(0x80), static_cast<uint8_t>(previous), 0, 0, 0, 0, 0.0f}});
            }
            previous = note;
        }
        for (uint64_t at = ch * 17, n = 0; at < kFrames; at += kRate / 400, ++n) {
            const int breath = 40 + static_cast<int>((n * 7 + ch * 13) % 80);
            events.push_back({at, {status(0xB0), 2, static_cast<uint8_t>(breath), 0, 0, 0, 0.0f}});
        }
        for (uint64_t at = ch * 101, n = 0; at < kFrames; at += kRate / 50, ++n) {
            const int bend = 8192 + static_cast<int>((n * 37) % 600) - 300;
            events.push_back({at, {status(0xE0), static_cast<uint8_t>(bend & 0x7F),
                                   static_cast<uint8_t>(bend >> 7), 0, 0, 0, 0.0f}});
        }
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const TimedEvent& a, const TimedEvent& b) { return a.frame < b.frame; });
    return events;
}

ZunaOpcodeProc loadZuna()
{
    const char* path = std::getenv("ZUNA_LIBRARY");
    void* library = dlopen(path != nullptr ? path : ZUNA_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "cannot load the Zuna engine: %s\n", dlerror());
        return nullptr;
    }
    return reinterpret_cast<ZunaOpcodeProc>(dlsym(library, "zunaOpcode"));
}

void BM_ZunaDensePhrase60s(benchmark::State& state)
{
    ZunaOpcodeProc zuna = loadZuna();
    if (zuna == nullptr) {
        state.SkipWithError("no Zuna engine");
        return;
    }
    const std::vector<TimedEvent> phrase = densePhrase();
    KSE_CREATE_RECORD record{0, 2, 0, ""};
    intptr_t engine = 0;
    zuna(0, KSE_CREATE, reinterpret_cast<intptr_t>(&record), reinterpret_cast<intptr_t>(&engine), 0, 0,
         0, 0, 0.0f);
    if (engine == 0) {
        state.SkipWithError("engine creation failed");
        return;
    }
    zuna(engine, KSE_SET_FORMAT, 0, 0, 0, kRate, kBlock, 0, 0.0f);
    auto block = std::make_unique<KSE_EVENT_BLOCK>();
    std::vector<float> left(kBlock), right(kBlock);
    float* outputs[2] = {left.data(), right.data()};
    double sum = 0.0;

    const std::clock_t cpuStart = std::clock();
    for (auto _ : state) {
        zuna(engine, KSE_START, 0, 0, 0, 0, 0, 0, 0.0f);
        size_t next = 0;
        for (uint64_t start = 0; start < kFrames; start += kBlock) {
            block->count = 0;
            while (next < phrase.size() && phrase[next].frame < start + kBlock &&
                   block->count < KSE_MAX_EVENTS) {
                block->events[block->count] = phrase[next].event;
                block->events[block->count].frameOffset = static_cast<uint32_t>(phrase[next].frame - start);
                ++block->count;
                ++next;
            }
            zuna(engine, KSE_PROCESS, reinterpret_cast<intptr_t>(block.get()),
                 reinterpret_cast<intptr_t>(outputs), 0, kBlock, 0, 0, 0.0f);
            sum += left[kBlock / 2];
        }
        zuna(engine, KSE_STOP, 0, 0, 0, 0, 0, 0, 0.0f);
        benchmark::DoNotOptimize(sum);
    }
    const double cpuSeconds = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    state.counters["realtime_percent"] =
        100.0 * cpuSeconds / (static_cast<double>(state.iterations()) * kSeconds);
    state.counters["events_per_second"] = static_cast<double>(phrase.size()) / kSeconds;
    zuna(engine, KSE_DESTROY, 0, 0, 0, 0, 0, 0, 0.0f);
}

BENCHMARK(BM_ZunaDensePhrase60s)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
