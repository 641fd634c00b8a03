// An engine that plays and records on a JACK dummy server of its own, whose server is
// stopped or killed under it: the engine notices, logs that the device was lost, and
// audio stop and shutdown return at once; the take recorded so far reads back; and an
// engine started on a new server of the same name plays again.
//
// Each engine runs in a child process of its own: PortAudio keeps its gone JACK server
// until the process ends (see PortAudioJackClient.h), and a child that hangs is killed
// here instead of hanging the test. The server has a fixed name, since a killed server
// keeps its place in JACK's list of servers until one of the same name starts again.
#include <poll.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "AudioTestSupport.h"

using namespace korvex;
using namespace korvex::audiotest;

namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

const std::string& serverName()
{
    static const std::string name = environment("JACK_DEFAULT_SERVER");
    return name;
}

std::string pidFile() { return environment("KX_TEST_HOME") + "/lost-server.pid"; }

bool serverScript(const std::string& command)
{
    const std::string line = environment("KX_SOURCE_DIR") + "/tools/jack-server.sh " + command + " " +
                             serverName() + " " + pidFile() + " >/dev/null 2>&1";
    return std::system(line.c_str()) == 0;
}

// Starts the server, trying again while others' servers may still hold all of JACK's
// places for servers.
bool startServer()
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (serverScript("start"))
            return true;
        sleep(2);
    }
    return false;
}

std::string serverLog()
{
    std::ifstream log(pidFile() + ".log");
    std::stringstream text;
    text << log.rdbuf();
    return text.str();
}

pid_t serverPid()
{
    pid_t pid = 0;
    std::ifstream(pidFile()) >> pid;
    return pid;
}

// Ends the server with the signal and waits until it is gone.
bool endServer(int signal)
{
    const pid_t pid = serverPid();
    if (pid <= 0 || kill(pid, signal) != 0)
        return false;
    for (int i = 0; i < 500; ++i) {
        if (kill(pid, 0) != 0 && errno == ESRCH)
            return true;
        usleep(10000);
    }
    return false;
}

// The engine's part, in the child: messages to the parent go through the pipe as lines.
class Child {
public:
    Child(int toParent, int fromParent) : _out(toParent), _in(fromParent) {}

    void say(const std::string& line)
    {
        const std::string text = line + "\n";
        if (write(_out, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            _exit(3);
    }
    void await()
    {
        char c = 0;
        if (read(_in, &c, 1) != 1)
            _exit(4);
    }

    // Initialises the engine on the server's device at 48000 Hz and 256 frames and plays;
    // with a take path, records into it.
    bool play(const std::string& take)
    {
        nameJackClient();
        if (op(KE_ENGINE_INITIALIZE) != KE_RESULT_DONE)
            return fail("initialize");
        int32_t id = -1;
        for (const AudioDeviceRecord& record : listDevices())
            if (record.hostApi == KE_HOSTAPI_JACK)
                id = record.id;
        if (id < 0 || op(KE_ENGINE_AUDIODEVICE_SET, 0, 0, id) != KE_RESULT_DONE ||
            op(KE_ENGINE_AUDIODEVICE_SETTINGS, 0, 0, 48000, 256) != KE_RESULT_DONE)
            return fail("device");
        engineInstance()->addClockPreListener(&_blocks);
        if (!take.empty() &&
            (op(KE_ENGINE_RECORDING_FILE_SET, arg(take.c_str()), 0, 0, 16) != KE_RESULT_DONE ||
             op(KE_ENGINE_RECORDING_START) != KE_RESULT_DONE))
            return fail("recording");
        if (op(KE_ENGINE_AUDIO_START) != KE_RESULT_DONE)
            return fail("start");
        // A fifth of a second of blocks: 37.5 of 256 frames.
        for (int i = 0; i < 200 && _blocks.blocks() < 38; ++i)
            waitMs(10);
        if (_blocks.blocks() < 38)
            return fail("blocks");
        say("blocks " + std::to_string(_blocks.blocks()));
        return true;
    }

    // After the server went away: the status poll notices, then stop and shutdown.
    void stopAfterTheLoss()
    {
        const uint64_t blocks = _blocks.blocks();
        bool logged = false;
        for (int i = 0; i < 300 && !logged; ++i) {
            op(KE_ENGINE_STATUS_POLL);
            logged = countContaining(engineLogMessages(), "system was lost while playing") > 0;
            if (!logged)
                waitMs(10);
        }
        say(std::string("lost ") + (logged ? "1" : "0"));
        say("blocks-after " + std::to_string(_blocks.blocks() - blocks));
        const auto stopStart = std::chrono::steady_clock::now();
        const int32_t stopped = op(KE_ENGINE_AUDIO_STOP);
        say("stop " + std::to_string(stopped) + " " + std::to_string(msSince(stopStart)));
        say("record-stop " + std::to_string(op(KE_ENGINE_RECORDING_STOP)));
        engineInstance()->removeClockPreListener(&_blocks);
        const auto shutdownStart = std::chrono::steady_clock::now();
        op(KE_ENGINE_SHUTDOWN);
        say("shutdown " + std::to_string(msSince(shutdownStart)));
        const std::vector<std::string> messages = engineLogMessages();
        say("left-open " + std::to_string(countContaining(messages, "PortAudio is left open")));
        say("abandoned " + std::to_string(countContaining(messages, "the stream of the lost device is left open")));
    }

    void stopAndShutDown()
    {
        say("stop " + std::to_string(op(KE_ENGINE_AUDIO_STOP)));
        engineInstance()->removeClockPreListener(&_blocks);
        op(KE_ENGINE_SHUTDOWN);
        say("left-open " + std::to_string(countContaining(engineLogMessages(), "PortAudio is left open")));
    }

private:
    static long msSince(std::chrono::steady_clock::time_point start)
    {
        return static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    }
    bool fail(const std::string& what)
    {
        say("failed " + what);
        return false;
    }

    int _out;
    int _in;
    BlockCounter _blocks{256};
};

// The parent's side: runs a child, and reads its lines until it ends or the time is up,
// when it is killed.
class ChildRun {
public:
    template <typename Body>
    explicit ChildRun(Body body)
    {
        int up[2];
        int down[2];
        if (pipe(up) != 0 || pipe(down) != 0)
            return;
        _pid = fork();
        _child = _pid;
        if (_pid == 0) {
            close(up[0]);
            close(down[1]);
            Child child(up[1], down[0]);
            body(child);
            _exit(0);
        }
        close(up[1]);
        close(down[0]);
        _in = up[0];
        _out = down[1];
    }
    ~ChildRun()
    {
        if (_pid > 0) {
            kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
        }
        if (_in >= 0)
            close(_in);
        if (_out >= 0)
            close(_out);
        // JACK removes a client's semaphore when the client closes; the engine never
        // closes the client of a gone server, so its semaphore would stay behind.
        std::error_code error;
        const std::string mine = "_" + serverName() + "_kxaudio-" + std::to_string(_child);
        for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", error)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("jack_sem.", 0) == 0 && name.size() >= mine.size() &&
                name.compare(name.size() - mine.size(), mine.size(), mine) == 0)
                std::filesystem::remove(entry.path(), error);
        }
    }

    bool started() const { return _pid > 0; }
    void go()
    {
        const char c = 'g';
        EXPECT_EQ(write(_out, &c, 1), 1);
    }
    // The value of the child's next line that starts with the key; "" when it ends or
    // falls silent for timeoutMs.
    std::string value(const std::string& key, int timeoutMs = 10000)
    {
        for (;;) {
            const size_t end = _text.find('\n');
            if (end != std::string::npos) {
                const std::string line = _text.substr(0, end);
                _text.erase(0, end + 1);
                _lines += line + "; ";
                if (line.rfind(key + " ", 0) == 0)
                    return line.substr(key.size() + 1);
                continue;
            }
            pollfd waiting{_in, POLLIN, 0};
            if (poll(&waiting, 1, timeoutMs) <= 0)
                return "";
            char buffer[256];
            const ssize_t n = read(_in, buffer, sizeof buffer);
            if (n <= 0)
                return "";
            _text.append(buffer, static_cast<size_t>(n));
        }
    }
    // The child's exit status once it has ended within timeoutMs; -1 when it had to be
    // killed.
    int exitStatus(int timeoutMs = 10000)
    {
        for (int waited = 0; waited < timeoutMs; waited += 10) {
            int status = 0;
            if (waitpid(_pid, &status, WNOHANG) == _pid) {
                _pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            usleep(10000);
        }
        return -1;
    }
    const std::string& lines() const { return _lines; }

private:
    pid_t _pid = -1;
    pid_t _child = -1;
    int _in = -1;
    int _out = -1;
    std::string _text;
    std::string _lines;
};

struct Loss {
    const char* name;
    int signal;
};

class LostServer : public ::testing::TestWithParam<Loss> {
protected:
    void SetUp() override { ASSERT_TRUE(startServer()) << "the test's own server " << serverName() << ": " << serverLog(); }
    void TearDown() override { serverScript("stop"); }
};

TEST_P(LostServer, StopAndShutdownReturnTheTakeReadsAndANewServerPlays)
{
    const std::string take = environment("KX_TEST_HOME") + "/lost-" + GetParam().name + ".wav";
    std::filesystem::remove(take);
    {
        ChildRun run([&](Child& child) {
            if (!child.play(take))
                return;
            child.await();
            child.stopAfterTheLoss();
        });
        ASSERT_TRUE(run.started());
        ASSERT_NE(run.value("blocks"), "") << run.lines();
        ASSERT_TRUE(endServer(GetParam().signal));
        run.go();
        EXPECT_EQ(run.value("lost"), "1") << "the log says the device was lost; " << run.lines();
        EXPECT_EQ(run.value("blocks-after"), "0") << run.lines();
        const std::string stop = run.value("stop");
        ASSERT_NE(stop, "") << "audio stop returns; " << run.lines();
        std::istringstream stopped(stop);
        int stopResult = -1;
        long stopMs = -1;
        stopped >> stopResult >> stopMs;
        EXPECT_EQ(stopResult, KE_RESULT_DONE);
        EXPECT_LT(stopMs, 1000);
        RecordProperty("stop_ms", std::to_string(stopMs));
        EXPECT_EQ(run.value("record-stop"), std::to_string(KE_RESULT_DONE)) << run.lines();
        const std::string shutdown = run.value("shutdown");
        ASSERT_NE(shutdown, "") << "shutdown returns; " << run.lines();
        EXPECT_LT(std::stol(shutdown), 1000);
        RecordProperty("shutdown_ms", shutdown);
        EXPECT_EQ(run.value("left-open"), "1") << run.lines();
        EXPECT_EQ(run.value("abandoned"), "1") << run.lines();
        EXPECT_EQ(run.exitStatus(), 0) << "the program ends; " << run.lines();
    }

    SF_INFO info{};
    SNDFILE* file = sf_open(take.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    sf_close(file);
    EXPECT_EQ(info.samplerate, 48000);
    EXPECT_GE(info.frames, 38 * 256) << "the blocks played before the loss";

    // A server of the same name, and a new engine on it.
    serverScript("stop");
    ASSERT_TRUE(startServer()) << serverLog();
    ChildRun again([](Child& child) {
        if (child.play(""))
            child.stopAndShutDown();
    });
    ASSERT_TRUE(again.started());
    EXPECT_NE(again.value("blocks"), "") << again.lines();
    EXPECT_EQ(again.value("stop"), std::to_string(KE_RESULT_DONE)) << again.lines();
    EXPECT_EQ(again.value("left-open"), "0") << again.lines();
    EXPECT_EQ(again.exitStatus(), 0) << again.lines();
}

INSTANTIATE_TEST_SUITE_P(Engine, LostServer,
                         ::testing::Values(Loss{"stopped", SIGTERM}, Loss{"killed", SIGKILL}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
