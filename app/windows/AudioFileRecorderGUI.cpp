#include "app/windows/AudioFileRecorderGUI.h"

#include <KorvexEngine.h>
#include <KorvexProduct.h>

#include "app/windows/FileLabel.h"
#include "gui/FileSelect.h"
#include "gui/NativeButtonBitmap.h"
#include "gui/NativeStaticText.h"
#include "gui/Window.h"
#include "runtime/MessageBoxes.h"
#include "runtime/TextConversion.h"

namespace korvex {

namespace {

// The recording file's format: a plain (not extensible) 16-bit WAV.
constexpr intptr_t kContainerWav = 0;
constexpr intptr_t kBits = 16;
constexpr intptr_t kPlainHeader = 0;

}  // namespace

AudioFileRecorderGUI::AudioFileRecorderGUI(KVX::Window* mainWindow, float x, float y, const std::wstring& dataFolder)
    : ButtonStrip(mainWindow, x, y, kWidth, dataFolder),
      _recordButton(addButton(0, kRecordId, L"media-record22.png", false, [this] { record(); })),
      _stopButton(addButton(1, kStopId, L"media-playback-stop22.png", false, [this] { stop(); })),
      _chooseButton(addButton(2, kChooseId, L"media-eject22.png", true, [this] { chooseFile(); })),
      // 35 pixels after the third button's left edge.
      _label(addFileLabel(buttonLeft(2) + 35.0f)),
      _recording(false)
{
}

AudioFileRecorderGUI::~AudioFileRecorderGUI()
{
    if (_recording)
        stop();
}

void AudioFileRecorderGUI::showState(bool canRecord, bool canStop, bool canChoose)
{
    _recordButton->setEnabled(canRecord);
    _stopButton->setEnabled(canStop);
    _chooseButton->setEnabled(canChoose);
}

void AudioFileRecorderGUI::chooseFile()
{
    std::wstring path = selectWavFileToRecord(mainWindow()->getHWND());
    // The main window closed while the dialog ran: the panel goes with it.
    if (path.empty() || mainWindow()->isGoing())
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
    int32_t result = engineOpcode(KE_ENGINE_RECORDING_FILE_SET, reinterpret_cast<intptr_t>(path.c_str()), 0,
                                  kContainerWav, kBits, kPlainHeader, 0.0f);
    if (result == KE_RESULT_DONE)
        result = engineOpcode(KE_ENGINE_RECORDING_START, 0, 0, 0, 0, 0, 0.0f);
    if (result != KE_RESULT_DONE) {
        messageBox(mainWindow()->getHWND(), toWide(productCaption()),
                   L"The recording into " + _path + L" could not be started.");
        return;
    }
    showState(false, true, false);
    _recording = true;
}

void AudioFileRecorderGUI::stop()
{
    engineOpcode(KE_ENGINE_RECORDING_STOP, 0, 0, 0, 0, 0, 0.0f);
    _path.clear();
    _stopButton->setEnabled(false);
    _chooseButton->setEnabled(true);
    _recording = false;
    _label->setText(kNoFile);
}

}  // namespace korvex
