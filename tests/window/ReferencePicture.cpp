#include "ReferencePicture.h"

#include <kx/WindowPresenter.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

PictureDistance pictureDistance(const PngImage& a, const PngImage& b, int tolerance)
{
    return pictureDistance(a, b, tolerance, RECT{0, 0, a.width(), a.height()});
}

PictureDistance pictureDistance(const PngImage& a, const PngImage& b, int tolerance, const RECT& area)
{
    PictureDistance distance;
    distance.sameSize = a.width() == b.width() && a.height() == b.height();
    if (!distance.sameSize)
        return distance;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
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

std::string referencePath(const std::string& sourceFolder, const std::string& name)
{
    const char* source = std::getenv("KX_SOURCE_DIR");
    if (source == nullptr)
        return "";
    return std::string(source) + "/" + sourceFolder + "/" + name;
}

bool storeAsReference(const std::string& picture, const std::string& reference)
{
    const char* update = std::getenv("KX_UPDATE_GUI_REFERENCE");
    if (update == nullptr || std::string(update) != "1")
        return false;
    std::filesystem::create_directories(std::filesystem::path(reference).parent_path());
    std::filesystem::copy_file(picture, reference, std::filesystem::copy_options::overwrite_existing);
    return true;
}

bool matchesReferencePicture(HWND hwnd, const std::string& sourceFolder, const std::string& name, int tolerance,
                             std::string& why)
{
    const std::string picture = testFilePath(name);
    if (!kxWriteWindowPng(hwnd, picture.c_str())) {
        why = "cannot write " + picture;
        return false;
    }
    const std::string reference = referencePath(sourceFolder, name);
    if (reference.empty()) {
        why = "KX_SOURCE_DIR is not set";
        return false;
    }
    if (storeAsReference(picture, reference))
        return true;
    PngImage got;
    PngImage want;
    if (!got.load(picture) || !want.load(reference)) {
        why = "cannot read " + picture + " or " + reference;
        return false;
    }
    const PictureDistance distance = pictureDistance(got, want, tolerance);
    if (!distance.sameSize) {
        why = "size differs from " + reference + " (see " + picture + ")";
        return false;
    }
    why = "pixels differ by up to " + std::to_string(distance.worst) + " from " + reference + " (see " + picture + ")";
    return distance.worst <= tolerance;
}
