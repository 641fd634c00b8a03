// How fast the offline render thread runs the engine's blocks (pre step, graph, post step)
// with an empty graph, at 48000 Hz: blocks per second and the factor over real time.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <KorvexEngine.h>

#include "EngineOp.h"
#include "engine/Clock.h"
#include "engine/EngineManager.h"
#include "engine/Instance.h"

namespace {

using korvex::test::op;

// Marks the time of the first block and of the block that completes the count.
class BlockClock : public korvex::ClockListener {
public:
    explicit BlockClock(uint64_t wanted) : _wanted(wanted) {}

    void onClock(uint64_t, bool pre) override
    {
        if (!pre)
            return;
        const uint64_t block = _blocks.fetch_add(1);
        if (block == 0)
            _first = std::chrono::steady_clock::now();
        if (block == _wanted) {
            _last = std::chrono::steady_clock::now();
            _done.store(true);
        }
    }

    bool done() const { return _done.load(); }
    double seconds() const { return std::chrono::duration<double>(_last - _first).count(); }

private:
    const uint64_t _wanted;
    std::atomic<uint64_t> _blocks{0};
    std::atomic<bool> _done{false};
    std::chrono::steady_clock::time_point _first;
    std::chrono::steady_clock::time_point _last;
};

void BM_OfflineRender(benchmark::State& state)
{
    const int32_t bufferSize = static_cast<int32_t>(state.range(0));
    constexpr uint64_t kBlocks = 20000;
    op(KE_ENGINE_INITIALIZE);
    op(KE_ENGINE_AUDIODEVICE_SETTINGS, 0, 0, 48000, bufferSize);
    op(KE_ENGINE_OFFLINE_SET, 0, 0, 1);
    korvex::Instance* instance = korvex::EngineManager::getInstance()->getEngineInstance();
    for (auto _ : state) {
        BlockClock clock(kBlocks);
        instance->addClockPreListener(&clock);
        op(KE_ENGINE_AUDIO_START);
        while (!clock.done())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        op(KE_ENGINE_AUDIO_STOP);
        instance->removeClockPreListener(&clock);
        // The time of one block.
        state.SetIterationTime(clock.seconds() / kBlocks);
    }
    // Seconds of audio per second of rendering.
    state.counters["times_real_time"] = benchmark::Counter(
        static_cast<double>(bufferSize) / 48000.0, benchmark::Counter::kIsIterationInvariantRate);
    op(KE_ENGINE_SHUTDOWN);
}
BENCHMARK(BM_OfflineRender)->Arg(64)->Arg(256)->Arg(1024)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
