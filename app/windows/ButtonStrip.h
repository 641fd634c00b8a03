// The base of the strips along the bottom of the instrument's main window (the recorder
// panel, the MIDI file player panel): a panel of the strip's height at a place in the
// main window's client area, a row of picture buttons on it, each with the action its
// press runs, and a label with the chosen file's name.
//
// The buttons are 24 pixels square, 8 from the top, the first at x = 10 and each next one
// a button width plus 6 further; their pictures are PNG files of the data installation's
// "GUI" folder. The label is 175 by 20 pixels, 10 from the top, and reads "Empty" until
// the strip shows a file.
//
// The panel, the buttons and the label belong to their native windows; this object only
// points at them.
//
// Application thread only.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/KVXButtonListener.h"

namespace korvex::KVX {
class Window;
class Panel;
class NativeButtonBitmap;
class NativeStaticText;
}  // namespace korvex::KVX

namespace korvex {

class ButtonStrip : public KVX::KVXButtonListener {
public:
    static constexpr float kHeight = 40.0f;

    // A press of a button of the row runs the action it was added with; any other id does
    // nothing.
    void buttonPressed(int controlId) override;
    void unusedButtonListener3(int, int) override {}

    ButtonStrip(const ButtonStrip&) = delete;
    ButtonStrip& operator=(const ButtonStrip&) = delete;

protected:
    static constexpr float kButtonSize = 24.0f;
    static constexpr float kButtonTop = 8.0f;
    // The label's text while no file is shown.
    static constexpr const wchar_t* kNoFile = L"Empty";

    // The left edge of the button at this place of the row (0 the first).
    static constexpr float buttonLeft(int index) { return 10.0f + index * (kButtonSize + 6.0f); }

    // Makes the panel, width wide, at (x, y) of the main window's client area; the
    // pictures are looked for in dataFolder + "/GUI/".
    ButtonStrip(KVX::Window* mainWindow, float x, float y, float width, const std::wstring& dataFolder);
    ~ButtonStrip() override = default;

    // The picture button at this place of the row, with the control id and the picture
    // file's name, this strip listening to it; disabled unless enabled. A press runs
    // action.
    KVX::NativeButtonBitmap* addButton(int index, int id, const wchar_t* picture, bool enabled,
                                       std::function<void()> action);
    // The file label with its left edge at x.
    KVX::NativeStaticText* addFileLabel(float x);

    KVX::Window* mainWindow() const { return _mainWindow; }
    HWND panelWindow() const;

private:
    KVX::Window* _mainWindow;
    KVX::Panel* _panel;
    std::wstring _pictures;
    struct Action {
        int id;
        std::function<void()> run;
    };
    std::vector<Action> _actions;
};

}  // namespace korvex
