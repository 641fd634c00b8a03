// Ten minutes of 48 kHz stereo recorded in 256-frame blocks through the recorder and the
// disk streamer, against the limit: the same samples written with sf_write_float
// directly in one loop. Reports both times, their ratio, and what the block thread spends
// per block (clamp, interleave, hand-over).
//
// Run: recording_benchmark [--benchmark_...]; files go to $KX_BENCH_TMP or /tmp.
#include <sndfile.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include "engine/DSPInfo.h"
#include "engine/graph/StereoFileOutputModule.h"
#include "engine/media/Sndfile.h"
#include "engine/media/Streamer.h"

using namespace korvex;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRate = 48000;
constexpr uint32_t kBlock = 256;
constexpr uint64_t kFrames = 10ull * 60 * kRate;
constexpr uint64_t kBlocks = kFrames / kBlock;
// Two seconds of source signal, cycled block by block: the streamer's request size.
constexpr uint32_t kSourceFrames = 2 * kRate;

std::string scratchFolder()
{
    const char* folder = std::getenv("KX_BENCH_TMP");
    return folder != nullptr ? folder : "/tmp";
}

std::string programFolder()
{
    char path[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    std::filesystem::path exe(std::string(path, n > 0 ? static_cast<size_t>(n) : 0));
    // The benchmarks live beside bin/, the program's folder.
    return (exe.parent_path().parent_path() / "bin").string();
}

struct Source {
    std::vector<float> left = std::vector<float>(kSourceFrames + kBlock);
    std::vector<float> right = std::vector<float>(kSourceFrames + kBlock);
    std::vector<float> interleaved = std::vector<float>(2 * (kSourceFrames + kBlock));
    Source()
    {
        for (uint32_t i = 0; i < kSourceFrames + kBlock; ++i) {
            left[i] = 0.8f * std::sin(i * 0.0131f);
            right[i] = 1.2f * std::sin(i * 0.0093f);  // beyond full scale half of the time
            interleaved[2 * i] = left[i];
            interleaved[2 * i + 1] = std::clamp(right[i], -1.0f, 1.0f);
        }
    }
};

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The limit: the samples, already interleaved, written with sf_write_float in one loop,
// chunkFrames at a time (whole blocks, or the streamer's two seconds).
double writeDirect(const Source& source, const std::string& path, int format, uint32_t chunkFrames)
{
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = format;
    const auto begin = Clock::now();
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    uint32_t at = 0;
    for (uint64_t frame = 0; frame < kFrames; frame += chunkFrames) {
        sf_write_float(file, source.interleaved.data() + 2 * at, 2 * chunkFrames);
        at = (at + chunkFrames) % kSourceFrames;
    }
    sf_close(file);
    return seconds(Clock::now() - begin);
}

struct StreamedRun {
    double total;        // first block to the file closed on disk
    double blockMean;    // the block thread per block, seconds
    double blockMax;
    double blockP99;
    double blockP50;
    // Blocks that allocated, and the worst block among them and among the others.
    uint64_t allocatingBlocks;
    double blockMaxAllocating;
    double blockMaxOthers;
    // Minor page faults taken inside blocks; blocks in which the thread lost the processor
    // (a context switch); the worst block that did none of the three.
    uint64_t pageFaults;
    uint64_t preemptedBlocks;
    double blockMaxPreempted;
    double blockMaxClean;
};

struct ThreadCounts {
    long faults;
    long switches;
};

ThreadCounts threadCounts()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return {usage.ru_minflt, usage.ru_nvcsw + usage.ru_nivcsw};
}

// paceEveryBlocks > 0: after that many blocks the block thread pauses 3 ms (not
// measured), as real time leaves the streamer time to write each request before the
// next is due; the pool then always has a spare and no block allocates.
StreamedRun writeStreamed(const Source& source, const std::string& path, int bits,
                          std::vector<float>& blockTimes, uint64_t paceEveryBlocks = 0)
{
    DSPInfo dsp(kRate, kBlock);
    StereoFileOutputModule recorder;
    recorder.initialize(nullptr, &dsp);
    Streamer::getInstance();

    const auto begin = Clock::now();
    recorder.openFile(path, 0, 0, bits);
    recorder.startRecording();
    uint32_t at = 0;
    StreamedRun run{};
    for (uint64_t b = 0; b < kBlocks; ++b) {
        float* inputs[2] = {const_cast<float*>(source.left.data()) + at,
                            const_cast<float*>(source.right.data()) + at};
        const ThreadCounts before = threadCounts();
        korvex::test::startCountingThreadAllocations();
        const auto t0 = Clock::now();
        recorder.process(inputs, nullptr, kBlock, false);
        const double taken = seconds(Clock::now() - t0);
        const long allocations = korvex::test::stopCountingThreadAllocations();
        const ThreadCounts after = threadCounts();
        const long faults = after.faults - before.faults;
        const long switches = after.switches - before.switches;
        blockTimes[b] = static_cast<float>(taken);
        run.pageFaults += static_cast<uint64_t>(faults);
        if (switches > 0) {
            ++run.preemptedBlocks;
            run.blockMaxPreempted = std::max(run.blockMaxPreempted, taken);
        }
        if (allocations > 0) {
            ++run.allocatingBlocks;
            run.blockMaxAllocating = std::max(run.blockMaxAllocating, taken);
        } else {
            run.blockMaxOthers = std::max(run.blockMaxOthers, taken);
            if (faults == 0 && switches == 0)
                run.blockMaxClean = std::max(run.blockMaxClean, taken);
        }
        at = (at + kBlock) % kSourceFrames;
        if (paceEveryBlocks > 0 && (b + 1) % paceEveryBlocks == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    recorder.stopRecording();
    // Ending the streamer waits for every request and the close.
    int done = 0;
    Streamer::getInstance()->die(&done);
    Streamer::forgetInstance();
    run.total = seconds(Clock::now() - begin);

    const double sum = std::accumulate(blockTimes.begin(), blockTimes.end(), 0.0);
    run.blockMean = sum / static_cast<double>(kBlocks);
    std::vector<float> sorted = blockTimes;
    std::sort(sorted.begin(), sorted.end());
    run.blockP99 = sorted[kBlocks * 99 / 100];
    run.blockP50 = sorted[kBlocks / 2];
    run.blockMax = *std::max_element(blockTimes.begin(), blockTimes.end());
    return run;
}

// What the worst blocks had in common, over every run of a benchmark.
struct BlockCauses {
    uint64_t allocatingBlocks = 0;
    uint64_t pageFaults = 0;
    uint64_t preemptedBlocks = 0;
    double maxPreempted = 0.0;
    double maxAllocating = 0.0;
    double maxOthers = 0.0;
    double maxClean = 0.0;
    int runs = 0;

    void add(const StreamedRun& run)
    {
        allocatingBlocks += run.allocatingBlocks;
        pageFaults += run.pageFaults;
        preemptedBlocks += run.preemptedBlocks;
        maxPreempted = std::max(maxPreempted, run.blockMaxPreempted);
        maxAllocating = std::max(maxAllocating, run.blockMaxAllocating);
        maxOthers = std::max(maxOthers, run.blockMaxOthers);
        maxClean = std::max(maxClean, run.blockMaxClean);
        ++runs;
    }
    void report(benchmark::State& state) const
    {
        const double perRun = runs > 0 ? 1.0 / runs : 0.0;
        state.counters["allocating_blocks"] = static_cast<double>(allocatingBlocks) * perRun;
        state.counters["block_us_max_allocating"] = 1e6 * maxAllocating;
        state.counters["block_us_max_others"] = 1e6 * maxOthers;
        state.counters["block_us_max_clean"] = 1e6 * maxClean;
        state.counters["page_faults"] = static_cast<double>(pageFaults) * perRun;
        state.counters["preempted_blocks"] = static_cast<double>(preemptedBlocks) * perRun;
        state.counters["block_us_max_preempted"] = 1e6 * maxPreempted;
    }
};

void BM_RecordTenMinutes(benchmark::State& state)
{
    const int bits = static_cast<int>(state.range(0));
    const int format = SF_FORMAT_WAV | (bits == 32 ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_16);
    static const bool loaded = Sndfile::getInstance()->load(programFolder() + "/libsndfile_x86.dll");
    if (!loaded) {
        state.SkipWithError("libsndfile_x86 not found beside the program");
        return;
    }
    const Source source;
    std::vector<float> blockTimes(kBlocks);
    const std::string direct = scratchFolder() + "/kx-bench-direct.wav";
    const std::string streamed = scratchFolder() + "/kx-bench-streamed.wav";
    double limit = 0.0, limitBlocks = 0.0, total = 0.0, mean = 0.0, p50 = 0.0, p99 = 0.0, worst = 0.0;
    int runs = 0;
    BlockCauses causes;
    for (auto _ : state) {
        limit += writeDirect(source, direct, format, kSourceFrames);
        limitBlocks += writeDirect(source, direct, format, kBlock);
        const StreamedRun run = writeStreamed(source, streamed, bits, blockTimes);
        state.SetIterationTime(run.total);
        total += run.total;
        mean += run.blockMean;
        p50 += run.blockP50;
        p99 += run.blockP99;
        worst = std::max(worst, run.blockMax);
        causes.add(run);
        ++runs;
    }
    std::filesystem::remove(direct);
    std::filesystem::remove(streamed);
    // The limit writes two seconds per call, as the streamer does; block-sized direct
    // writes (the offline path) are reported beside it.
    state.counters["limit_s"] = limit / runs;
    state.counters["limit_blocks_s"] = limitBlocks / runs;
    state.counters["streamed_s"] = total / runs;
    state.counters["ratio"] = total / limit;
    state.counters["block_us_mean"] = 1e6 * mean / runs;
    state.counters["block_us_p50"] = 1e6 * p50 / runs;
    state.counters["block_us_p99"] = 1e6 * p99 / runs;
    state.counters["block_us_max"] = 1e6 * worst;
    causes.report(state);
    state.counters["frames"] = static_cast<double>(kBlocks * kBlock);
}

// The block thread's share when the streamer keeps up, as in real time: ten minutes of
// blocks with a pause after each request's worth (375 blocks = 2 s).
void BM_BlockShareInRealTimeOrder(benchmark::State& state)
{
    static const bool loaded = Sndfile::getInstance()->load(programFolder() + "/libsndfile_x86.dll");
    if (!loaded) {
        state.SkipWithError("libsndfile_x86 not found beside the program");
        return;
    }
    const Source source;
    std::vector<float> blockTimes(kBlocks);
    const std::string streamed = scratchFolder() + "/kx-bench-paced.wav";
    double mean = 0.0, p50 = 0.0, p99 = 0.0, worst = 0.0;
    int runs = 0;
    BlockCauses causes;
    for (auto _ : state) {
        const StreamedRun run = writeStreamed(source, streamed, 16, blockTimes, kSourceFrames / kBlock);
        state.SetIterationTime(run.blockMean * kBlocks);
        mean += run.blockMean;
        p50 += run.blockP50;
        p99 += run.blockP99;
        worst = std::max(worst, run.blockMax);
        causes.add(run);
        ++runs;
    }
    std::filesystem::remove(streamed);
    state.counters["block_us_mean"] = 1e6 * mean / runs;
    state.counters["block_us_p50"] = 1e6 * p50 / runs;
    state.counters["block_us_p99"] = 1e6 * p99 / runs;
    state.counters["block_us_max"] = 1e6 * worst;
    causes.report(state);
}

BENCHMARK(BM_BlockShareInRealTimeOrder)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK(BM_RecordTenMinutes)
    ->Arg(16)
    ->Arg(32)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
