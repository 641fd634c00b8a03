/*
 * Forks and execs a child, then follows it by its pid until it has been reaped. wait notices a
 * normal end: it polls waitpid without blocking, records the exit code and sets _ended, and
 * running is built on it. That flag keeps signal and the destructor away from a pid the system may
 * have given to another process since.
 */
#include "ProgramRun.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace apptest {

ProgramRun::~ProgramRun()
{
    if (_pid > 0 && !_ended) {
        kill(_pid, SIGKILL);
        // Blocks until the killed child is reaped, so no zombie is left behind.
        waitpid(_pid, nullptr, 0);
    }
}

bool ProgramRun::start(const std::string& program, const std::vector<std::string>& arguments,
                       const std::map<std::string, std::optional<std::string>>& environment,
                       const std::string& outputFile, bool ownGroup)
{
    _outputFile = outputFile;
    _ownGroup = ownGroup;
    _ended = false;
    _exitCode = -1;
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // These pointers reach into the strings of words, so words must be complete before the loop
    // and stay unchanged until execv.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    // Opened before the fork so that a failure reaches the caller as false. O_CLOEXEC closes this
    // descriptor at exec, while the dup2 copies stay open and share one file offset, so output and
    // errors do not overwrite each other.
    const int output = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (output < 0)
        return false;
    _pid = fork();
    if (_pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);   // never outlive a crashed test
        if (ownGroup)
            setpgid(0, 0);
        // The child starts with the default signal handling and mask, as from a shell.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (const auto& [name, value] : environment) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        const int input = open("/dev/null", O_RDONLY);
        dup2(input, STDIN_FILENO);
        dup2(output, STDOUT_FILENO);
        dup2(output, STDERR_FILENO);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails. start has returned true by then, so the failure shows as
        // exit code 127 from wait.
        _exit(127);
    }
    close(output);
    if (_pid > 0 && ownGroup)
        setpgid(_pid, _pid);   // also here, so that no signal of ours comes before the child's own call
    return _pid > 0;
}

int ProgramRun::wait(int timeoutMs)
{
    if (_ended)
        return _exitCode;
    if (_pid <= 0)
        return -1;
    const bool ended = eventually(
        [this] {
            int status = 0;
            const pid_t done = waitpid(_pid, &status, WNOHANG);
            if (done != _pid)
                return false;
            // An exit with 0 gives 0; an end by SIGKILL (9) gives 137.
            _exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            _ended = true;
            return true;
        },
        timeoutMs);
    return ended ? _exitCode : -1;
}

// With a timeout of 0 the condition is still checked once, and that check reaps a child that has
// ended.
bool ProgramRun::running() { return _pid > 0 && wait(0) == -1; }

void ProgramRun::signal(int number)
{
    if (_pid > 0 && !_ended)
        kill(_pid, number);
}

void ProgramRun::signalGroup(int number)
{
    if (_pid > 0 && _ownGroup)
        kill(-_pid, number);
}

std::string ProgramRun::output() const
{
    std::ifstream file(_outputFile, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace apptest
