// Offline rendering of a MIDI file of our own (3 minutes, eight voices) through the engine
// into a 16-bit WAV file, as a host sends it: 265, 530, 531, 307, 303, 300, 306 until the
// end, 304, 532, 301, 265. The counter "x_realtime" is the file's duration over the wall
// time from audio start to the player's end (one core renders: the offline thread); the
// target is 200 or more.
//
// BM_GraphRender plays the same file through the same graph and instrument with the blocks
// rendered on the benchmark's thread instead, without the offline thread and the quarter
// second that its start pauses. BM_FluidSynthFileRender renders the file with fluidsynth's
// fast file rendering (-F) and a General MIDI sound font, when both are installed.
//
// The engine's log goes to $XDG_DATA_HOME (a folder of its own under /tmp unless set).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sndfile.h>

#include "EightVoiceFile.h"
#include "OfflineRenderSession.h"
#include "SmfWriter.h"
#include "engine/graph/GraphManager.h"

namespace fs = std::filesystem;
using korvex::test::OfflineRender;
using korvex::test::op;
using korvex::test::renderOffline;

namespace {

constexpr int kRate = 44100;
constexpr uint32_t kBlock = 512;  // the engine's own default, with 44.1 kHz
constexpr double kFileSeconds = midifile_bench::kEightVoiceSeconds;

fs::path workFolder()
{
    static const fs::path folder = midifile_bench::workFolder("kx-midifile-benchmark");
    return folder;
}

std::string midiFile()
{
    static const std::string path =
        midifile_bench::writeEightVoiceFile((workFolder() / "eight-voices.mid").string());
    return path;
}

// The engine for one benchmark: initialised, 44.1 kHz in 512-frame blocks, the Zuna
// instrument in slot 0. Made and ended inside the benchmark function: while the engine
// lives, the standard output goes into its log.
class Engine {
public:
    Engine()
    {
        ok = op(KE_ENGINE_INITIALIZE) == KE_RESULT_DONE &&
             op(KE_ENGINE_AUDIODEVICE_SETTINGS, 0, 0, kRate, kBlock) == KE_RESULT_DONE &&
             op(KE_ENGINE_INSTRUMENT_ADD) == KE_RESULT_UNHANDLED;
    }
    ~Engine() { op(KE_ENGINE_SHUTDOWN); }
    bool ok = false;
};

void BM_EngineOfflineRender(benchmark::State& state)
{
    const std::string midi = midiFile();
    const std::string wav = (workFolder() / "eight-voices.wav").string();
    double speed = 0.0;
    double wavSeconds = 0.0;
    std::string error;
    {
        Engine engine;
        if (!engine.ok)
            error = "engine or instrument not available";
        for (auto _ : state) {
            if (!error.empty())
                break;
            const OfflineRender render = renderOffline(midi, wav);
            if (render.failedOpcode != 0 || render.finalPosition < 1.0) {
                error = "opcode " + std::to_string(render.failedOpcode) + " failed";
                break;
            }
            state.SetIterationTime(render.renderSeconds);
            speed += kFileSeconds / render.renderSeconds;
            wavSeconds += static_cast<double>(midifile_bench::wavFrames(wav)) / kRate;
        }
    }
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["x_realtime"] = speed / n;
    state.counters["wav_seconds"] = wavSeconds / n;
}
BENCHMARK(BM_EngineOfflineRender)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_GraphRender(benchmark::State& state)
{
    const std::string midi = midiFile();
    const uint64_t blocks = static_cast<uint64_t>(kFileSeconds * kRate / kBlock) + 1;
    double speed = 0.0;
    std::string error;
    {
        Engine engine;
        if (!engine.ok)
            error = "engine or instrument not available";
        std::vector<float> left(kBlock), right(kBlock);
        float* outputs[2] = {left.data(), right.data()};
        for (auto _ : state) {
            if (!error.empty())
                break;
            if (op(KE_ENGINE_MIDI_LOAD, reinterpret_cast<intptr_t>(midi.c_str())) != KE_RESULT_DONE ||
                op(KE_ENGINE_MIDI_PLAY) != KE_RESULT_DONE) {
                error = "file not loaded";
                break;
            }
            korvex::GraphManager* graph = korvex::GraphManager::getInstance();
            const auto start = std::chrono::steady_clock::now();
            for (uint64_t i = 0; i < blocks; ++i)
                graph->process(outputs, kBlock);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            benchmark::DoNotOptimize(left.data());
            op(KE_ENGINE_MIDI_STOP);
            state.SetIterationTime(seconds);
            speed += kFileSeconds / seconds;
        }
    }
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    state.counters["x_realtime"] = speed / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GraphRender)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

std::string soundFont()
{
    for (const char* path : {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2",
                             "/usr/share/sounds/sf2/FluidR3_GM.sf2"})
        if (fs::exists(path))
            return path;
    return {};
}

void BM_FluidSynthFileRender(benchmark::State& state)
{
    const std::string font = soundFont();
    if (std::system("command -v fluidsynth >/dev/null 2>&1") != 0 || font.empty()) {
        state.SkipWithError("fluidsynth or a General MIDI sound font is not installed");
        return;
    }
    const std::string midi = midiFile();
    const std::string wav = (workFolder() / "eight-voices-fluidsynth.wav").string();
    const std::string command = "fluidsynth -ni -q -g 0.5 -r 44100 -O s16 -T wav -F '" + wav + "' '" + font +
                                "' '" + midi + "' >/dev/null 2>&1";
    double speed = 0.0;
    double wavSeconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int result = std::system(command.c_str());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (result != 0) {
            state.SkipWithError("fluidsynth failed");
            return;
        }
        state.SetIterationTime(seconds);
        speed += kFileSeconds / seconds;
        wavSeconds += static_cast<double>(midifile_bench::wavFrames(wav)) / kRate;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["x_realtime"] = speed / n;
    state.counters["wav_seconds"] = wavSeconds / n;
}
BENCHMARK(BM_FluidSynthFileRender)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // The engine's log and the benchmark's files stay out of the user's folders.
    setenv("XDG_DATA_HOME", (workFolder() / "data").c_str(), 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
