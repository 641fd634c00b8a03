#include "app/windows/AudioFileRecorderGUI.h"

#include <KorvexEngine.h>
#include <KorvexProduct.h>

#include "app/windows/FileLabel.h"
#include "gui/FileSelect.h"
#include "gui/NativeButtonBitmap.h"
#include "gui/NativeStaticText.h"
#include "gui/Panel.h"
#include "gui/Window.h"
#include "runtime/MessageBoxes.h"
#include "runtime/TextConversion.h"

namespace korvex {

namespace {

constexpr float kButtonSize = 24.0f;
// Buttons from x = 10, one button width plus 6 apart; the label 35 pixels after the
// third button.
constexpr float kButtonX = 10.0f;
constexpr float kButtonStep = kButtonSize + 6.0f;
constexpr float kButtonY = 8.0f;
constexpr int kLabelId = 0x0FFFFFFF;
const wchar_t* const kNoFile = L"Empty";

// The recording file's format: a plain (not extensible) 16-bit WAV.
constexpr intptr_t kContainerWav = 0;
constexpr intptr_t kBits = 16;
constexpr intptr_t kPlainHeader = 0;

int32_t engine(int32_t opcode, intptr_t a1 = 0, intptr_t a3 = 0, intptr_t a4 = 0, intptr_t a5 = 0)
{
    return engineOpcode(opcode, a1, 0, a3, a4, a5, 0.0f);
}

}  // namespace

AudioFileRecorderGUI::AudioFileRecorderGUI(KVX::Window* mainWindow, float x, float y, const std::wstring& dataFolder)
    : _mainWindow(mainWindow),
      _panel(nullptr),
      _recordButton(nullptr),
      _stopButton(nullptr),
      _chooseButton(nullptr),
      _label(nullptr),
      _recording(false)
{
    _panel = new KVX::Panel(_mainWindow, _mainWindow->getContainerHWND(), KVX::Point{x, y},
                            KVX::Size{kWidth, kHeight}, 0, L"panelname");
    const std::wstring pictures = dataFolder + L"/GUI/";
    HWND panel = _panel->getHWND();
    auto button = [&](int index, int id, const wchar_t* picture) {
        auto* made = new KVX::NativeButtonBitmap(_mainWindow, panel, KVX::Point{kButtonX + index * kButtonStep, kButtonY},
                                                 KVX::Size{kButtonSize, kButtonSize}, L"", false, L"Push", id,
                                                 pictures + picture);
        made->addListener(this);
        return made;
    };
    _recordButton = button(0, kRecordId, L"media-record22.png");
    _recordButton->setEnabled(false);
    _stopButton = button(1, kStopId, L"media-playback-stop22.png");
    _stopButton->setEnabled(false);
    _chooseButton = button(2, kChooseId, L"media-eject22.png");
    _label = new KVX::NativeStaticText(_mainWindow, panel, KVX::Point{kButtonX + 2 * kButtonStep + 35.0f, 10.0f},
                                       KVX::Size{175.0f, 20.0f}, kNoFile, L"Label", kLabelId);
}

AudioFileRecorderGUI::~AudioFileRecorderGUI()
{
    if (_recording)
        stop();
}

void AudioFileRecorderGUI::buttonPressed(int controlId)
{
    switch (controlId) {
    case kRecordId:
        record();
        break;
    case kStopId:
        stop();
        break;
    case kChooseId:
        chooseFile();
        break;
    default:
        break;
    }
}

void AudioFileRecorderGUI::showState(bool canRecord, bool canStop, bool canChoose)
{
    _recordButton->setEnabled(canRecord);
    _stopButton->setEnabled(canStop);
    _chooseButton->setEnabled(canChoose);
}

void AudioFileRecorderGUI::chooseFile()
{
    std::wstring path = selectWavFileToRecord(_mainWindow->getHWND());
    if (path.empty())
        return;
    showState(true, false, true);
    _recording = false;
    _path = std::move(path);
    _label->setText(fileLabel(_path));
}

void AudioFileRecorderGUI::record()
{
    const std::string path = toNarrow(_path);
    // The start is sent only for a file the engine took: with another file already set
    // it would record into that one.
    int32_t result = engine(KE_ENGINE_RECORDING_FILE_SET, reinterpret_cast<intptr_t>(path.c_str()), kContainerWav,
                            kBits, kPlainHeader);
    if (result == KE_RESULT_DONE)
        result = engine(KE_ENGINE_RECORDING_START);
    if (result != KE_RESULT_DONE) {
        messageBox(_mainWindow->getHWND(), toWide(std::string(kFirmName) + " " + kProductName),
                   L"The recording into " + _path + L" could not be started.");
        return;
    }
    showState(false, true, false);
    _recording = true;
}

void AudioFileRecorderGUI::stop()
{
    engine(KE_ENGINE_RECORDING_STOP);
    _path.clear();
    _stopButton->setEnabled(false);
    _chooseButton->setEnabled(true);
    _recording = false;
    _label->setText(kNoFile);
}

}  // namespace korvex
