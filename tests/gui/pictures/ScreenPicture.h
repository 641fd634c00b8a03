// What the X server (Xvfb in the tests) shows in a rectangle of its screen, read back
// through a connection of the test's own and written as a PNG file.
#pragma once

#include <windows.h>

#include <string>

// The screen's pixels in area (screen coordinates) as an 8-bit RGB PNG file. False when
// the display named by DISPLAY cannot be opened, the area cannot be read or the file
// cannot be written.
bool writeScreenPicture(const RECT& area, const std::string& path);
