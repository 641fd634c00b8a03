// The modal "Preferences" dialog: the audio host API, device, output stereo pair, sample
// rate and buffer size as drop-down lists, the MIDI input and output devices as two lists
// with check boxes. Every change goes to the engine at once; the dialog stores nothing
// itself (the program writes the engine's choice to the registry when it exits).
//
// The instrument's main window constructs the object with its own handle as owner; the
// constructor stops audio when it runs, runs the dialog to its end and returns; the main
// window then deletes the object, whose destructor starts audio again when a device is
// set and audio was running when the dialog opened or the last start had failed. A
// failed restart, a refused audio device and a refused MIDI device are reported with a
// message box; a refused MIDI device is shown unchecked again. Without an audio device in
// use (none set, a refused one, or one the engine no longer lists) the device list shows
// none chosen. A recording is stopped before the sample rate changes.
//
// Application thread only: the dialog's modal loop runs inside the main window's command
// handling. The engine is reached through engineCall (app/windows/EngineAccess.h).
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "gui/CheckedListView.h"
#include "gui/CheckedListViewListener.h"

namespace korvex::samplerapp {

class Prefs : public CheckedListViewListener {
public:
    explicit Prefs(HWND owner);
    ~Prefs() override;

    // A check list's line ticked or cleared by the user: the MIDI device is enabled or
    // disabled. A refused enable unchecks the line again (without reporting that change
    // back here) and shows "This MIDI device is currently unavailable".
    void itemChecked(int listId, int index, bool checked) override;

    static INT_PTR CALLBACK dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

    // Fill the lists from the engine, selecting the engine's current choice.
    void fillApiList();
    // The device list: true when the engine's device is among the listed ones.
    bool fillDeviceList();
    void fillStereoPairList();
    void fillSampleRateList();
    void fillBufferSizeList();
    // kind 0: the input list, 1: the output list.
    void fillMidiDeviceLists(int kind);

    // The user's choice sent to the engine. onDeviceChanged also refills the pair, rate
    // and buffer-size lists for the new device and sends its rate and buffer size; it
    // returns the result of the last settings opcode (1 when none was sent).
    int32_t onDeviceChanged();
    void onStereoPairChanged();
    void onSampleRateChanged();
    void onBufferSizeChanged();
    void onApiChanged();

    // Grows the dialog by the band at the top that holds the two check lists and moves
    // the template's controls below it.
    void layoutControls(HWND dialog);

    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

private:
    void initialise(HWND dialog);
    // True when the command was the dialog's.
    bool onCommand(int id, int notification);
    void onNotify(const NMHDR& header);
    // The selected entry of a combo box when it indexes values, else -1.
    int selection(int comboId, size_t values) const;
    // The device list without a selection and no pairs: the engine has no device in use.
    void showNoDevice();
    void fillPairEntries(int pairs);
    void fillValueList(int32_t listOpcode, int comboId, std::vector<int>& values, bool rates);
    // KE_ENGINE_AUDIODEVICE_SETTINGS with the selected rate (a recording ended first
    // when it is not the current rate) or buffer size; 1 when nothing is selected.
    int32_t applySampleRate();
    int32_t applyBufferSize();
    void stopRecording();
    void report(HWND owner, const wchar_t* text) const;
    void restartAudio();

    CheckedListView* _inputList = nullptr;
    CheckedListView* _outputList = nullptr;
    HWND _dialog = nullptr;
    std::vector<int> _hostApiCodes;
    std::vector<int> _inputDeviceIds;
    std::vector<int> _outputDeviceIds;
    std::vector<int> _audioDeviceIds;
    std::vector<int> _stereoPairCounts;
    std::vector<int> _sampleRates;
    std::vector<int> _bufferSizes;
    bool _wasPlaying = false;
    HWND _owner;
};

}  // namespace korvex::samplerapp
