// Test fixtures for the wrapped controls: a shown toolkit window with a panel, which
// brings WM_COMMAND and WM_HSCROLL back to the sending control's toolkit object, and a
// listener that records every call it gets.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/ChoiceListener.h"
#include "gui/MenuListener.h"
#include "gui/SliderListener.h"
#include "gui/TextBoxListener.h"

// The panel's notifications are also noted, on their way in, for the tests to count.
// The native window owns the window and panel objects.
class ControlParent {
public:
    ControlParent(int width = 420, int height = 320);
    ~ControlParent();
    ControlParent(const ControlParent&) = delete;
    ControlParent& operator=(const ControlParent&) = delete;

    // The panel: the parent window of the controls.
    HWND hwnd() const { return _panel; }
    // Destroys the window (panel and controls) now; may be called from inside a listener.
    void destroy();
    // The notification codes of the WM_COMMAND messages that control sent.
    std::vector<WORD> commandCodes(HWND control) const;
    int scrolls(HWND control) const;
    void clearNotes() { _notes.clear(); }

private:
    struct Note {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    static LRESULT CALLBACK noting(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND _window = nullptr;
    HWND _panel = nullptr;
    WNDPROC _panelProc = nullptr;
    std::vector<Note> _notes;
};

// One listener call: which listener (its tag), the control or menu id, the index,
// position or command, and the text.
struct Call {
    int listener;
    int id;
    int value;
    std::wstring text;
    bool operator==(const Call& other) const
    {
        return listener == other.listener && id == other.id && value == other.value && text == other.text;
    }
};
std::ostream& operator<<(std::ostream& os, const Call& call);
// Listeners 1 to count in order, all but `skipped`, each called once with id, value, text.
std::vector<Call> eachListener(int count, int id, int value, const std::wstring& text, int skipped = 0);

// Listens to any of the four kinds and appends each call to a shared log; `then` runs
// after the call is logged (to remove listeners or destroy windows from inside a call).
class Recorder : public korvex::KVX::ChoiceListener,
                 public korvex::KVX::SliderListener,
                 public korvex::KVX::TextBoxListener,
                 public korvex::KVX::MenuListener {
public:
    Recorder(std::vector<Call>& log, int tag) : _log(log), _tag(tag) {}
    void choiceChanged(int controlId, int index, const std::wstring& text) override;
    void sliderMoved(int controlId, int position) override;
    void textChanged(int controlId, const std::wstring& text) override;
    void menuItemSelected(int menuId, int commandId, const std::wstring& text) override;

    std::function<void()> then;

private:
    void record(int id, int value, const std::wstring& text);
    std::vector<Call>& _log;
    int _tag;
};

// A fixture with a parent and three recorders (tags 1 to 3) logging into one log. Added
// to a control in tag order, each recorder's listener id is its tag.
class ListenedControlTest : public ::testing::Test {
protected:
    ControlParent parent;
    std::vector<Call> log;
    Recorder recorders[3] = {{log, 1}, {log, 2}, {log, 3}};
};

// Runs the thread's loop until nothing is left to do.
void settle();
// A key pressed and released, to the focus window.
void tapKey(UINT vk, WCHAR ch = 0);
