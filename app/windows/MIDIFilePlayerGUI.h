// The MIDI file player panel: a strip of controls for the engine's MIDI file player (play,
// stop, choose a Standard MIDI File, back to the start), a position slider and a label
// with the file's name. Presses and slider moves become the engine's player opcodes.
//
// States (controls enabled):
//   no file (at the start, after a refused file)  choose                      label "Empty"
//   loaded, stopped                               play, back, slider, choose  label: the file's name
//   playing                                       stop, back, slider, choose  label: the file's name
// A file the engine refuses leaves the panel in "no file" and is forgotten: the engine has
// let go of the file it held, and loadFile never tries the refused one again.
//
// The instrument's main window holds the panel as its player part: its timer shows the
// player's position in the slider (through getSlider, skipping this panel's own listener)
// and stops and rewinds the panel at the end of the file; it has the panel load its file
// again when offline rendering ends. The program's main window builds no such panel.
//
// The panel and its controls belong to their native windows; this object only points at
// them. The main window owns the object and deletes it when its native window goes,
// before the controls go; the destructor does not stop the player.
//
// Application thread only: the constructor, the presses, the slider's moves and the main
// window's calls. The player itself runs in the engine's block processing.
#pragma once

#include <string>

#include "app/windows/ButtonStrip.h"
#include "app/windows/PlayerPanel.h"
#include "gui/SliderListener.h"

namespace korvex::KVX {
class NativeSlider;
}  // namespace korvex::KVX

namespace korvex::samplerapp {

class MIDIFilePlayerGUI : public ButtonStrip, public KVX::SliderListener, public PlayerPanel {
public:
    static constexpr float kWidth = 465.0f;
    // The buttons: 1001 play, 1002 stop, 1003 choose a file, 1004 back to the start.
    static constexpr int kPlayId = 1001;
    static constexpr int kStopId = 1002;
    static constexpr int kChooseId = 1003;
    static constexpr int kBackId = 1004;
    static constexpr int kSliderId = 1011;

    // Builds the panel at (x, y) of the main window's client area; the buttons' pictures
    // come from dataFolder + "/GUI/".
    MIDIFilePlayerGUI(KVX::Window* mainWindow, float x, float y, const std::wstring& dataFolder);
    ~MIDIFilePlayerGUI() override;

    // The user moved the slider: the player seeks to that percentage of the file.
    void sliderMoved(int controlId, int position) override;

    void play();
    void stop() override;
    // Back to the start; the buttons stay as they are.
    void rewind() override;
    // The open dialog "Select a MIDI file" on the main window, then the chosen file
    // loaded; a cancel changes nothing.
    void chooseFile();
    // Loads the stored file (nothing without one) and shows it loaded and stopped.
    void loadFile() override;
    bool isPlaying() const { return _playing; }

    KVX::NativeSlider* getSlider() const override { return _slider; }
    int getSliderListenerId() const override { return _sliderListenerId; }

private:
    // The engine holds no file: play, stop, back and the slider off, label "Empty".
    void showNoFile();

    KVX::NativeSlider* _slider;
    KVX::NativeButtonBitmap* _playButton;
    KVX::NativeButtonBitmap* _stopButton;
    KVX::NativeButtonBitmap* _chooseButton;
    KVX::NativeButtonBitmap* _backButton;
    KVX::NativeStaticText* _label;
    int _sliderListenerId;
    bool _playing;
    std::wstring _path;
};

}  // namespace korvex::samplerapp
