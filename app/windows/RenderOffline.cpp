/*
 * Drives one render at a time from a modal dialog: the buttons collect a MIDI file and an audio
 * path, startRender switches the engine over step by step, and onTimer polls the position until
 * the closing ticks are over. The bits in _steps tell endRender what was switched on, and
 * finished, failed and cut-off renders all go through it. A non-null _progress marks a running
 * render. Live audio stops before the dialog opens and comes back only after a render has been
 * undone.
 */
#include "app/windows/RenderOffline.h"

#include <KorvexEngine.h>
#include <KorvexProduct.h>

#include "app/windows/EngineAccess.h"
#include "app/windows/FileLabel.h"
#include "app/windows/RenderOfflineTemplate.h"
#include "gui/Application.h"
#include "gui/FileSelect.h"
#include "gui/KxProgressDialog.h"
#include "runtime/MessageBoxes.h"
#include "runtime/TextConversion.h"

namespace korvex::samplerapp {

namespace {

const wchar_t* const kNoSelection = L"No selection";
constexpr uint16_t kProgressRange = 100;

// The recording file's format: a plain (not extensible) 16-bit WAV.
constexpr intptr_t kContainerWav = 0;
constexpr intptr_t kBits = 16;
constexpr intptr_t kPlainHeader = 0;

// The closing ticks fill the bar in steps of 2 %, the step and the scale being
// single-precision constants taken at double precision: 3, 5, 7, ... 97.
constexpr float kClosingStep = 0.02f;
constexpr float kPercent = 100.0f;

std::wstring caption()
{
    return toWide(productCaption());
}

}  // namespace

RenderOffline::RenderOffline(HWND owner)
    : _owner(owner),
      _dialog(nullptr),
      _timer(0),
      _wasPlaying(false),
      _midiChosen(false),
      _audioChosen(false),
      _progress(nullptr),
      _endTicks(0),
      _steps(0),
      _lastPosition(0.0),
      _stalledTicks(0)
{
    uint8_t playing = 0;
    engineCall(KE_ENGINE_AUDIO_ISPLAYING, engineArgument(&playing));
    _wasPlaying = playing != 0;
    if (_wasPlaying)
        engineCall(KE_ENGINE_AUDIO_STOP);

    const kx::DialogTemplate dialogTemplate = makeRenderOfflineTemplate();
    // Returns only once the dialog has ended, so the local template outlives it. The object's
    // pointer reaches dialogProc as the lParam of WM_INITDIALOG.
    DialogBoxIndirectParamA(getProgramInstance(), dialogTemplate.get(), owner, &RenderOffline::dialogProc,
                            reinterpret_cast<LPARAM>(this));
}

// endRender comes first so that offline mode is switched off before live audio starts again.
RenderOffline::~RenderOffline()
{
    // Only a dialog ended from outside its own buttons goes while it renders.
    if (_progress != nullptr)
        endRender();
    // The dialog has gone: its owner hears of a start that failed.
    if (_wasPlaying && startAudio() != KE_RESULT_DONE)
        messageBox(_owner, caption(), kAudioStartFailed);
}

INT_PTR CALLBACK RenderOffline::dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<RenderOffline*>(lParam);
        self->_dialog = dialog;
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        return TRUE;
    }
    // Messages that come before WM_INITDIALOG, such as WM_SETFONT, find no stored pointer and get
    // the default handling.
    auto* self = reinterpret_cast<RenderOffline*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (self == nullptr)
        return FALSE;
    switch (message) {
    case WM_COMMAND:
        if (HIWORD(wParam) != BN_CLICKED)
            return FALSE;
        switch (LOWORD(wParam)) {
        case kRenderChooseMidi:
            self->chooseMidiFile();
            break;
        case kRenderChooseAudio:
            self->chooseAudioFile();
            break;
        case kRenderStart:
            self->startRender();
            break;
        default:
            break;
        }
        return TRUE;
    case WM_TIMER:
        if (wParam != kTimerId)
            return FALSE;
        self->onTimer();
        return TRUE;
    case WM_CLOSE:
        EndDialog(dialog, 1);
        return TRUE;
    default:
        return FALSE;
    }
}

void RenderOffline::setLabel(int id, const std::wstring& text)
{
    SetDlgItemTextW(_dialog, id, text.c_str());
}

void RenderOffline::updateRenderButton()
{
    EnableWindow(GetDlgItem(_dialog, kRenderStart), _midiChosen && _audioChosen ? TRUE : FALSE);
}

void RenderOffline::chooseMidiFile()
{
    // An empty path means that nothing was picked; the earlier choice and its label then stay as
    // they are.
    const std::wstring path = selectMidiFile(_dialog);
    if (path.empty())
        return;
    const std::string narrow = toNarrow(path);
    if (engineCall(KE_ENGINE_MIDI_LOAD, engineArgument(narrow.c_str())) != KE_RESULT_DONE) {
        // The player let go of its file before it tried this one: nothing is loaded now.
        _midiChosen = false;
        setLabel(kRenderMidiLabel, kNoSelection);
        updateRenderButton();
        messageBox(_dialog, caption(), L"The MIDI file " + fileLabel(path) + L" could not be loaded.");
        return;
    }
    setLabel(kRenderMidiLabel, fileLabel(path));
    _midiChosen = true;
    updateRenderButton();
}

void RenderOffline::chooseAudioFile()
{
    const std::wstring path = selectWavFileToRecord(_dialog);
    if (path.empty())
        return;
    // Only the path is kept here. The engine first sees it in startRender, so a file that cannot
    // be opened is reported there.
    _audioPath = path;
    setLabel(kRenderAudioLabel, fileLabel(path));
    _audioChosen = true;
    updateRenderButton();
}

// Each bit joins _steps only after its call has gone through, so a failure undoes just what was
// done. If the recording start is refused, _steps is 1 | 2 = 3: endRender stops the recording and
// switches offline off, but leaves MIDI and audio alone.
void RenderOffline::startRender()
{
    EnableWindow(GetDlgItem(_dialog, kRenderStart), FALSE);
    _steps = 0;
    if (engineCall(KE_ENGINE_OFFLINE_SET, 0, 0, 1) != KE_RESULT_DONE) {
        failRender(L"Offline rendering could not be switched on. Nothing was rendered.");
        return;
    }
    _steps |= kOfflineOn;
    const std::string path = toNarrow(_audioPath);
    if (engineCall(KE_ENGINE_RECORDING_FILE_SET, engineArgument(path.c_str()), 0, kContainerWav, kBits,
                   kPlainHeader) != KE_RESULT_DONE) {
        failRender(L"The audio file " + fileLabel(_audioPath) +
                   L" could not be opened for recording. Nothing was rendered.");
        return;
    }
    _steps |= kRecordingFileSet;
    if (engineCall(KE_ENGINE_RECORDING_START) != KE_RESULT_DONE) {
        failRender(L"The recording into " + fileLabel(_audioPath) + L" could not be started. Nothing was rendered.");
        return;
    }
    // The result is not checked; a player that does not move is caught by the stall count in
    // onTimer. Audio starts last because that sets the render thread going, and recording and MIDI
    // must be ready by then.
    engineCall(KE_ENGINE_MIDI_PLAY);
    _steps |= kMidiPlaying;
    if (engineCall(KE_ENGINE_AUDIO_START) != KE_RESULT_DONE) {
        failRender(L"Offline rendering could not be started. Nothing was rendered.");
        return;
    }
    _steps |= kAudioStarted;

    _endTicks = 0;
    // No real position equals -1, so the first tick counts as progress. A file stuck at 0.0 stores
    // that on tick 1 and fails on tick 26, after 25 repeats.
    _lastPosition = -1.0;
    _stalledTicks = 0;
    _progress = new KxProgressDialog(L"Rendering", _dialog, kProgressRange, false);
    _timer = SetTimer(_dialog, kTimerId, kTimerPeriodMs, nullptr);
}

void RenderOffline::onTimer()
{
    // KillTimer does not remove a WM_TIMER already in the queue, so a late tick can arrive after
    // endRender and must do nothing.
    if (_progress == nullptr)
        return;
    double position = 0.0;
    engineCall(KE_ENGINE_MIDI_POSITION_GET, engineArgument(&position));
    if (position != 1.0) {
        if (position == _lastPosition) {
            if (++_stalledTicks >= kStalledTicks) {
                failRender(L"Rendering stopped: the MIDI file did not advance for 5 seconds. The audio file "
                           L"holds what was rendered until then.");
                return;
            }
        } else {
            _lastPosition = position;
            _stalledTicks = 0;
        }
        // The cast cuts off the fraction: 0.999 shows as 99.
        _progress->setPosition(static_cast<int>(position * 100.0));
        return;
    }
    // The 50 ticks last about 10 seconds by the clock, not 10 seconds of audio.
    ++_endTicks;
    if (_endTicks == 1) {
        _progress->setPosition(0);
        _progress->step(L"Closing ...");
    } else if (_endTicks < kEndTicks) {
        // 0.02f is slightly below 0.02, so the cast turns tick 2 (3.9999999) into 3 and tick 49
        // (97.999998) into 97.
        _progress->setPosition(static_cast<int>(static_cast<double>(_endTicks) * static_cast<double>(kClosingStep) *
                                                static_cast<double>(kPercent)));
    } else {
        endRender();
    }
}

void RenderOffline::endRender()
{
    // Deleting the progress window first makes the dialog usable again before failRender shows a
    // message over it. The pointer is still null when startRender failed early, which delete
    // accepts.
    delete _progress;
    _progress = nullptr;
    if (_timer != 0) {
        KillTimer(_dialog, kTimerId);
        _timer = 0;
    }
    if (_steps & kMidiPlaying) {
        engineCall(KE_ENGINE_MIDI_STOP);
        // The file stays loaded, so the player must be rewound for the next render to begin at the
        // start.
        engineCall(KE_ENGINE_MIDI_SEEK, 0, 0, 0);
    }
    if (_steps & kRecordingFileSet)
        engineCall(KE_ENGINE_RECORDING_STOP);
    if (_steps & kAudioStarted)
        engineCall(KE_ENGINE_AUDIO_STOP);
    if (_steps & kOfflineOn)
        engineCall(KE_ENGINE_OFFLINE_SET, 0, 0, 0);
    _steps = 0;

    setLabel(kRenderAudioLabel, kNoSelection);
    // Only the label is reset: _midiChosen stays true, so picking a new audio file is enough to
    // enable "Render" again.
    setLabel(kRenderMidiLabel, kNoSelection);
    // The file holds this render; the next one needs a new file.
    _audioPath.clear();
    _audioChosen = false;
    updateRenderButton();
}

// Callers build the text from _audioPath beforehand, so the file name survives endRender clearing
// that path. The message box runs its own message loop, hence the render is wound up before it
// opens.
void RenderOffline::failRender(const std::wstring& text)
{
    endRender();
    messageBox(_dialog, caption(), text);
}

}  // namespace korvex::samplerapp
