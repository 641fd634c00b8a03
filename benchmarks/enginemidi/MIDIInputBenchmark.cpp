// What a MIDI input costs the block thread: one message through the ring, one block's
// messages (at most 32 at 48000 Hz and 256 frames) taken while another thread floods the
// ring, and a 300-byte System Exclusive answer.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/devices/MIDIInputRing.h"
#include "engine/devices/SysexAssembly.h"

using korvex::MIDIInputRing;
using korvex::SysexAssembly;

namespace {

constexpr int kBlockMessages = 32;

// One message in and out: the callback thread's push and the block thread's pop.
void BM_PushPop(benchmark::State& state)
{
    MIDIInputRing ring;
    MIDIInputRing::Entry entry{};
    uint32_t n = 0;
    for (auto _ : state) {
        ring.push(0x407F90 + (n & 0x7F), n);
        ring.pop(entry);
        benchmark::DoNotOptimize(entry);
        ++n;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PushPop);

// One block's take while a producer thread pushes as fast as it can (far beyond any
// controller): the ring stays full and drops; the block thread's cost is what matters.
void BM_BlockWhileFlooded(benchmark::State& state)
{
    MIDIInputRing ring;
    std::atomic<bool> stop{false};
    std::thread producer([&] {
        uint32_t n = 0;
        while (!stop.load(std::memory_order_relaxed)) {
            ring.push(n, n);
            ++n;
        }
    });
    MIDIInputRing::Entry entry{};
    for (auto _ : state) {
        for (int i = 0; i < kBlockMessages && ring.pop(entry); ++i)
            benchmark::DoNotOptimize(entry);
    }
    stop.store(true);
    producer.join();
    state.SetItemsProcessed(state.iterations() * kBlockMessages);
    state.counters["dropped"] = static_cast<double>(ring.dropped());
}
BENCHMARK(BM_BlockWhileFlooded)->UseRealTime();

// A 300-byte System Exclusive answer in and out.
void BM_SysexAnswer(benchmark::State& state)
{
    SysexAssembly assembly;
    std::vector<uint8_t> message(300, 0x11);
    message.front() = 0xF0;
    message.back() = 0xF7;
    std::vector<uint8_t> out(512);
    uint32_t length = 0;
    for (auto _ : state) {
        assembly.append(message.data(), static_cast<uint32_t>(message.size()));
        assembly.take(out.data(), static_cast<uint32_t>(out.size()), length);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(message.size()));
}
BENCHMARK(BM_SysexAnswer);

}  // namespace

BENCHMARK_MAIN();
