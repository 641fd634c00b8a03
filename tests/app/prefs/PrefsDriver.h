// Driving the preferences dialog as a user would: it runs inside the constructor of
// samplerapp::Prefs, and a UserScript (tests/filedialogs/DialogDriver.h) acts inside its
// modal loop with injected clicks. Message boxes that come up meanwhile (also the
// destructor's, after the dialog has gone) are shown and their OK button clicked.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "DialogDriver.h"

namespace prefstest {

// The dialog's owner: a plain shown top-level window.
HWND makeOwner();

// Constructs and deletes a samplerapp::Prefs with that owner while the script runs.
// False when the script did not finish or ran out of time.
bool runPrefs(HWND owner, std::vector<UserScript::Step> steps, int* boxesClicked = nullptr);

// The shown preferences dialog, or null.
HWND prefsDialog();
// A step that waits for the dialog, then does step with it.
UserScript::Step onPrefs(std::function<bool(HWND dlg)> step);
// Two steps: drop the combo box's list, click its entry.
std::vector<UserScript::Step> choose(int comboId, int index);
// A click on the check box in front of a check list's line.
UserScript::Step tick(int listId, int index);
UserScript::Step clickOk();
// The close request of the window system.
UserScript::Step closeRequest();

// What the dialog shows.
std::vector<std::wstring> comboEntries(HWND dlg, int comboId);
// The selected entry's text; "" without a selection.
std::wstring comboSelection(HWND dlg, int comboId);
std::vector<std::wstring> listLines(HWND dlg, int listId);
// Per line: checked.
std::vector<bool> listChecks(HWND dlg, int listId);

// The last message box: "caption|text"; "" when none was shown.
std::wstring lastBox();

std::vector<UserScript::Step> operator+(std::vector<UserScript::Step> a, const std::vector<UserScript::Step>& b);

}  // namespace prefstest
