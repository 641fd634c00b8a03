// A program of the build run as a child process, as a user or a script runs it: its
// standard output and error go to one file, its environment is the test's own with some
// values replaced or removed.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace apptest {

class ProgramRun {
public:
    ProgramRun() = default;
    // A child still running is killed.
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // environment: name -> value; a value of std::nullopt removes the variable. With
    // ownGroup the child leads a process group of its own, which signalGroup reaches
    // whole, as a terminal's Ctrl+C or timeout(1) reaches a command and its children.
    bool start(const std::string& program, const std::vector<std::string>& arguments,
               const std::map<std::string, std::optional<std::string>>& environment, const std::string& outputFile,
               bool ownGroup = false);
    // The exit code once the child has ended (128 + n when signal n ended it), -1 when it
    // still runs after timeoutMs.
    int wait(int timeoutMs);
    bool running();
    void signal(int number);
    void signalGroup(int number);
    pid_t pid() const { return _pid; }
    // What the child wrote so far.
    std::string output() const;

private:
    pid_t _pid = -1;
    bool _ended = false;
    bool _ownGroup = false;
    int _exitCode = -1;
    std::string _outputFile;
};

// True once condition() holds, polled every 10 ms; false when timeoutMs passed first.
template <typename Condition>
bool eventually(Condition condition, int timeoutMs);

}  // namespace apptest

#include <chrono>
#include <thread>

template <typename Condition>
bool apptest::eventually(Condition condition, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}
