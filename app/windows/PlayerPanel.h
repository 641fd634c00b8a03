// What the instrument's main window needs of a MIDI file player panel it holds: the
// instrument module polls the player's position into the panel's slider about once a
// second, stops and rewinds the panel at the end of the file, and has the panel load its
// file again when offline rendering ends. The player panel implements it; the main
// window holds it as its player part (KVX::MainWindow::setPlayerPanel).
//
// Application thread only.
#pragma once

#include "gui/NativeSlider.h"
#include "gui/WindowPart.h"

namespace korvex {

class PlayerPanel : public KVX::WindowPart {
public:
    ~PlayerPanel() override = default;

    // The player's stop as the stop button gives it.
    virtual void stop() = 0;
    // Back to the start of the file.
    virtual void rewind() = 0;
    // Loads the stored file again; nothing without one.
    virtual void loadFile() = 0;
    // The position slider (0 to 100), and the listener id the panel has on it, so that a
    // position shown there is not taken for a move by the user.
    virtual KVX::NativeSlider* getSlider() const = 0;
    virtual int getSliderListenerId() const = 0;

protected:
    PlayerPanel() = default;
};

}  // namespace korvex
