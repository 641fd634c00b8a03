// A GDI font made from a face, a character height and style flags, owned by the object
// (deleted by the destructor). Fonts are shared through FontManager: one obtained from it
// goes back with FontManager::releaseFont, never with delete.
//
// Application thread only.
#pragma once

#include <windows.h>

#include <string>

namespace korvex::KVX {

// Style flags of a font.
constexpr int kFontBold = 1;
constexpr int kFontItalic = 2;
constexpr int kFontUnderline = 4;

class Font {
public:
    // name: the label the font is cached under; size: the character height in logical
    // units; face: the typeface (only its first 31 characters reach GDI); flags: the
    // kFont* bits. A font GDI cannot make leaves a null handle, silently.
    Font(const std::wstring& name, int size, const std::wstring& face, int flags);
    virtual ~Font();

    HFONT getHFONT() const { return _hfont; }
    int getSize() const { return _size; }
    const std::wstring& getName() const { return _name; }
    const std::wstring& getFace() const { return _face; }
    int getFlags() const { return _flags; }

    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

private:
    int _size;
    std::wstring _name;
    std::wstring _face;
    int _flags;
    HFONT _hfont = nullptr;
};

}  // namespace korvex::KVX
