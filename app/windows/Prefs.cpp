/*
 * Runs the modal preferences dialog between a stop and a restart of audio: the constructor stops
 * audio and stays in the dialog until it closes, and the destructor starts audio again. The lists
 * are filled in order, because the devices depend on the selected host API and the stereo pairs on
 * the selected device. The vectors of ids, codes, pair counts and values run parallel to the rows
 * on screen, so a row index leads back to the engine's value. Each change goes to the engine at
 * once; OK and closing the dialog both just end it.
 */
#include "app/windows/Prefs.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <functional>
#include <set>
#include <string>

#include <KorvexEngine.h>

#include "app/windows/AudioFileRecorderGUI.h"
#include "app/windows/EngineAccess.h"
#include "app/windows/PrefsTemplate.h"
#include "gui/Application.h"
#include "gui/MainWindow.h"
#include "runtime/MessageBoxes.h"
#include "runtime/TextConversion.h"

namespace korvex::samplerapp {

namespace {

// The dialog grows by this height, and the template's own controls move down by it, to make room
// for the two check lists.
constexpr int kListBand = 140;
constexpr int kListX = 76;
constexpr int kListWidth = 288;
constexpr int kListHeight = 100;
// With a height of 100 the input list covers 20 to 120 and the output list 140 to 240.
constexpr int kInputListY = 20;
constexpr int kOutputListY = 140;
constexpr int kDisable = -1;
constexpr int kEnable = 1;

const wchar_t kCaption[] = L"Zuna Standalone";
const wchar_t kMidiUnavailable[] = L"This MIDI device is currently unavailable";
const wchar_t kAudioUnavailable[] = L"This audio device is currently unavailable";

// The template's controls, in the order they are moved below the check lists.
constexpr int kMovedControls[] = {kPrefsHostApiLabel, kPrefsAudioDeviceLabel, kPrefsStereoPairLabel,
                                  kPrefsSampleRateLabel, kPrefsBufferSizeLabel, kPrefsHostApi,
                                  kPrefsAudioDevice, kPrefsStereoPair, kPrefsSampleRate,
                                  kPrefsBufferSize, kPrefsOk};

// An unlisted code gives an empty text, but its row is still added, so that the rows keep matching
// _hostApiCodes.
const wchar_t* hostApiName(int code)
{
    switch (code) {
    case KE_HOSTAPI_MME: return L"MME";
    case KE_HOSTAPI_DIRECTSOUND: return L"DirectSound";
    case KE_HOSTAPI_ASIO: return L"ASIO";
    case KE_HOSTAPI_WASAPI: return L"WASAPI";
    case KE_HOSTAPI_ALSA: return L"ALSA";
    case KE_HOSTAPI_JACK: return L"JACK";
    case KE_HOSTAPI_OSS: return L"OSS";
    case KE_HOSTAPI_COREAUDIO: return L"CORE AUDIO";
    default: return L"";
    }
}

template <size_t N>
std::wstring recordName(const char (&name)[N])
{
    // A name that fills its whole array has no terminating zero, so the length is limited to N.
    return toWide(std::string(name, strnlen(name, N)));
}

// A list of the engine's (list protocol): the count, then `between` (the reads the
// dialog makes before it lists), then the items into a zeroed array of that count. Empty
// when the engine refuses either call or lists nothing.
template <typename T>
std::vector<T> listFromEngine(int32_t opcode, intptr_t kind, const std::function<void()>& between)
{
    int32_t count = 0;
    if (engineCall(opcode, 0, engineArgument(&count), 0, kind) != KE_RESULT_DONE || count <= 0)
        return {};
    // Runs only when there is something to list; for an empty list, whatever it would read keeps
    // the value the caller gave it.
    between();
    std::vector<T> items(static_cast<size_t>(count));   // zeroed
    if (engineCall(opcode, engineArgument(items.data()), engineArgument(&count), count, kind) != KE_RESULT_DONE)
        return {};
    // The second call may change the count: 5 announced and 3 delivered leaves 3 items, a larger
    // count is held to the array's size, and a negative one gives an empty list.
    items.resize(std::min(items.size(), static_cast<size_t>(std::max(count, 0))));
    return items;
}

// The engine's current sample rate and buffer size; 0 for what it does not give.
struct AudioSettings {
    int32_t rate = 0;
    int32_t bufferSize = 0;
};

AudioSettings currentSettings()
{
    AudioSettings settings;
    engineCall(KE_ENGINE_AUDIODEVICE_SETTINGS_GET, engineArgument(&settings.rate),
               engineArgument(&settings.bufferSize));
    return settings;
}

// The engine's audio device records, with the current device's id.
std::vector<AudioDeviceRecord> listAudioDevices(int32_t& current)
{
    return listFromEngine<AudioDeviceRecord>(KE_ENGINE_AUDIODEVICE_LIST, 0, [&current] {
        // Set just before the read, so that -1 stands for no device when the engine does not fill
        // it in.
        current = -1;
        engineCall(KE_ENGINE_AUDIODEVICE_GET, engineArgument(&current));
    });
}

void resetCombo(HWND dialog, int id)
{
    SendDlgItemMessageW(dialog, id, CB_RESETCONTENT, 0, 0);
}

void addEntry(HWND dialog, int id, const std::wstring& text)
{
    SendDlgItemMessageW(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void selectEntry(HWND dialog, int id, size_t index)
{
    // CB_SETCURSEL sent from code raises no CBN_SELCHANGE, so filling a list never runs the change
    // handlers; onApiChanged has to call onDeviceChanged itself for that reason.
    SendDlgItemMessageW(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// The recorder panel of the toolkit main window that owns the dialog; null for any other
// owner. Only a window of the toolkit's class carries its object in the user data.
AudioFileRecorderGUI* recorderOf(HWND owner)
{
    wchar_t name[32] = {};
    // If the call fails, as it does for a null owner, the zeroed buffer stays empty and matches
    // neither class name.
    GetClassNameW(owner, name, 32);
    if (wcscmp(name, L"KVXWindowClass") != 0 && wcscmp(name, L"KVXWindowClassBG") != 0)
        return nullptr;
    auto* object = reinterpret_cast<KVX::Window*>(GetWindowLongPtrW(owner, GWLP_USERDATA));
    // dynamic_cast passes null on, so unset user data, a toolkit window that is no main window and
    // a main window without this kind of recorder all end as null.
    auto* window = dynamic_cast<KVX::MainWindow*>(object);
    return window == nullptr ? nullptr : dynamic_cast<AudioFileRecorderGUI*>(window->getRecorderPanel());
}

}  // namespace

Prefs::Prefs(HWND owner) : _owner(owner)
{
    uint8_t playing = 0;
    if (engineCall(KE_ENGINE_AUDIO_ISPLAYING, engineArgument(&playing)) == KE_RESULT_DONE)
        _wasPlaying = playing != 0;
    if (_wasPlaying)
        engineCall(KE_ENGINE_AUDIO_STOP);

    const kx::DialogTemplate dialogTemplate = makePrefsTemplate();
    // The call runs its own message loop and returns after EndDialog, so the handlers work on this
    // object while its constructor is still running.
    DialogBoxIndirectParamW(getProgramInstance(), dialogTemplate.get(), owner, &Prefs::dialogProc,
                            reinterpret_cast<LPARAM>(this));
}

Prefs::~Prefs()
{
    restartAudio();
    // The lists go only now that the dialog has closed, because its notices use them until then.
    delete _inputList;
    delete _outputList;
}

void Prefs::restartAudio()
{
    int32_t device = -1;
    engineCall(KE_ENGINE_AUDIODEVICE_GET, engineArgument(&device));
    // Without a device there is nothing to start. Otherwise audio starts if it was running when
    // the dialog opened, or if the last start failed and the user may have come here to put that
    // right; audio that was stopped after a successful start stays stopped.
    if (device == -1 || !(_wasPlaying || lastAudioStartFailed()))
        return;
    if (startAudio() != KE_RESULT_DONE)
        report(_owner, kAudioStartFailed);
}

// WM_INITDIALOG brings the object, and initialise keeps it in the dialog's user slot. Messages
// that arrive earlier find null there and are left to the default handling.
INT_PTR CALLBACK Prefs::dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        reinterpret_cast<Prefs*>(lParam)->initialise(dialog);
        // A nonzero answer to WM_INITDIALOG lets the system set the first keyboard focus.
        return 1;
    }
    auto* self = reinterpret_cast<Prefs*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (self == nullptr)
        return 0;
    switch (message) {
    case WM_CLOSE:
        EndDialog(dialog, 1);
        return 1;
    case WM_COMMAND:
        return self->onCommand(LOWORD(wParam), HIWORD(wParam)) ? 1 : 0;
    case WM_NOTIFY:
        if (lParam != 0)
            self->onNotify(*reinterpret_cast<const NMHDR*>(lParam));
        return 0;
    default:
        return 0;
    }
}

void Prefs::initialise(HWND dialog)
{
    _dialog = dialog;
    // The slot and _dialog are set before any list is filled, because the fill methods send to
    // _dialog and the notices they cause look the object up here.
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(this));
    fillMidiDeviceLists(0);
    fillMidiDeviceLists(1);
    layoutControls(dialog);
    fillApiList();
    // fillDeviceList selects a row even when the engine uses none of the devices. showNoDevice
    // takes that selection away, so that the pair list filled next stays empty.
    if (!fillDeviceList())
        showNoDevice();
    fillStereoPairList();
    fillSampleRateList();
    fillBufferSizeList();
}

bool Prefs::onCommand(int id, int notification)
{
    if (id == kPrefsOk) {
        EndDialog(_dialog, 1);
        return true;
    }
    // The other notices of the combo boxes, such as the opening of a drop-down list, change no
    // setting.
    if (notification != CBN_SELCHANGE)
        return false;
    switch (id) {
    case kPrefsAudioDevice: onDeviceChanged(); return true;
    case kPrefsStereoPair: onStereoPairChanged(); return true;
    case kPrefsSampleRate: onSampleRateChanged(); return true;
    case kPrefsBufferSize: onBufferSizeChanged(); return true;
    case kPrefsHostApi: onApiChanged(); return true;
    default: return false;
    }
}

void Prefs::onNotify(const NMHDR& header)
{
    if (header.code != LVN_ITEMCHANGED)
        return;
    // The notice only makes the list compare its check boxes with the state it remembers; a change
    // comes back through itemChecked. The pointer is stored after the list's constructor returns,
    // so a notice sent before that finds null.
    if (header.idFrom == kPrefsMidiInputs && _inputList != nullptr)
        _inputList->pollChecks();
    else if (header.idFrom == kPrefsMidiOutputs && _outputList != nullptr)
        _outputList->pollChecks();
}

void Prefs::report(HWND owner, const wchar_t* text) const
{
    messageBox(owner, kCaption, text);
}

// Moves the controls relative to where they stand, so a second call would shift them again;
// initialise calls it once.
void Prefs::layoutControls(HWND dialog)
{
    RECT frame{};
    GetWindowRect(dialog, &frame);
    MoveWindow(dialog, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top + kListBand, TRUE);
    for (int id : kMovedControls) {
        HWND control = GetDlgItem(dialog, id);
        if (control == nullptr)
            continue;
        RECT r{};
        GetWindowRect(control, &r);
        // Screen to the dialog's client coordinates, where a child is placed.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        // Only the top edge changes: a control 30 pixels below the client area's top ends up at
        // 170, with its size kept.
        MoveWindow(control, r.left, r.top + kListBand, r.right - r.left, r.bottom - r.top, TRUE);
    }
}

void Prefs::fillMidiDeviceLists(int kind)
{
    const bool inputs = kind == 0;
    // References to the members of the chosen side, so the new list and the collected ids are
    // stored in the object itself; kind 0 means inputs, and the same number tells the engine which
    // side to list.
    CheckedListView*& list = inputs ? _inputList : _outputList;
    std::vector<int>& ids = inputs ? _inputDeviceIds : _outputDeviceIds;
    list = new CheckedListView(_dialog, kListX, inputs ? kInputListY : kOutputListY, kListHeight, kListWidth,
                               inputs ? kPrefsMidiInputs : kPrefsMidiOutputs,
                               inputs ? L"Input MIDI Devices" : L"Output MIDI Devices");
    list->addListener(this);

    EngineDeviceIdList used;
    const std::vector<MIDIDeviceRecord> records =
        listFromEngine<MIDIDeviceRecord>(KE_ENGINE_MIDIDEVICE_LIST, kind, [&used, kind] {
            engineCall(KE_ENGINE_MIDIDEVICE_GETUSED, engineArgument(&used), 0, kind);
        });
    const std::set<int32_t> inUse(used.begin(), used.end());
    for (const MIDIDeviceRecord& record : records) {
        list->addItem(recordName(record.name));
        // The id is pushed after this step, so ids.size() is still the index of the row just
        // added: with two ids stored, the third device is checked at index 2.
        if (inUse.count(record.id) != 0)
            list->setChecked(static_cast<int>(ids.size()), true);
        ids.push_back(record.id);
    }
}

void Prefs::itemChecked(int listId, int index, bool checked)
{
    const bool inputs = listId == kPrefsMidiInputs;
    const std::vector<int>& ids = inputs ? _inputDeviceIds : _outputDeviceIds;
    // Rows and ids are parallel, so a row whose id is not stored yet is ignored here and sends
    // nothing to the engine.
    if (index < 0 || static_cast<size_t>(index) >= ids.size())
        return;
    const int32_t result = engineCall(KE_ENGINE_MIDIDEVICE_ENABLE, 0, 0, ids[static_cast<size_t>(index)],
                                      checked ? kEnable : kDisable);
    if (!checked || result == KE_RESULT_DONE)
        return;
    // Not made (1) or not opened (9): the device is not in use, and the line says so. The
    // list remembers the state before it changes the check box, so the change notice that
    // comes back polls no change and sends no disable.
    CheckedListView* list = inputs ? _inputList : _outputList;
    if (list != nullptr)
        list->setChecked(index, false);
    report(_dialog, kMidiUnavailable);
}

// Callers pass the size of the vector they are about to index, so a result other than -1 is a
// valid index into it. CB_GETCURSEL itself gives -1 when no row is selected.
int Prefs::selection(int comboId, size_t values) const
{
    const LRESULT i = SendDlgItemMessageW(_dialog, comboId, CB_GETCURSEL, 0, 0);
    if (i < 0 || static_cast<size_t>(i) >= values)
        return -1;
    return static_cast<int>(i);
}

void Prefs::fillApiList()
{
    _hostApiCodes.clear();
    resetCombo(_dialog, kPrefsHostApi);
    int32_t current = -1;
    const std::vector<AudioDeviceRecord> records = listAudioDevices(current);
    if (records.empty())
        return;
    // The set holds each API once, in ascending order of code: records with the codes 3, 1, 3 give
    // two rows, 1 and then 3.
    std::set<int> codes;
    // Stays on the first record when none has the current device's id, so that some API is
    // selected whenever there are devices.
    const AudioDeviceRecord* chosen = &records.front();
    for (const AudioDeviceRecord& record : records)
        codes.insert(record.hostApi);
    for (const AudioDeviceRecord& record : records) {
        if (record.id == current) {
            chosen = &record;
            break;
        }
    }
    for (int code : codes) {
        addEntry(_dialog, kPrefsHostApi, hostApiName(code));
        _hostApiCodes.push_back(code);
    }
    size_t selected = 0;
    for (size_t i = 0; i < _hostApiCodes.size(); ++i) {
        if (_hostApiCodes[i] == chosen->hostApi)
            selected = i;
    }
    selectEntry(_dialog, kPrefsHostApi, selected);
}

bool Prefs::fillDeviceList()
{
    _audioDeviceIds.clear();
    _stereoPairCounts.clear();
    resetCombo(_dialog, kPrefsAudioDevice);
    int32_t current = -1;
    const std::vector<AudioDeviceRecord> records = listAudioDevices(current);
    // Looks through the devices of every API, before the list is narrowed to the selected one. The
    // result tells whether the engine's device exists, not whether it has a row here.
    const bool inUse = std::any_of(records.begin(), records.end(),
                                   [current](const AudioDeviceRecord& record) { return record.id == current; });
    const int api = selection(kPrefsHostApi, _hostApiCodes.size());
    if (records.empty() || api < 0)
        return inUse;
    // Row 0 is kept when the current device belongs to another API, as it can after the user picks
    // a different one.
    size_t selected = 0;
    for (const AudioDeviceRecord& record : records) {
        if (record.hostApi != _hostApiCodes[static_cast<size_t>(api)])
            continue;
        if (record.id == current)
            selected = _audioDeviceIds.size();
        _audioDeviceIds.push_back(record.id);
        // Integer division drops a last channel without a partner: 5 outputs give 2 pairs, 1
        // output gives none.
        _stereoPairCounts.push_back(record.maxOutputChannels / 2);
        addEntry(_dialog, kPrefsAudioDevice, recordName(record.name));
    }
    if (!_audioDeviceIds.empty())
        selectEntry(_dialog, kPrefsAudioDevice, selected);
    return inUse;
}

void Prefs::showNoDevice()
{
    // An index of -1 clears the selection but keeps the rows, so the user can choose any device
    // again.
    SendDlgItemMessageW(_dialog, kPrefsAudioDevice, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    fillPairEntries(0);
}

void Prefs::fillPairEntries(int pairs)
{
    resetCombo(_dialog, kPrefsStereoPair);
    // The channels are shown counted from 1: k = 0 gives "1-2" and k = 1 gives "3-4".
    for (int k = 0; k < pairs; ++k)
        addEntry(_dialog, kPrefsStereoPair, std::to_wstring(2 * k + 1) + L"-" + std::to_wstring(2 * k + 2));
}

void Prefs::fillStereoPairList()
{
    int32_t pair = 0;
    engineCall(KE_ENGINE_AUDIODEVICE_OUTPUTSTEREOPAIR_GET, engineArgument(&pair));
    const int device = selection(kPrefsAudioDevice, _stereoPairCounts.size());
    const int pairs = device < 0 ? 0 : _stereoPairCounts[static_cast<size_t>(device)];
    fillPairEntries(pairs);
    // A pair outside the device's range falls back to the first row: pair 3 on a device with 2
    // pairs selects row 0.
    if (pairs > 0)
        selectEntry(_dialog, kPrefsStereoPair, pair >= 0 && pair < pairs ? static_cast<size_t>(pair) : 0);
}

void Prefs::fillValueList(int32_t listOpcode, int comboId, std::vector<int>& values, bool rates)
{
    values.clear();
    resetCombo(_dialog, comboId);
    AudioSettings settings;
    // The current settings are read between the two list calls, so they stay 0 when the engine
    // lists nothing.
    const std::vector<int32_t> listed =
        listFromEngine<int32_t>(listOpcode, 0, [&settings] { settings = currentSettings(); });
    const int32_t current = rates ? settings.rate : settings.bufferSize;
    size_t selected = 0;
    bool found = false;
    for (int32_t value : listed) {
        // Only the first of several equal values is taken. For 44100 and 48000 with 48000 current,
        // row 1 is selected; without a match it is row 0.
        if (value == current && !found) {
            selected = values.size();
            found = true;
        }
        values.push_back(value);
        addEntry(_dialog, comboId, rates ? std::to_wstring(value) + L" Hz" : std::to_wstring(value));
    }
    if (!values.empty())
        selectEntry(_dialog, comboId, selected);
}

void Prefs::fillSampleRateList()
{
    fillValueList(KE_ENGINE_AUDIODEVICE_SAMPLERATE_LIST, kPrefsSampleRate, _sampleRates, true);
}

void Prefs::fillBufferSizeList()
{
    fillValueList(KE_ENGINE_AUDIODEVICE_BUFFERSIZE_LIST, kPrefsBufferSize, _bufferSizes, false);
}

void Prefs::stopRecording()
{
    // Through the main window's recorder panel, so that it shows the take has ended.
    if (AudioFileRecorderGUI* recorder = recorderOf(_owner)) {
        if (recorder->isRecording())
            recorder->stop();
        // With a recorder panel the panel alone decides, and an idle one sends no opcode. The
        // direct stop below serves owners that have no such panel.
        return;
    }
    engineCall(KE_ENGINE_RECORDING_STOP);
}

void Prefs::onStereoPairChanged()
{
    const LRESULT pair = SendDlgItemMessageW(_dialog, kPrefsStereoPair, CB_GETCURSEL, 0, 0);
    if (pair < 0)
        return;
    // The rows are the pairs in order from 0, so the row index is sent as the pair number without
    // a table.
    engineCall(KE_ENGINE_AUDIODEVICE_OUTPUTSTEREOPAIR_SET, 0, 0, static_cast<intptr_t>(pair));
}

void Prefs::onSampleRateChanged()
{
    applySampleRate();
}

void Prefs::onBufferSizeChanged()
{
    applyBufferSize();
}

int32_t Prefs::applySampleRate()
{
    const int i = selection(kPrefsSampleRate, _sampleRates.size());
    if (i < 0)
        return KE_RESULT_FAILED;
    // The opcode takes rate and buffer size together, so the one that is not being changed is read
    // from the engine and sent back; applyBufferSize does the same with the rate.
    const AudioSettings current = currentSettings();
    const int newRate = _sampleRates[static_cast<size_t>(i)];
    // The take's header holds the rate it was made with.
    if (newRate != current.rate)
        stopRecording();
    return engineCall(KE_ENGINE_AUDIODEVICE_SETTINGS, 0, 0, newRate, current.bufferSize);
}

int32_t Prefs::applyBufferSize()
{
    const int i = selection(kPrefsBufferSize, _bufferSizes.size());
    if (i < 0)
        return KE_RESULT_FAILED;
    return engineCall(KE_ENGINE_AUDIODEVICE_SETTINGS, 0, 0, currentSettings().rate,
                      _bufferSizes[static_cast<size_t>(i)]);
}

// Switches the engine to the selected device and then rebuilds what depends on it: pairs, rates
// and buffer sizes. With no row selected nothing is sent, and KE_RESULT_FAILED is returned.
int32_t Prefs::onDeviceChanged()
{
    const int i = selection(kPrefsAudioDevice, _audioDeviceIds.size());
    if (i < 0)
        return KE_RESULT_FAILED;
    if (engineCall(KE_ENGINE_AUDIODEVICE_SET, 0, 0, _audioDeviceIds[static_cast<size_t>(i)]) != KE_RESULT_DONE) {
        // The engine has let go of its device before it tried this one: none is in use,
        // and the list shows none, so that choosing this one again tries it again.
        report(_dialog, kAudioUnavailable);
        showNoDevice();
        fillSampleRateList();
        fillBufferSizeList();
        return KE_RESULT_FAILED;
    }

    // The new device starts on its first pair; the pair is not sent.
    const int pairs = _stereoPairCounts[static_cast<size_t>(i)];
    fillPairEntries(pairs);
    if (pairs > 0)
        selectEntry(_dialog, kPrefsStereoPair, 0);
    fillSampleRateList();
    fillBufferSizeList();
    // Sends the rows the refill has just selected. If the engine's rate is 96000 but the list
    // holds only 44100 and 48000, row 0 is selected and 44100 is sent, which also ends a running
    // recording because the rate differs.
    applySampleRate();
    return applyBufferSize();
}

// A host API is not sent to the engine by itself; it takes effect through the device selected in
// the refilled list, which is applied as if the user had picked it.
void Prefs::onApiChanged()
{
    fillDeviceList();
    onDeviceChanged();
}

}  // namespace korvex::samplerapp
