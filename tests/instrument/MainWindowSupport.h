// What the main-window tests share: the toolkit set up as the program entry sets it up,
// a machine registry of the test's own that names the stand-in Zuna engine and a data
// folder (with or without the instrument view's description), the main window and its
// recorder panel found through the window system, menu commands and file dialogs
// answered by injected input, and the instrument's state chunk read and set through
// engineOpcode.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "DialogDriver.h"
#include "EngineOp.h"

namespace korvex::mainwindowtest {

using korvex::test::op;
using korvex::test::arg;

std::string env(const char* name);
std::string narrowPath(const std::wstring& path);
std::wstring widePath(const std::string& path);

// Once per process: the toolkit's instance handles and window classes, and the machine
// registry in the test's home folder. Two data folders: one with everything the program
// installs (the view's description, the button pictures, default.zuna), one without the
// view's description.
void setUpProgram();
std::string dataFolderWithView();
std::string dataFolderWithoutView();
// The data folder the next instrument add (330) reads from the registry.
void useDataFolder(const std::string& folder);
// The user's own default preset (in the application-data folder).
std::string userDefaultPreset();

// The program's main windows ("Ovak Zef USB") that exist; the one of them, or null.
std::vector<HWND> mainWindows();
HWND mainWindow();
// Destroys every main window and takes the quit request their going posts off the queue.
void closeMainWindows();
// Runs the loop until nothing is waiting, then removes a posted quit request.
void settle(DWORD ms = 2000);
// Shows the instrument's main window (KE_ENGINE_INSTRUMENT_GUI_SHOW) and settles for up
// to ms: the window, or null when the engine refused or no single main window came.
HWND showMainWindow(DWORD ms = 2000);

// The recorder panel and its controls, found by their places in the panel.
struct Recorder {
    HWND panel = nullptr;
    HWND record = nullptr;
    HWND stop = nullptr;
    HWND choose = nullptr;
    HWND label = nullptr;
    bool found() const { return panel && record && stop && choose && label; }
    // "record stop choose" enabled states as e.g. "+-+".
    std::string enabled() const;
    std::wstring text() const;
};
Recorder recorderOf(HWND window);
// The instrument view's window: the main window's child that is not the recorder panel.
HWND viewOf(HWND window);

// A window's rectangle in the client coordinates of another.
RECT rectIn(HWND window, HWND in);
// An injected click in the middle of the window.
bool clickMiddle(HWND hwnd);

// Opens the bar's menu at barIndex with an injected click; the steps that follow (the
// first usually menuItem) run inside the menu loop and the dialogs it opens.
void openMenu(HWND window, int barIndex);
// A step: clicks item `position` of the popup once that popup is shown.
UserScript::Step menuItem(HWND window, int barIndex, int position);
// A step: types path into the file dialog's name box and presses OK; cancel presses
// Cancel.
UserScript::Step choose(const std::wstring& path);
UserScript::Step cancel();
// Runs the loop until the script has finished (or timed out), then until idle.
bool run(UserScript& script);
// The menu command at barIndex, position through injected input, with the steps after
// it (a file dialog's answer).
bool menuCommand(HWND window, int barIndex, int position, std::vector<UserScript::Step> after = {});

// The instrument's state chunk in slot 0, and a chunk set into it (true when taken).
std::vector<uint8_t> currentChunk();
bool setChunk(const std::vector<uint8_t>& chunk);
// A valid chunk whose master gain is the given value, so presets tell apart.
std::vector<uint8_t> chunkWithGain(float gain);

std::vector<uint8_t> readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// The engine's log entries ("I" + message, ...), as the instrument tests read them; those
// from the given count of entries on.
std::vector<std::string> logEntries(size_t from = 0);

}  // namespace korvex::mainwindowtest
