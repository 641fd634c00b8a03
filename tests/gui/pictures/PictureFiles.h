// Pictures of windows kept as PNG files and compared with each other: the panel
// picture of one presenter, the other presenter's, and the stored reference.
#pragma once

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

// The value of an environment variable, empty when unset.
std::string environmentValue(const char* name);
