// A PNG file read back for pixel checks (through cairo).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class PngImage {
public:
    bool load(const std::string& path);
    int width() const { return _width; }
    int height() const { return _height; }
    // The pixel as COLORREF (alpha ignored).
    COLORREF at(int x, int y) const;

private:
    int _width = 0;
    int _height = 0;
    std::vector<uint32_t> _pixels;
};

// A temporary file path under the test's home folder (KX_TEST_HOME) or /tmp.
std::string testFilePath(const std::string& name);
