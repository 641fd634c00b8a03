// Pictures of windows kept as PNG files and compared with each other: the panel
// picture of one presenter, the other presenter's, and the stored reference (how far
// two pictures are apart: ReferencePicture.h).
#pragma once

#include <string>

#include "PngImage.h"
#include "ReferencePicture.h"

// The value of an environment variable, empty when unset.
std::string environmentValue(const char* name);
