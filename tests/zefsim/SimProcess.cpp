#include "SimProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace zefsimtest {

namespace {
using Clock = std::chrono::steady_clock;

int remainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? int(left.count()) : 0;
}
} // namespace

std::string uniqueClientName(const std::string& stem)
{
    static int counter = 0;
    return stem + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

std::string SimProcess::programPath()
{
    const char* dir = std::getenv("KX_BIN_DIR");
    return std::string(dir ? dir : ".") + "/zef-sim";
}

SimProcess::~SimProcess()
{
    if (_pid > 0 && !_ended) {
        kill(_pid, SIGKILL);
        waitpid(_pid, nullptr, 0);
    }
    if (_toChild >= 0)
        close(_toChild);
    if (_fromChild >= 0)
        close(_fromChild);
}

bool SimProcess::start(const std::vector<std::string>& arguments, bool waitReady)
{
    int input[2], output[2];
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0)
        return false;
    const std::string path = programPath();
    std::vector<std::string> words{path};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    _pid = fork();
    if (_pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlive a crashed test
        dup2(input[0], STDIN_FILENO);
        dup2(output[1], STDOUT_FILENO);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    close(input[0]);
    close(output[1]);
    _toChild = input[1];
    _fromChild = output[0];
    if (_pid < 0)
        return false;
    if (!waitReady)
        return true;
    const auto line = readLine(10000);
    if (!line || line->rfind("ready ", 0) != 0)
        return false;
    _readyLine = *line;
    return true;
}

std::string SimProcess::readyValue(const std::string& key) const
{
    // Values may hold blanks ("x:Zef USB MIDI In"); each runs up to the next " key=".
    static const char* const keys[] = {" client=", " input=", " output=", " firmware="};
    const std::string marker = " " + key + "=";
    const size_t start = _readyLine.find(marker);
    if (start == std::string::npos)
        return "";
    const size_t valueStart = start + marker.size();
    size_t end = _readyLine.size();
    for (const char* other : keys) {
        const size_t at = _readyLine.find(other, valueStart);
        if (at != std::string::npos && at < end)
            end = at;
    }
    return _readyLine.substr(valueStart, end - valueStart);
}

std::optional<std::string> SimProcess::readLine(int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const size_t end = _pending.find('\n');
        if (end != std::string::npos) {
            std::string line = _pending.substr(0, end);
            _pending.erase(0, end + 1);
            return line;
        }
        pollfd fd{_fromChild, POLLIN, 0};
        if (poll(&fd, 1, remainingMs(deadline)) <= 0)
            return std::nullopt;
        char buffer[4096];
        const ssize_t got = read(_fromChild, buffer, sizeof buffer);
        if (got <= 0)
            return std::nullopt;
        _pending.append(buffer, size_t(got));
    }
}

std::vector<std::string> SimProcess::command(const std::string& line, int timeoutMs)
{
    const std::string text = line + "\n";
    if (write(_toChild, text.data(), text.size()) != ssize_t(text.size()))
        return {};
    std::vector<std::string> lines;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (auto reply = readLine(remainingMs(deadline))) {
        lines.push_back(*reply);
        if (reply->rfind("ok", 0) == 0 || reply->rfind("error", 0) == 0)
            return lines;
    }
    return {};
}

std::map<std::string, std::string> SimProcess::state()
{
    std::map<std::string, std::string> values;
    for (const std::string& line : command("state")) {
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

void SimProcess::signal(int number)
{
    if (_pid > 0 && !_ended)
        kill(_pid, number);
}

void SimProcess::closeInput()
{
    if (_toChild >= 0) {
        close(_toChild);
        _toChild = -1;
    }
}

int SimProcess::wait(int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!_ended) {
        int status = 0;
        const pid_t done = waitpid(_pid, &status, WNOHANG);
        if (done == _pid) {
            _ended = true;
            _exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        if (remainingMs(deadline) == 0)
            return -1;
        usleep(10000);
    }
    return _exitCode;
}

} // namespace zefsimtest
