#include "PictureFiles.h"

#include <algorithm>
#include <cstdlib>

PictureDistance pictureDistance(const PngImage& a, const PngImage& b, int tolerance)
{
    PictureDistance distance;
    distance.sameSize = a.width() == b.width() && a.height() == b.height();
    if (!distance.sameSize)
        return distance;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const COLORREF p = a.at(x, y);
            const COLORREF q = b.at(x, y);
            int largest = 0;
            for (int shift : {0, 8, 16}) {
                const int d = std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF));
                largest = std::max(largest, d);
            }
            distance.worst = std::max(distance.worst, largest);
            if (largest > tolerance)
                ++distance.pixelsOver;
        }
    }
    return distance;
}

std::string environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}
