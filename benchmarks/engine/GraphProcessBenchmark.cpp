// GraphManager::process for one 256-frame stereo block at 48 kHz: one instrument slot
// (an instrument that writes a constant), its dry gain, the master gain, the recorder
// (not recording) and the statistics. The block period is 5333 us; the graph's own work should stay below 1 % of
// it (53 us). The counters report heap allocations and log output during the timed
// blocks, which must both be 0.
#include <benchmark/benchmark.h>

#include <iostream>
#include <sstream>
#include <vector>

#include "AllocationCounter.h"
#include "engine/DSPInfo.h"
#include "engine/Instance.h"
#include "engine/graph/GraphManager.h"
#include "engine/graph/Module.h"

namespace {

using namespace korvex;

constexpr uint32_t kFrames = 256;

class ConstantInstrument : public Module {
public:
    void processMidi(std::vector<MIDIEvent>*, float**, float** outputs, uint32_t frames,
                     int32_t) override
    {
        for (uint32_t i = 0; i < frames; ++i) {
            outputs[0][i] = 0.5f;
            outputs[1][i] = -0.5f;
        }
    }
};

// One instrument slot, its dry gain, the master gain, the recorder (not recording) and
// the statistics; log holds the engine's lines.
void measureBlocks(benchmark::State& state, const std::ostringstream& log)
{
    Instance instance;
    instance.init();
    instance.resetStaticDSP(48000, kFrames);
    GraphManager graph;
    graph.init(&instance, instance.getDSPInfo());
    auto* instrument = new ConstantInstrument();
    instrument->initialize(&instance, instance.getDSPInfo());
    graph.addInstrument(0, instrument);

    std::vector<float> left(kFrames), right(kFrames);
    float* outputs[2] = {left.data(), right.data()};
    graph.process(outputs, kFrames);

    const size_t logBefore = log.str().size();
    korvex::test::startCountingAllocations();
    for (auto _ : state) {
        graph.process(outputs, kFrames);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        benchmark::ClobberMemory();
    }
    const long allocations = korvex::test::stopCountingAllocations();

    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["logBytes"] = static_cast<double>(log.str().size() - logBefore);
    state.counters["budgetUs"] = 1e6 * kFrames / 48000.0 * 0.01;
}

void BM_GraphProcessOneBlock(benchmark::State& state)
{
    // The engine's own lines (set-up and tear-down) stay out of the report.
    std::ostringstream log;
    std::streambuf* saved = std::cout.rdbuf(log.rdbuf());
    measureBlocks(state, log);
    std::cout.rdbuf(saved);
}

BENCHMARK(BM_GraphProcessOneBlock)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
