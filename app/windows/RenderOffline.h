// The modal "Render Offline" dialog: the user picks a Standard MIDI File and a WAV file
// and presses "Render"; the engine then plays the MIDI file through the instrument,
// faster than real time, into the WAV file (a plain 16-bit one), while a progress window
// shows how far the MIDI file has played. After the file's end the render goes on for 50
// ticks of the 200 ms progress timer, so that the instrument's last notes fade out in the
// file, and then everything is switched back.
//
// The instrument's main window constructs the object with its own handle as owner for
// command 2002; the constructor stops audio when it runs, runs the dialog to its end and
// returns; the main window then deletes the object, whose destructor starts audio again
// when it was running when the dialog opened (a start that fails is reported to the
// owner).
//
// States ("Render" enabled only where marked):
//   nothing chosen, one file chosen      -> a successful choice of both: both chosen (Render)
//   both chosen  --Render-->  rendering  --MIDI file at its end-->  closing  --50th tick-->  done
//   done: both labels "No selection"; the MIDI file stays loaded, the audio file is
//   forgotten, so the next render asks for a new one instead of writing over the last.
// A render that fails to start (offline switch, recording file, recording start or audio
// start refused) or whose position stops advancing before the file's end is switched back
// like a finished one, as far as it had come, and ends with a message; it also leaves the
// dialog done. A MIDI file the engine refuses clears the MIDI choice and its label (the
// engine has already let go of the file it held) and says so.
//
// The progress window disables the dialog while it exists, so the dialog cannot be closed
// during a render; a dialog that goes all the same ends its render first.
//
// Application thread only: the dialog's modal loop and its timer run inside the main
// window's command handling. The render itself runs on the engine's offline render thread
// between the audio start and stop; its position is only polled. The engine is reached
// through engineCall (app/windows/EngineAccess.h).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace korvex {
class KxProgressDialog;
}

namespace korvex::samplerapp {

class RenderOffline {
public:
    static constexpr UINT_PTR kTimerId = 1002;
    static constexpr UINT kTimerPeriodMs = 200;
    // Ticks from the first one that finds the MIDI file at its end to the end of the render.
    static constexpr int kEndTicks = 50;
    // Ticks in a row with the same position before the end that make a render count as
    // stuck: 5 seconds.
    static constexpr int kStalledTicks = 25;

    explicit RenderOffline(HWND owner);
    virtual ~RenderOffline();

    static INT_PTR CALLBACK dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

    // The open dialog "Select a MIDI file", then the file loaded into the engine's player.
    void chooseMidiFile();
    // The save dialog "Record Audio into", which asks before overwriting.
    void chooseAudioFile();
    // Switches offline rendering on, sets and starts the recording, plays the MIDI file
    // and starts audio, then shows the progress window and starts the progress timer.
    void startRender();
    // One tick of the progress timer.
    void onTimer();
    // "Render" enabled exactly when both files are chosen.
    void updateRenderButton();

    RenderOffline(const RenderOffline&) = delete;
    RenderOffline& operator=(const RenderOffline&) = delete;

private:
    // What a render has switched on so far, each undone by its step of the end.
    enum RenderStep : unsigned {
        kOfflineOn = 1u << 0,
        kRecordingFileSet = 1u << 1,
        kMidiPlaying = 1u << 2,
        kAudioStarted = 1u << 3
    };
    // The end of a render: the progress window and the timer go; then, of what the render
    // switched on, MIDI stop, MIDI back to the start, recording stop, audio stop and
    // offline off, in this order; the labels show "No selection" and the audio file is
    // forgotten.
    void endRender();
    // endRender, then the message.
    void failRender(const std::wstring& text);
    void setLabel(int id, const std::wstring& text);

    HWND _owner;
    HWND _dialog;
    UINT_PTR _timer;
    bool _wasPlaying;
    bool _midiChosen;
    bool _audioChosen;
    KxProgressDialog* _progress;
    int _endTicks;
    std::wstring _audioPath;
    unsigned _steps;
    double _lastPosition;
    int _stalledTicks;
};

}  // namespace korvex::samplerapp
