// Pictures of windows compared with stored reference pictures, and with each other.
//
// A reference lives in a folder of the source tree (KX_SOURCE_DIR). With
// KX_UPDATE_GUI_REFERENCE=1 the test's picture is stored as the reference instead of
// being compared with it; look at it before committing it.
#pragma once

#include <windows.h>

#include <string>

#include "PngImage.h"

// How far two pictures are apart: the number of pixels whose largest channel
// difference exceeds the tolerance, and the largest channel difference of all.
struct PictureDistance {
    bool sameSize = false;
    int pixelsOver = 0;
    int worst = 0;
};
PictureDistance pictureDistance(const PngImage& a, const PngImage& b, int tolerance);
// Only the pixels inside area, which lies inside both pictures.
PictureDistance pictureDistance(const PngImage& a, const PngImage& b, int tolerance, const RECT& area);

// The path of name in a folder of the source tree (relative to KX_SOURCE_DIR); empty
// when KX_SOURCE_DIR is not set.
std::string referencePath(const std::string& sourceFolder, const std::string& name);

// With KX_UPDATE_GUI_REFERENCE=1: copies the picture file over the reference (making its
// folder) and gives true, so the test compares nothing. False otherwise.
bool storeAsReference(const std::string& picture, const std::string& reference);

// Writes the window as a PNG file name under the test's home folder (testFilePath) and
// compares it with sourceFolder/name: true when no colour channel of any pixel differs by
// more than tolerance; otherwise why says what differed. True, having stored the picture,
// with KX_UPDATE_GUI_REFERENCE=1.
bool matchesReferencePicture(HWND hwnd, const std::string& sourceFolder, const std::string& name, int tolerance,
                             std::string& why);
