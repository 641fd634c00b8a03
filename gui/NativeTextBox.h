// A one-line edit box ("EDIT") wrapped as a toolkit control.
//
// The box remembers the last text it reported (its initial text to begin with) and
// calls its listeners only when the text differs from it: typing arrives as EN_CHANGE,
// brought here by the parent panel; setText takes a listener id to leave out
// (kNoListenerSkipped leaves out nobody). setText remembers the new text before it
// changes the native text, so the EN_CHANGE that the change sends back finds nothing
// new, and only setText's own calls (without the skipped listener) report it.
//
// Texts are read back at most 2047 characters long. Owned by its native window (see
// NativeControl.h). Application thread only.
#pragma once

#include <string>

#include "gui/ListenerMap.h"
#include "gui/NativeControl.h"
#include "gui/TextBoxListener.h"

namespace korvex::KVX {

class NativeTextBox : public NativeControl {
public:
    NativeTextBox(NativeOwned* parent, HWND parentWindow, Point position, Size size, const std::wstring& initialText,
                  const std::wstring& name, int id);
    ~NativeTextBox() override;

    // EN_CHANGE (notification code in the high word of wParam): onChange. Result 0.
    int handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Reads the native text; when it differs from the remembered text, remembers it and
    // reports it to every listener.
    virtual void onChange();
    virtual int addListener(TextBoxListener* listener);
    // False when no listener has that id.
    virtual bool removeListener(int id);
    // Nothing when the text is the remembered one; otherwise remembers it, sets the
    // native text and reports it to every listener but skipId.
    virtual void setText(const std::wstring& text, int skipId);
    // The native text, after reporting it as onChange does when it changed.
    virtual std::wstring getText();
    // Stores the object in the native window's user data again.
    virtual void attach();

private:
    std::wstring readNative();

    static constexpr int kReadBufferLength = 2048;
    wchar_t _readBuffer[kReadBufferLength] = {};
    std::wstring _text;
    ListenerMap<TextBoxListener> _listeners;
};

}  // namespace korvex::KVX
