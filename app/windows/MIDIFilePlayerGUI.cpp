/*
 * Turns presses and slider moves into engine opcodes and keeps the controls in step with the
 * player. A chosen path is stored first and then loaded by loadFile, which shows the file as
 * loaded and stopped, or forgets it and shows the state without a file.
 */
#include "app/windows/MIDIFilePlayerGUI.h"

#include <KorvexEngine.h>

#include "app/windows/EngineAccess.h"
#include "app/windows/FileLabel.h"
#include "gui/FileSelect.h"
#include "gui/NativeButtonBitmap.h"
#include "gui/NativeSlider.h"
#include "gui/NativeStaticText.h"
#include "gui/Window.h"
#include "runtime/TextConversion.h"

namespace korvex::samplerapp {

namespace {

// The slider 5 pixels after the last button, the label 5 pixels after the slider.
constexpr float kSliderWidth = 150.0f;

}  // namespace

MIDIFilePlayerGUI::MIDIFilePlayerGUI(KVX::Window* mainWindow, float x, float y, const std::wstring& dataFolder)
    : ButtonStrip(mainWindow, x, y, kWidth, dataFolder),
      _slider(nullptr),
      _playButton(addButton(0, kPlayId, L"media-playback-start22.png", false, [this] { play(); })),
      _stopButton(addButton(1, kStopId, L"media-playback-stop22.png", false, [this] { stop(); })),
      _chooseButton(addButton(2, kChooseId, L"media-eject22.png", true, [this] { chooseFile(); })),
      _backButton(addButton(3, kBackId, L"media-skip-backward22.png", false, [this] { rewind(); })),
      _label(nullptr),
      _sliderListenerId(0),
      _playing(false)
{
    // The last button starts at 10 + 3 * 30 = 100, so the slider starts at 100 + 24 + 5 = 129 and
    // the label at 129 + 150 + 5 = 284; the label's 175 pixels end at 459, inside the panel's 465.
    const float sliderX = buttonLeft(3) + kButtonSize + 5.0f;
    _slider = new KVX::NativeSlider(mainWindow, panelWindow(), KVX::Point{sliderX, kButtonTop},
                                    KVX::Size{kSliderWidth, 24.0f}, 0, 100, 0, L"Slider", kSliderId);
    _sliderListenerId = _slider->addListener(this);
    _slider->setEnabled(false);

    _label = addFileLabel(sliderX + kSliderWidth + 5.0f);
}

MIDIFilePlayerGUI::~MIDIFilePlayerGUI() = default;

void MIDIFilePlayerGUI::sliderMoved(int, int position)
{
    // The slider runs from 0 to 100, so its position already is the percentage and needs no
    // conversion.
    engineCall(KE_ENGINE_MIDI_SEEK, 0, 0, position);
}

void MIDIFilePlayerGUI::play()
{
    engineCall(KE_ENGINE_MIDI_PLAY);
    _playButton->setEnabled(false);
    _stopButton->setEnabled(true);
    _playing = true;
}

void MIDIFilePlayerGUI::stop()
{
    engineCall(KE_ENGINE_MIDI_STOP);
    _playButton->setEnabled(true);
    _stopButton->setEnabled(false);
    _playing = false;
}

void MIDIFilePlayerGUI::rewind()
{
    // The slider is not moved here; the main window's timer shows the new position.
    engineCall(KE_ENGINE_MIDI_SEEK, 0, 0, 0);
}

void MIDIFilePlayerGUI::chooseFile()
{
    const std::wstring path = selectMidiFile(mainWindow()->getHWND());
    // The main window closed while the dialog ran: the panel goes with it.
    if (path.empty() || mainWindow()->isGoing())
        return;
    // Stored before the load because loadFile takes its file from _path, also when the main window
    // calls it later.
    _path = path;
    loadFile();
}

void MIDIFilePlayerGUI::loadFile()
{
    if (_path.empty())
        return;
    const std::string path = toNarrow(_path);
    if (engineCall(KE_ENGINE_MIDI_LOAD, engineArgument(path.c_str())) != KE_RESULT_DONE) {
        // The engine dropped the file it had before it tried this one.
        _path.clear();
        showNoFile();
        return;
    }
    _playButton->setEnabled(true);
    _backButton->setEnabled(true);
    _slider->setEnabled(true);
    // The panel's own listener id keeps this reset from coming back through sliderMoved as a seek.
    _slider->setValue(0, _sliderListenerId);
    _stopButton->setEnabled(false);
    _playing = false;
    _label->setText(fileLabel(_path));
}

void MIDIFilePlayerGUI::showNoFile()
{
    _playButton->setEnabled(false);
    _stopButton->setEnabled(false);
    _backButton->setEnabled(false);
    _slider->setValue(0, _sliderListenerId);
    _slider->setEnabled(false);
    _playing = false;
    _label->setText(kNoFile);
}

}  // namespace korvex::samplerapp
