// What the tests of the application windows that engine code builds share: the toolkit
// set up as the program entry sets it up, the engine initialised in the test's own process
// with the stand-in Zuna instrument, MIDI files of the tests' own, and what the windows
// show.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include <KorvexEngine.h>

#include "EngineOp.h"
namespace korvex::KVX {
class MainWindow;
}

namespace windowtest {

// The toolkit's classes registered and both instance handles stored, once per process.
void ensureToolkit();

using korvex::test::op;
using korvex::test::arg;

// The engine for one test: initialised, rate and buffer size set, the instrument in slot 0
// (unless told otherwise); shut down at the end.
class EngineSession {
public:
    static constexpr int32_t kRate = 44100;
    static constexpr uint32_t kBlock = 441;
    explicit EngineSession(bool instrument = true);
    ~EngineSession();
    EngineSession(const EngineSession&) = delete;
    EngineSession& operator=(const EngineSession&) = delete;
    bool ready() const { return _ready; }

private:
    bool _ready = false;
};

// The instrument's main window as the program shows it (332), its toolkit object found
// through the window's user data; null when it was not shown.
korvex::KVX::MainWindow* showMainWindow();
// Destroys the main window (which deletes its panels) and takes the quit message it
// posts out of the queue, so that it ends no later loop.
void closeMainWindow(korvex::KVX::MainWindow* window);

// A file in the test's home folder, and its path as the file dialogs give it.
std::string testPath(const std::string& name);
std::wstring wide(const std::string& text);

// A format 0 file at 120 BPM in 4/4 (half a second a quarter note, division 480): a note
// of a quarter note at each of the quarter-note positions, on the given keys in turn, the
// track ending at endQuarters.
std::string writeNotes(const std::string& name, const std::vector<double>& quarters, double endQuarters);
// A file the engine refuses (a header with no ticks per quarter note).
std::string writeRefusedFile(const std::string& name);

// The shown top-level window of this thread with that title, or null.
HWND shownWindow(const wchar_t* title);
std::wstring textOf(HWND hwnd);
// The last message box as "caption|text"; "" when none was shown.
std::wstring lastBox();

}  // namespace windowtest
