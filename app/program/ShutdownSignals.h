// Interrupt and terminate signals (SIGINT, SIGTERM) as a request to close the program's
// main window, so that the program ends as when its user closes it: the window goes, the
// message loop ends and the exit sequence stores the preferences and shuts the engine
// down.
//
// While the object lives, each of the two signals is caught once; a second one of the
// same kind ends the process at once, the default way, for a program that no longer
// answers. The signal handler only writes one byte into a pipe. A watcher thread of the
// object reads it, looks for the main window (a top-level window of the application
// thread with the given title that is no dialog: the message boxes share the title) and
// posts WM_CLOSE to it, or, while there is none, WM_QUIT to the application thread, so
// that a start still under way ends as soon as its message loop runs.
//
// Construct and destroy on the application thread, once it has its message queue; one
// object at a time in the process.
#pragma once

#include <windows.h>

#include <signal.h>

#include <atomic>
#include <string>
#include <thread>

namespace korvex::samplerapp {

class ShutdownSignals {
public:
    ShutdownSignals(DWORD applicationThread, std::wstring mainWindowTitle);
    // Puts the previous handlers back and ends the watcher.
    ~ShutdownSignals();

    // Signals handled so far (watcher thread writes, any thread reads).
    int handled() const { return _handled.load(); }

    ShutdownSignals(const ShutdownSignals&) = delete;
    ShutdownSignals& operator=(const ShutdownSignals&) = delete;

private:
    static void onSignal(int number);
    void watch();
    void closeMainWindow(int number);

    DWORD _applicationThread;
    std::wstring _title;
    int _pipe[2] = {-1, -1};
    struct sigaction _savedInterrupt {};
    struct sigaction _savedTerminate {};
    std::atomic<int> _handled{0};
    std::thread _watcher;
};

}  // namespace korvex::samplerapp
