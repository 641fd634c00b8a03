// A small modal progress window for long work on the application thread: a text line,
// a progress bar and optionally a Cancel button. It disables its owner while it exists,
// and lets the window system breathe by handling a few waiting messages on 15 of every
// 16 progress calls (repaints of every window of the thread, then input of the progress
// window); a quit request met there is left for the program's loop. The work learns
// about Cancel from the result of each progress call.
//
// The window manager's close request on the progress window counts as Cancel when the
// window has a Cancel button and is ignored when it has none: the window only goes
// with the object. Its owner, being disabled, refuses close requests meanwhile.
//
// Application thread only: construct, call step or setPosition from the work loop
// until one returns false or the work is done, delete.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "gui/KxProgressDialogBase.h"

namespace korvex {

class KxProgressDialog : public KxProgressDialogBase {
public:
    // owner null: the active window, else the foreground window, else the desktop.
    // The bar runs from 0 to rangeMax. The window is shown, centred on the owner, and
    // the owner disabled when the constructor returns.
    KxProgressDialog(const std::wstring& title, HWND owner, uint16_t rangeMax, bool cancellable);

    // PBM_STEPIT and the text line, then the message handling; true while not cancelled.
    bool step(const std::wstring& text) override;
    // PBM_SETPOS, then the message handling; true while not cancelled.
    bool setPosition(int position) override;
    // Enables the owner, brings it to the foreground, destroys the progress window and
    // updates the owner.
    ~KxProgressDialog() override;

    // Sets the cancelled flag; it never goes back.
    void cancel();
    // The progress window's procedure: with a Cancel button, a WM_COMMAND (its click)
    // and WM_CLOSE cancel; WM_CLOSE never destroys the window; every message but
    // WM_CLOSE then goes to the saved procedure.
    static LRESULT CALLBACK subclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT callWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    KxProgressDialog(const KxProgressDialog&) = delete;
    KxProgressDialog& operator=(const KxProgressDialog&) = delete;

private:
    bool progressed();

    WNDPROC _savedProc = nullptr;
    HWND _bar = nullptr;
    HWND _window = nullptr;
    HWND _text = nullptr;
    HWND _owner = nullptr;
    uint16_t _rangeMax;
    uint32_t _calls = 0;
    bool _cancelled = false;
    bool _cancellable;
};

}  // namespace korvex
