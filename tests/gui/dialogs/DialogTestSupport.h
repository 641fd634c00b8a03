// Shared pieces of the dialog tests: a plain top-level window to own the dialogs, a
// child found by its text, and pictures compared with stored references.
//
// The references live in reference/ beside this file. After a deliberate change of
// how a dialog looks, regenerate them with
//     KX_UPDATE_GUI_REFERENCE=1 ctest -R gui_dialogs
// and look at the new pictures before committing them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// A shown top-level window of a class whose procedure is DefWindowProcW (so WM_CLOSE
// destroys it), with that title, at x, y in screen pixels.
HWND makeOwnerWindow(const std::wstring& title, int x, int y, int width, int height);
// The first child of parent whose text is text, or null.
HWND childWithText(HWND parent, const std::wstring& text);
std::wstring textOf(HWND hwnd);
// The entries of the dialog's combo box with that id, in order.
std::vector<std::wstring> comboTexts(HWND dlg, int id);
// Writes the window's picture as name under the test's home folder and compares it with
// reference/name within tolerance per channel (see ReferencePicture.h); why says what
// differed.
bool matchesReference(HWND hwnd, const std::string& name, int tolerance, std::string& why);
