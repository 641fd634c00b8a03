// Reads a dialog template in Win32's DLGTEMPLATE or DLGTEMPLATEEX layout into plain
// values. Templates carry no size, so the reader trusts the memory as Win32 does, but
// it refuses item counts and strings beyond what any real template holds.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace korvex::dialogs {

struct DialogItemTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;
    std::wstring className;   // atoms of the standard classes are turned into names
    std::wstring title;       // empty for a resource ordinal (not supported)
    const void* creationData = nullptr;   // null when there is none
};

struct DialogTemplateData {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::wstring className;   // empty: the dialog class
    std::wstring title;
    bool hasFont = false;
    WORD pointSize = 0;
    WORD weight = 0;
    BYTE italic = 0;
    std::wstring face;
    std::vector<DialogItemTemplate> items;
};

// False for a null template or one beyond the limits.
bool readDialogTemplate(const void* tpl, DialogTemplateData& out);

}  // namespace korvex::dialogs
