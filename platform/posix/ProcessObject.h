// A started program behind a process handle. One watcher thread per process waits for
// its end (without reaping it first), records the exit code and only then reaps it,
// both under the WaitHub's lock, so that while the object says it runs its pid names
// that process and no other.
#pragma once

#include "Waitable.h"

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace korvex::platform {

class ProcessObject : public Waitable {
public:
    explicit ProcessObject(pid_t pid);

    bool isSignalled(DWORD threadId) const override;
    bool acquire(DWORD threadId) override;

    // Starts a program: file is run as given when it holds a "/", else searched on PATH.
    // environment null inherits this process's. Returns null with a Win32 error.
    static std::shared_ptr<ProcessObject> spawn(const std::string& file, const std::vector<std::string>& arguments,
                                                const std::vector<std::string>* environment,
                                                const std::string& folder, DWORD& error);

    pid_t pid() const { return _pid; }
    // With the hub's lock held.
    bool hasEnded() const { return _ended; }
    DWORD exitCode() const { return _exitCode; }
    // With the hub's lock held: kills the process; its exit code will be code.
    bool terminate(DWORD code);

private:
    void watch();

    pid_t _pid;
    bool _ended = false;
    bool _terminated = false;
    DWORD _terminationCode = 0;
    DWORD _exitCode = STILL_ACTIVE;
};

} // namespace korvex::platform
