// Fonts as cairo draws them: a LOGFONT resolved to an installed fontconfig family, a
// cairo scaled font of the right pixel size and the Win32 metrics derived from it.
// Faces are shared by every font object with the same resolved attributes and kept
// for the life of the process. Guarded by the global lock.
#pragma once

#include <windows.h>
#include <cairo.h>

#include <memory>
#include <string>
#include <unordered_map>

namespace korvex::gdi {

class FontFace {
public:
    static std::shared_ptr<FontFace> get(const LOGFONTW& lf);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    cairo_scaled_font_t* scaled() const { return _scaled; }
    const std::wstring& family() const { return _family; }
    double emSize() const { return _em; }
    int ascent() const { return _ascent; }
    int descent() const { return _descent; }
    int height() const { return _ascent + _descent; }
    int internalLeading() const { return _internalLeading; }
    int aveCharWidth() const { return _aveCharWidth; }
    int maxCharWidth() const { return _maxCharWidth; }
    int weight() const { return _weight; }
    bool italic() const { return _italic; }
    bool fixedPitch() const { return _fixedPitch; }

    // Advance of one character and of a run, in pixels.
    double advance(wchar_t c);
    int textWidth(const wchar_t* text, int length);
    // The run as UTF-8 for cairo.
    static std::string utf8(const wchar_t* text, int length);

private:
    FontFace() = default;

    cairo_scaled_font_t* _scaled = nullptr;
    std::wstring _family;
    double _em = 11;
    int _ascent = 0;
    int _descent = 0;
    int _internalLeading = 0;
    int _aveCharWidth = 0;
    int _maxCharWidth = 0;
    int _weight = FW_NORMAL;
    bool _italic = false;
    bool _fixedPitch = false;
    std::unordered_map<wchar_t, double> _advances;
};

}  // namespace korvex::gdi
