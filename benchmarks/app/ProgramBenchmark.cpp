// The program zef-usb as its user starts it, headless, on a JACK dummy server of its own:
// - start to first sound: from exec until audio runs, the instrument is made and the
//   main window is shown (the default preset's look at the arguments, 534, is the last
//   step of showing it), read from the log line's millisecond stamp; first starts with
//   no preferences, starts with the preferences the first one stored, and with a stored
//   buffer size other than the default one, which the start looks for among the
//   device's sizes;
// - idle cost: the processor time of the whole process, as a share of one core, while the
//   main window is shown and audio runs with no notes; and while audio is stopped (no
//   audio device at all), where nothing may wait busily.
// Usage: app_program_benchmark [runs] [idle seconds]
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LogLines.h"
#include "ProgramRun.h"
#include "runtime/Registry.h"

namespace fs = std::filesystem;
using apptest::ProgramRun;

namespace {

const std::string kServer = "kxbench-" + std::to_string(getpid());
const std::string kHome = "/tmp/zef-usb-benchmark-" + std::to_string(getpid());

uint32_t nowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

std::string logPath() { return korvex::test::engineLogPathIn(kHome + "/data"); }

// The millisecond stamp of the first log line with that message; -1 while there is none.
int64_t stampOf(const std::string& message)
{
    for (const std::string& line : korvex::test::fileLines(logPath())) {
        if (korvex::test::messageOf(line) != message)
            continue;
        // L:0xWORD:TID:MS:message
        size_t at = 0;
        for (int i = 0; i < 3; ++i)
            at = line.find(':', at + 1);
        return std::stoll(line.substr(at + 1, line.find(':', at + 1) - at - 1));
    }
    return -1;
}

// User and system time of the process in clock ticks.
long processTicks(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::string rest = text.substr(text.rfind(')') + 2);
    std::vector<std::string> fields;
    size_t at = 0;
    while (at < rest.size()) {
        const size_t end = rest.find(' ', at);
        fields.push_back(rest.substr(at, end - at));
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    // After the name: state is field 3, utime 14 and stime 15 of the whole line.
    return std::stol(fields.at(11)) + std::stol(fields.at(12));
}

bool startProgram(ProgramRun& run, const std::string& server)
{
    fs::create_directories(kHome);
    return run.start(KX_BENCH_BIN_DIR "/zef-usb", {},
                     {{"DISPLAY", std::nullopt},
                      {"HOME", kHome},
                      {"XDG_CONFIG_HOME", kHome + "/config"},
                      {"XDG_DATA_HOME", kHome + "/data"},
                      {"JACK_NO_START_SERVER", "1"},
                      {"JACK_DEFAULT_SERVER", server}},
                     kHome + "/output.txt");
}

bool waitShown(ProgramRun& run)
{
    return apptest::eventually([&] { return !run.running() || stampOf("KE_ENGINE_APP_ARGUMENTS_GET") >= 0; }, 20000) &&
           run.running();
}

// One start: exec to the main window shown, in ms; -1 when it did not show.
double timedStart()
{
    fs::remove(logPath());
    ProgramRun run;
    const uint32_t exec = nowMs();
    if (!startProgram(run, kServer) || !waitShown(run))
        return -1;
    const double ms = static_cast<double>(static_cast<uint32_t>(stampOf("KE_ENGINE_APP_ARGUMENTS_GET")) - exec);
    run.signal(SIGTERM);
    run.wait(20000);
    return ms;
}

void report(const char* what, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%-44s min %6.1f ms  median %6.1f ms  max %6.1f ms  (%zu runs)\n", what, ms.front(), ms[ms.size() / 2],
                ms.back(), ms.size());
}

// Share of one core the whole process takes over seconds, once its window shows.
double idleShare(const std::string& server, double seconds)
{
    fs::remove_all(kHome);
    ProgramRun run;
    if (!startProgram(run, server) || !waitShown(run))
        return -1;
    usleep(2000000);   // past the start
    const long ticks = sysconf(_SC_CLK_TCK);
    const long before = processTicks(run.pid());
    const uint32_t from = nowMs();
    usleep(static_cast<useconds_t>(seconds * 1e6));
    const long after = processTicks(run.pid());
    const double elapsed = (nowMs() - from) / 1000.0;
    run.signal(SIGTERM);
    run.wait(20000);
    return 100.0 * (static_cast<double>(after - before) / static_cast<double>(ticks)) / elapsed;
}

std::string serverCommand(const char* what)
{
    return std::string(KX_BENCH_SOURCE_DIR "/tools/jack-server.sh ") + what + " " + kServer + " " + kHome +
           "-jack.pid >/dev/null";
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 10;
    const double idleSeconds = argc > 2 ? std::atof(argv[2]) : 10.0;
    if (std::system(serverCommand("start").c_str()) != 0) {
        std::fprintf(stderr, "the JACK dummy server did not start\n");
        return 1;
    }
    // The preferences of the program's registry, written here as a user's earlier run did.
    setenv("XDG_CONFIG_HOME", (kHome + "/config").c_str(), 1);
    std::vector<double> first, stored, otherSize;
    for (int i = 0; i < runs; ++i) {
        fs::remove_all(kHome);
        first.push_back(timedStart());
        stored.push_back(timedStart());
        korvex::writeRegistryDWORD(L"Software\\Ovak\\Zef USBSA", L"buffersize", 256, 0);
        otherSize.push_back(timedStart());
    }
    for (const auto* times : {&first, &stored, &otherSize})
        if (std::find(times->begin(), times->end(), -1.0) != times->end()) {
            std::fprintf(stderr, "a start did not show the main window\n");
            return 1;
        }
    report("start to first sound, no preferences:", first);
    report("start to first sound, stored preferences:", stored);
    report("start to first sound, stored buffer size 256:", otherSize);
    std::printf("%-44s %5.2f %% of one core over %.0f s\n", "idle, window shown, audio running:",
                idleShare(kServer, idleSeconds), idleSeconds);
    [[maybe_unused]] const int stopped = std::system(serverCommand("stop").c_str());
    std::printf("%-44s %5.2f %% of one core over %.0f s\n", "idle, window shown, no audio device:",
                idleShare("kxbench-absent", idleSeconds), idleSeconds);
    fs::remove_all(kHome);
    return 0;
}
