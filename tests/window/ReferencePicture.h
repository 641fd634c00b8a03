// A window's picture compared with a stored reference picture.
//
// The window is written as a PNG file under the test's home folder (testFilePath) and
// compared with referenceFolder/name channel by channel. With KX_UPDATE_GUI_REFERENCE=1
// the picture is stored as the reference instead (and the answer is true); look at it
// before committing it.
#pragma once

#include <windows.h>

#include <string>

// True when no colour channel of any pixel differs by more than tolerance; otherwise why
// says what differed.
bool matchesReferencePicture(HWND hwnd, const std::string& referenceFolder, const std::string& name, int tolerance,
                             std::string& why);
