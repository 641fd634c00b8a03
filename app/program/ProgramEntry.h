// The program entry: WinMain runs the whole program on the calling thread, which becomes
// the application thread. main() of zef-usb only hands over to it.
#pragma once

#include <windows.h>

#include <KorvexEngine.h>

// Hands the process's arguments to the engine, makes the application object, runs its
// start, message loop and exit, and deletes it. The command-line argument is not used:
// the arguments come from the process's own command line. Returns 0, or 1 when the
// instrument's main window could not be shown (the program then ends at once instead of
// waiting for a window that does not exist).
int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showFlag);

namespace korvex::samplerapp {

// The process's command line split into its arguments, the program's path first, each
// as UTF-8.
EngineArgumentList programArguments();

// The title of the instrument's main window: firm name, a blank, product name.
std::wstring mainWindowTitle();

}  // namespace korvex::samplerapp
