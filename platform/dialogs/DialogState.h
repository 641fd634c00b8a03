// What the dialog manager keeps per dialog window beside the window's own data: the
// font and its dialog units, the modal loop's end, the saved focus and the default
// button. Kept in a table by window handle (a dialog of a program's own class has only
// the DLGWINDOWEXTRA bytes), guarded by its own mutex; each record is used on its
// dialog's thread only.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

namespace korvex::dialogs {

struct DialogState {
    HWND hwnd = nullptr;
    HFONT font = nullptr;      // the dialog's font (never null once created)
    bool ownFont = false;      // made from the template, deleted with the dialog
    std::vector<HFONT> keptFonts;   // the template's font after WM_SETFONT replaced it
    int unitX = 1;             // average character width of the font
    int unitY = 1;             // its height
    bool ansi = false;         // the dialog procedure wants UTF-8 text
    bool modal = false;
    bool ended = false;
    INT_PTR result = 0;
    HWND disabledOwner = nullptr;   // the owner the modal loop disabled
    HWND savedFocus = nullptr;
    int defaultId = 0;              // DM_SETDEFID; 0: the BS_DEFPUSHBUTTON of the template
};

std::shared_ptr<DialogState> findDialog(HWND hwnd);
void addDialog(const std::shared_ptr<DialogState>& state);
void removeDialog(HWND hwnd);

// Average character width and height of a font, as Win32 measures dialog units.
void fontUnits(HFONT font, int& unitX, int& unitY);
// The default font of dialogs without DS_SETFONT.
HFONT defaultDialogFont();

// Focus to a control as the dialog manager gives it: an edit box gets its text
// selected.
void focusControl(HWND control);
// The first control with WS_TABSTOP (visible and enabled), or null.
HWND firstTabStop(HWND dlg);

}  // namespace korvex::dialogs
