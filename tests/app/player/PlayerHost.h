// The MIDI file player panel attached to the instrument's main window, as a test attaches
// it (the program builds none): the window grows by a strip below its recorder panel and
// the panel sits in it. The controls are found by their ids inside the panel, and driven
// by injected clicks and drags.
#pragma once

#include <windows.h>

#include <string>

namespace korvex::KVX {
class MainWindow;
}
namespace korvex::samplerapp {
class MIDIFilePlayerGUI;
}

namespace windowtest {

class PlayerHost {
public:
    // With the engine initialised and the instrument in slot 0.
    PlayerHost();
    // Closes the main window, which deletes the panel.
    ~PlayerHost();
    PlayerHost(const PlayerHost&) = delete;
    PlayerHost& operator=(const PlayerHost&) = delete;

    bool ready() const { return _panel != nullptr; }
    korvex::samplerapp::MIDIFilePlayerGUI& panel() { return *_panel; }
    korvex::KVX::MainWindow* window() const { return _window; }

    HWND control(int id) const;
    bool enabled(int id) const;
    std::wstring label() const;
    int sliderValue() const;
    // Clicks the control and lets the message loop handle it.
    void click(int id);
    // Drags the slider's thumb by dx pixels.
    void dragSlider(int dx);
    // The choose button, then the path typed into the open dialog. False when the dialog
    // did not take it.
    bool chooseFile(const std::string& path);

private:
    korvex::KVX::MainWindow* _window = nullptr;
    korvex::samplerapp::MIDIFilePlayerGUI* _panel = nullptr;
};

}  // namespace windowtest
