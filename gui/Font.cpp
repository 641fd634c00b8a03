#include "gui/Font.h"

#include <algorithm>

namespace korvex::KVX {

Font::Font(const std::wstring& name, int size, const std::wstring& face, int flags)
    : _size(size), _name(name), _face(face), _flags(flags)
{
    LOGFONTW logFont{};
    logFont.lfHeight = -size;
    logFont.lfWeight = (flags & kFontBold) ? FW_BOLD : FW_NORMAL;
    logFont.lfItalic = (flags & kFontItalic) ? TRUE : FALSE;
    logFont.lfUnderline = (flags & kFontUnderline) ? TRUE : FALSE;
    logFont.lfStrikeOut = FALSE;
    logFont.lfCharSet = DEFAULT_CHARSET;
    logFont.lfOutPrecision = OUT_TT_PRECIS;
    logFont.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    logFont.lfQuality = CLEARTYPE_QUALITY;
    logFont.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    // The record holds 31 characters and the terminator; a longer face is cut.
    const size_t length = std::min(face.size(), static_cast<size_t>(LF_FACESIZE - 1));
    std::copy_n(face.data(), length, logFont.lfFaceName);
    logFont.lfFaceName[length] = L'\0';
    _hfont = CreateFontIndirectW(&logFont);
}

Font::~Font()
{
    if (_hfont != nullptr)
        DeleteObject(_hfont);
}

}  // namespace korvex::KVX
