// CPU cost of the controller configuration window: the whole engine in this process
// plays the JACK device with the simulated controller's two MIDI ports, the instrument
// and its main window are up, and the configuration window is opened by the main
// window's command 2003. The process's CPU time (user + system, every thread) is
// measured over a stretch of the program's own message loop with the configuration
// window hidden, then with it shown, and printed as a share of one core.
//
// Run by hand, on a JACK server of its own (no real-time scheduling needed):
//   tools/jack-server.sh start kxbench /tmp/kxbench.pid
//   JACK_DEFAULT_SERVER=kxbench DISPLAY= build/benchmarks/config_view_benchmark [seconds]
//   JACK_DEFAULT_SERVER=kxbench xvfb-run -a build/benchmarks/config_view_benchmark [seconds]
//   tools/jack-server.sh stop kxbench /tmp/kxbench.pid
// Without DISPLAY the headless presenter draws; under xvfb-run the X11 presenter does.
#include <windows.h>

#include <kx/WindowPresenter.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <KorvexEngine.h>

#include "EngineOp.h"
#include "SimProcess.h"
#include "gui/Application.h"

using namespace korvex;

namespace {

using korvex::test::op;
using korvex::test::arg;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The program's message loop for the given time; a timer wakes it at the end.
void runLoop(double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, nullptr);
    MSG message{};
    while (std::chrono::steady_clock::now() < end && GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    KillTimer(nullptr, timer);
}

// The share of one core the process used while the loop ran.
double measure(double seconds)
{
    const double cpu = cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    runLoop(seconds);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return (cpuSeconds() - cpu) / wall * 100.0;
}

HWND windowTitled(const wchar_t* title)
{
    struct Search {
        const wchar_t* title;
        HWND found;
    } search{title, nullptr};
    EnumWindows(
        [](HWND hwnd, LPARAM context) -> BOOL {
            auto* s = reinterpret_cast<Search*>(context);
            wchar_t text[64] = {};
            GetWindowTextW(hwnd, text, 64);
            if (std::wstring(text) == s->title)
                s->found = hwnd;
            return s->found == nullptr;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool enableDevice(int32_t direction, const std::string& port)
{
    int32_t count = 0;
    op(KE_ENGINE_MIDIDEVICE_LIST, 0, arg(&count), 0, direction);
    std::vector<MIDIDeviceRecord> records(static_cast<size_t>(count));
    op(KE_ENGINE_MIDIDEVICE_LIST, arg(records.data()), arg(&count), count, direction);
    for (const MIDIDeviceRecord& record : records)
        if (std::string(record.name).find(port) != std::string::npos)
            return op(KE_ENGINE_MIDIDEVICE_ENABLE, 0, 0, record.id, 0) == KE_RESULT_DONE;
    return false;
}

bool playJack()
{
    int32_t count = 0;
    op(KE_ENGINE_AUDIODEVICE_LIST, 0, arg(&count));
    std::vector<AudioDeviceRecord> records(static_cast<size_t>(count));
    op(KE_ENGINE_AUDIODEVICE_LIST, arg(records.data()), arg(&count), count);
    for (const AudioDeviceRecord& record : records)
        if (record.hostApi == KE_HOSTAPI_JACK)
            return op(KE_ENGINE_AUDIODEVICE_SET, 0, 0, record.id) == KE_RESULT_DONE &&
                   op(KE_ENGINE_AUDIODEVICE_SETTINGS, 0, 0, 48000, 256) == KE_RESULT_DONE;
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
    // The engine's log and the user's registry stay out of the user's folders.
    const std::string home = std::string(KX_BENCH_HOME);
    ::mkdir(home.c_str(), 0755);
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    ::setenv("KX_BIN_DIR", KX_BIN_DIR_PATH, 0);

    zefsimtest::SimProcess sim;
    if (!sim.start({"--client-name", "zefbench", "--firmware", "12.34"})) {
        std::fprintf(stderr, "zef-sim did not start (is the JACK server up?)\n");
        return 1;
    }
    static KVX::Application application;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    KVX::Application::setInstance(instance);
    setProgramInstance(instance);
    application.init();

    op(KE_ENGINE_INITIALIZE);
    if (!playJack() || !enableDevice(0, sim.readyValue("output")) || !enableDevice(1, sim.readyValue("input")) ||
        op(KE_ENGINE_AUDIO_START) != KE_RESULT_DONE) {
        std::fprintf(stderr, "no JACK device or controller ports\n");
        return 1;
    }
    op(KE_ENGINE_INSTRUMENT_ADD);
    op(KE_ENGINE_CUSTOM_MODULE_ADD);
    op(KE_ENGINE_INSTRUMENT_GUI_SHOW);
    HWND main = windowTitled(L"Ovak Zef USB");
    if (main == nullptr) {
        std::fprintf(stderr, "no main window\n");
        return 1;
    }
    runLoop(1.0);
    const double withoutWindow = measure(seconds);

    PostMessageW(main, WM_COMMAND, 2003, 0);
    runLoop(1.0);
    HWND configuration = windowTitled(L"Zef Configuration");
    if (configuration == nullptr || !IsWindowVisible(configuration)) {
        std::fprintf(stderr, "no configuration window\n");
        return 1;
    }
    const double withWindow = measure(seconds);
    const std::string asked = sim.state()["dumpRequests"];

    std::printf("presenter %s, %.0f s each, JACK 48000 Hz / 256 frames, instrument and main window up\n",
                kxGetPresenterName(), seconds);
    std::printf("process CPU, configuration window not yet opened: %5.2f %% of one core\n", withoutWindow);
    std::printf("process CPU, configuration window shown:          %5.2f %% of one core\n", withWindow);
    std::printf("controller asked for its set-up %s times\n", asked.c_str());

    op(KE_ENGINE_AUDIO_STOP);
    op(KE_ENGINE_SHUTDOWN);
    application.exit();
    sim.command("quit");
    sim.wait(5000);
    return 0;
}
