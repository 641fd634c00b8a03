// Driving the offline render dialog as a user would: it runs inside the constructor of
// samplerapp::RenderOffline, and a UserScript (tests/filedialogs/DialogDriver.h) acts
// inside its modal loop with injected clicks and typed file names. Message boxes that come
// up meanwhile are shown and their OK button clicked.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "DialogDriver.h"

namespace windowtest {

// The dialog when it is the active window, else null.
HWND renderDialog();
// A step that waits for the dialog to be the active window, then does step with it.
UserScript::Step onRender(std::function<bool(HWND dialog)> step);
// A click on one of the dialog's controls.
UserScript::Step clickRender(int id);
// The path typed into the active file dialog, then OK.
UserScript::Step typeFileName(const std::string& path);
// The close request of the window system.
UserScript::Step closeRender();
// Both "..." buttons with their files: the MIDI file first, then the WAV file.
std::vector<UserScript::Step> chooseFiles(const std::string& midi, const std::string& wav);
std::vector<UserScript::Step> operator+(std::vector<UserScript::Step> a, const std::vector<UserScript::Step>& b);

bool renderEnabled(HWND dialog);
std::wstring labelText(HWND dialog, int id);
// The first child of that window class (the progress window's bar and text line).
HWND childOfClass(HWND parent, const wchar_t* className);

// Constructs and deletes a samplerapp::RenderOffline, owned by a plain shown window, while
// the script runs. False when the script did not finish or ran out of time.
bool runRenderDialog(std::vector<UserScript::Step> steps, DWORD limitMs = 20000);

}  // namespace windowtest
