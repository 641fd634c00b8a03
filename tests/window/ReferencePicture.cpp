#include "ReferencePicture.h"

#include <kx/WindowPresenter.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "PngImage.h"

bool matchesReferencePicture(HWND hwnd, const std::string& referenceFolder, const std::string& name, int tolerance,
                             std::string& why)
{
    const std::string picture = testFilePath(name);
    if (!kxWriteWindowPng(hwnd, picture.c_str())) {
        why = "cannot write " + picture;
        return false;
    }
    const std::string reference = referenceFolder + "/" + name;
    const char* update = std::getenv("KX_UPDATE_GUI_REFERENCE");
    if (update != nullptr && std::string(update) == "1") {
        std::filesystem::create_directories(referenceFolder);
        std::filesystem::copy_file(picture, reference, std::filesystem::copy_options::overwrite_existing);
        return true;
    }
    PngImage got;
    PngImage want;
    if (!got.load(picture) || !want.load(reference)) {
        why = "cannot read " + picture + " or " + reference;
        return false;
    }
    if (got.width() != want.width() || got.height() != want.height()) {
        why = "size differs from " + reference + " (see " + picture + ")";
        return false;
    }
    int worst = 0;
    for (int y = 0; y < got.height(); ++y) {
        for (int x = 0; x < got.width(); ++x) {
            for (int shift : {0, 8, 16}) {
                const int a = static_cast<int>((got.at(x, y) >> shift) & 0xFF);
                const int b = static_cast<int>((want.at(x, y) >> shift) & 0xFF);
                worst = std::max(worst, std::abs(a - b));
            }
        }
    }
    why = "pixels differ by up to " + std::to_string(worst) + " from " + reference + " (see " + picture + ")";
    return worst <= tolerance;
}
