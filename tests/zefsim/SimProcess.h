#pragma once
// Runs zef-sim as a child process and talks to it through its standard input and
// output, as an end-to-end test drives it.

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zefsimtest {

class SimProcess {
public:
    SimProcess() = default;
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    static std::string programPath();   // $KX_BIN_DIR/zef-sim

    // Starts the program with these arguments; with waitReady, waits for its "ready"
    // line (false when it ends or stays silent instead).
    bool start(const std::vector<std::string>& arguments, bool waitReady = true);
    const std::string& readyLine() const { return _readyLine; }
    // The value of "key=" in the ready line ("client", "input", "output", "firmware").
    std::string readyValue(const std::string& key) const;

    // One line of standard output, without its end; nothing when timeoutMs passes first
    // or the output has ended.
    std::optional<std::string> readLine(int timeoutMs);
    // Sends a command; returns the lines of its answer, the last being "ok..." or
    // "error..." (empty when no answer came).
    std::vector<std::string> command(const std::string& line, int timeoutMs = 5000);
    // The "state" command as key -> value.
    std::map<std::string, std::string> state();

    void signal(int number);
    void closeInput();
    // The exit code once it has ended, -1 when it was still running at timeoutMs
    // (or died from a signal).
    int wait(int timeoutMs);
    pid_t pid() const { return _pid; }

private:
    pid_t _pid = -1;
    int _toChild = -1;
    int _fromChild = -1;
    std::string _pending;
    std::string _readyLine;
    int _exitCode = -1;
    bool _ended = false;
};

// Unique JACK client names for this test process.
std::string uniqueClientName(const std::string& stem);

} // namespace zefsimtest
