// The offline render dialog end to end on a dense MIDI file of our own (3 minutes, eight
// voices, 44.1 kHz in 512-frame blocks): both files chosen through the file dialogs,
// "Render" pressed, and the dialog left to run its render, its tail and its end, as a user
// would. The counter "x_realtime" is the file's duration over the wall time from the
// press of "Render" to the moment the player stands at the end of the file (a watcher
// thread looks every 100 microseconds); the tail after that is excluded. The target is 300
// or more. "tail_seconds" is the audio the WAV file holds after the file's end, and
// "dialog_seconds" the whole time from the press to the end of the render.
//
// Run it by hand, headless (DISPLAY cleared). The engine's log goes to $XDG_DATA_HOME (a
// folder of its own under /tmp unless set).
#include <benchmark/benchmark.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <KorvexEngine.h>
#include <sndfile.h>

#include "EightVoiceFile.h"
#include "RenderDriver.h"
#include "WindowTestSupport.h"
#include "app/windows/RenderOfflineTemplate.h"
#include "engine/graph/GraphManager.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using windowtest::op;
using windowtest::operator+;

namespace {

constexpr int kRate = 44100;
constexpr uint32_t kBlock = 512;

fs::path workFolder()
{
    static const fs::path folder = midifile_bench::workFolder("kx-render-dialog-benchmark");
    return folder;
}

struct DialogRender {
    double toEnd = 0.0;       // press of "Render" to the player at the file's end
    double toClosed = 0.0;    // press of "Render" to the end of the render
    bool finished = false;
};

DialogRender renderThroughTheDialog(const std::string& midi, const std::string& wav)
{
    DialogRender result;
    std::atomic<bool> watching{false};
    std::atomic<bool> stop{false};
    Clock::time_point pressed;
    Clock::time_point atEnd;
    Clock::time_point closed;
    // The player's end, seen from outside the application thread without an opcode.
    std::thread watcher([&] {
        korvex::GraphManager* graph = korvex::GraphManager::getInstance();
        while (!stop.load()) {
            if (watching.load() && graph->isMIDIFileParked()) {
                atEnd = Clock::now();
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });

    result.finished = windowtest::runRenderDialog(
        windowtest::chooseFiles(midi, wav) +
            std::vector<UserScript::Step>{
                windowtest::onRender([&](HWND dialog) {
                    watching = true;
                    pressed = Clock::now();
                    return clickControl(dialog, korvex::samplerapp::kRenderStart);
                }),
                // The render has ended: the progress window gone, "Render" off.
                windowtest::onRender([&](HWND dialog) {
                    if (windowtest::shownWindow(L"Rendering") != nullptr || windowtest::renderEnabled(dialog))
                        return false;
                    closed = Clock::now();
                    return PostMessageW(dialog, WM_CLOSE, 0, 0) != FALSE;
                }),
            },
        120000);
    stop = true;
    watcher.join();
    result.toEnd = std::chrono::duration<double>(atEnd - pressed).count();
    result.toClosed = std::chrono::duration<double>(closed - pressed).count();
    result.finished = result.finished && atEnd > pressed;
    return result;
}

void BM_RenderDialog(benchmark::State& state)
{
    windowtest::ensureToolkit();
    const std::string midi = midifile_bench::writeEightVoiceFile((workFolder() / "eight-voices.mid").string());
    const std::string wav = (workFolder() / "eight-voices.wav").string();
    double speed = 0.0;
    double tail = 0.0;
    double dialog = 0.0;
    std::string error;
    const bool ready = op(KE_ENGINE_INITIALIZE) == KE_RESULT_DONE &&
                       op(KE_ENGINE_AUDIODEVICE_SETTINGS, 0, 0, kRate, kBlock) == KE_RESULT_DONE &&
                       op(KE_ENGINE_INSTRUMENT_ADD) == KE_RESULT_UNHANDLED;
    if (!ready)
        error = "engine or instrument not available";
    for (auto _ : state) {
        if (!error.empty())
            break;
        fs::remove(wav);
        const DialogRender render = renderThroughTheDialog(midi, wav);
        if (!render.finished) {
            error = "the dialog did not finish its render";
            break;
        }
        state.SetIterationTime(render.toEnd);
        speed += midifile_bench::kEightVoiceSeconds / render.toEnd;
        tail += static_cast<double>(midifile_bench::wavFrames(wav)) / kRate - midifile_bench::kEightVoiceSeconds;
        dialog += render.toClosed;
    }
    op(KE_ENGINE_SHUTDOWN);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["x_realtime"] = speed / n;
    state.counters["tail_seconds"] = tail / n;
    state.counters["dialog_seconds"] = dialog / n;
}
BENCHMARK(BM_RenderDialog)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
