// The recorder panel: the strip at the bottom of the instrument's main window with which
// the user records the program's output into a WAV file. Three picture buttons (record,
// stop, choose a file) and a label with the chosen file's name; presses become the
// engine's recording opcodes.
//
// States (buttons enabled):
//   no file (at the start, after a stop)  choose               label "Empty"
//   file chosen                           record, choose       label: the file's name
//   recording                             stop                 label: the file's name
// A recording the engine refuses (file or start) shows a message and leaves the panel in
// "file chosen".
//
// The panel and its controls belong to their native windows; this object only points at
// them. The main window owns the object (as its recorder part) and deletes it when its
// native window goes, before the controls go.
//
// Application thread only: the constructor, the button presses and the calls of the
// instrument module. The recording itself runs on the engine's audio and streamer
// threads.
#pragma once

#include <string>

#include "app/windows/ButtonStrip.h"
#include "gui/WindowPart.h"

namespace korvex {

class AudioFileRecorderGUI : public ButtonStrip, public KVX::WindowPart {
public:
    static constexpr float kWidth = 290.0f;
    // The buttons: 1005 records, 1006 stops, 1007 chooses a file.
    static constexpr int kRecordId = 1005;
    static constexpr int kStopId = 1006;
    static constexpr int kChooseId = 1007;

    // Builds the panel at (x, y) of the main window's client area; the buttons' pictures
    // come from dataFolder + "/GUI/".
    AudioFileRecorderGUI(KVX::Window* mainWindow, float x, float y, const std::wstring& dataFolder);
    // Stops a running recording first.
    ~AudioFileRecorderGUI() override;

    // Sets the chosen file as the recording file (plain 16-bit WAV) and starts recording.
    void record();
    // Ends the recording; the panel goes back to "no file".
    void stop();
    // The save dialog "Record Audio into"; a cancel changes nothing.
    void chooseFile();
    bool isRecording() const { return _recording; }

private:
    void showState(bool canRecord, bool canStop, bool canChoose);

    KVX::NativeButtonBitmap* _recordButton;
    KVX::NativeButtonBitmap* _stopButton;
    KVX::NativeButtonBitmap* _chooseButton;
    KVX::NativeStaticText* _label;
    bool _recording;
    std::wstring _path;
};

}  // namespace korvex
