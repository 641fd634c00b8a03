#include "app/windows/MIDIFilePlayerGUI.h"

#include <KorvexEngine.h>

#include "app/windows/EngineAccess.h"
#include "app/windows/FileLabel.h"
#include "gui/FileSelect.h"
#include "gui/NativeButtonBitmap.h"
#include "gui/NativeSlider.h"
#include "gui/NativeStaticText.h"
#include "gui/Panel.h"
#include "gui/Window.h"
#include "runtime/TextConversion.h"

namespace korvex::samplerapp {

namespace {

constexpr float kButtonSize = 24.0f;
// Buttons from x = 10, one button width plus 6 apart; the slider 5 pixels after the last
// button, the label 5 pixels after the slider.
constexpr float kButtonX = 10.0f;
constexpr float kButtonStep = kButtonSize + 6.0f;
constexpr float kButtonY = 8.0f;
constexpr float kSliderX = kButtonX + 3 * kButtonStep + kButtonSize + 5.0f;
constexpr float kSliderWidth = 150.0f;
constexpr float kLabelX = kSliderX + kSliderWidth + 5.0f;
constexpr int kLabelId = 0x0FFFFFFF;
const wchar_t* const kNoFile = L"Empty";

}  // namespace

MIDIFilePlayerGUI::MIDIFilePlayerGUI(KVX::Window* mainWindow, float x, float y, const std::wstring& dataFolder)
    : _mainWindow(mainWindow),
      _panel(nullptr),
      _slider(nullptr),
      _playButton(nullptr),
      _stopButton(nullptr),
      _chooseButton(nullptr),
      _backButton(nullptr),
      _label(nullptr),
      _sliderListenerId(0),
      _playing(false)
{
    _panel = new KVX::Panel(_mainWindow, _mainWindow->getContainerHWND(), KVX::Point{x, y},
                            KVX::Size{kWidth, kHeight}, 0, L"panelname");
    const std::wstring pictures = dataFolder + L"/GUI/";
    HWND panel = _panel->getHWND();
    auto button = [&](int index, int id, const wchar_t* picture, bool enabled) {
        auto* made = new KVX::NativeButtonBitmap(_mainWindow, panel, KVX::Point{kButtonX + index * kButtonStep, kButtonY},
                                                 KVX::Size{kButtonSize, kButtonSize}, L"", false, L"Push", id,
                                                 pictures + picture);
        made->addListener(this);
        if (!enabled)
            made->setEnabled(false);
        return made;
    };
    _playButton = button(0, kPlayId, L"media-playback-start22.png", false);
    _stopButton = button(1, kStopId, L"media-playback-stop22.png", false);
    _chooseButton = button(2, kChooseId, L"media-eject22.png", true);
    _backButton = button(3, kBackId, L"media-skip-backward22.png", false);

    _slider = new KVX::NativeSlider(_mainWindow, panel, KVX::Point{kSliderX, kButtonY}, KVX::Size{kSliderWidth, 24.0f},
                                    0, 100, 0, L"Slider", kSliderId);
    _sliderListenerId = _slider->addListener(this);
    _slider->setEnabled(false);

    _label = new KVX::NativeStaticText(_mainWindow, panel, KVX::Point{kLabelX, 10.0f}, KVX::Size{175.0f, 20.0f},
                                       kNoFile, L"Label", kLabelId);
}

MIDIFilePlayerGUI::~MIDIFilePlayerGUI() = default;

void MIDIFilePlayerGUI::buttonPressed(int controlId)
{
    switch (controlId) {
    case kPlayId:
        play();
        break;
    case kStopId:
        stop();
        break;
    case kChooseId:
        chooseFile();
        break;
    case kBackId:
        rewind();
        break;
    default:
        break;
    }
}

void MIDIFilePlayerGUI::sliderMoved(int, int position)
{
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
    engineCall(KE_ENGINE_MIDI_SEEK, 0, 0, 0);
}

void MIDIFilePlayerGUI::chooseFile()
{
    const std::wstring path = selectMidiFile(_mainWindow->getHWND());
    if (path.empty())
        return;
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
