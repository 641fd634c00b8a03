// The end of a process whose installation can't be used (no data folder, no engine
// library): the modules and the configuration window show their message, then call this.
//
// Application thread only.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace korvex {

// The exit code of a process ended for an unusable installation.
constexpr int kInstallationExitCode = 1;

// Ends the process without running exit handlers: the audio callback may still be
// rendering on its own thread, and the static objects it uses must outlive it. The log
// lines are flushed first.
[[noreturn]] inline void endProcessForInstallation()
{
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(kInstallationExitCode);
}

}  // namespace korvex
