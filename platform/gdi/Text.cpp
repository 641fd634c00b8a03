// Fonts and text: CreateFont*, TextOut, ExtTextOut, extents, metrics and DrawText.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/CallingThread.h"
#include "core/GlobalLock.h"
#include "core/WideText.h"
#include "gdi/Drawing.h"
#include "gdi/FontFace.h"

using korvex::win::globalMutex;
using korvex::win::Lock;
using korvex::win::setLastError;
using namespace korvex::gdi;

namespace {

FontFace& faceOf(DeviceContext& dc)
{
    return *dc.state.font->face;
}

// Draws one run of text with its cell's top-left corner at (x, y), logical
// coordinates. underlineAt: index of a character to underline (mnemonic), or -1.
void drawRun(DeviceContext& dc, cairo_t* cr, int x, int y, const wchar_t* text, int length, int underlineAt,
             bool drawText = true)
{
    FontFace& f = faceOf(dc);
    const LOGFONTW& lf = dc.state.font->lf;
    const int width = f.textWidth(text, length);
    if (dc.state.bkMode == OPAQUE && drawText) {
        setSourceColor(cr, dc.surfaceColor(dc.state.bkColor));
        cairo_new_path(cr);
        cairo_rectangle(cr, x, y, width, f.height());
        cairo_fill(cr);
    }
    const COLORREF color = dc.surfaceColor(dc.state.textColor);
    setSourceColor(cr, color);
    if (drawText && length > 0) {
        const std::string utf8 = FontFace::utf8(text, length);
        cairo_set_scaled_font(cr, f.scaled());
        if (dc.mono()) {
            cairo_font_options_t* o = cairo_font_options_create();
            cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_NONE);
            cairo_set_font_options(cr, o);
            cairo_font_options_destroy(o);
        }
        cairo_new_path(cr);
        cairo_move_to(cr, x, y + f.ascent());
        cairo_show_text(cr, utf8.c_str());
    }
    const int thickness = std::max(1, static_cast<int>(f.emSize() / 14));
    cairo_new_path(cr);
    if (lf.lfUnderline && drawText) {
        cairo_rectangle(cr, x, y + f.ascent() + 1, width, thickness);
    }
    if (lf.lfStrikeOut && drawText) {
        cairo_rectangle(cr, x, y + f.ascent() - f.ascent() / 3, width, thickness);
    }
    if (underlineAt >= 0 && underlineAt < length) {
        const int ux = x + f.textWidth(text, underlineAt);
        const int uw = f.textWidth(text + underlineAt, 1);
        cairo_rectangle(cr, ux, y + f.ascent() + 1, uw, thickness);
    }
    cairo_fill(cr);
    dc.touched();
}

HFONT createFont(const LOGFONTW& lf)
{
    auto f = std::make_shared<Font>();
    f->kind = HandleKind::Font;
    f->lf = lf;
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    f->face = FontFace::get(f->lf);
    return static_cast<HFONT>(toHandle(GdiTable::instance().add(f)));
}

}  // namespace

KXAPI HFONT CreateFontIndirectW(const LOGFONTW* lplf)
{
    if (lplf == nullptr) {
        setLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Lock lock(globalMutex());
    return createFont(*lplf);
}

KXAPI HFONT CreateFontIndirectA(const LOGFONTA* lplf)
{
    if (lplf == nullptr) {
        setLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    LOGFONTW lf{};
    std::memcpy(&lf, lplf, offsetof(LOGFONTA, lfFaceName));
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, lplf->lfFaceName, LF_FACESIZE);
    const std::wstring w = korvex::win::wideFromUtf8(face);
    std::wmemcpy(lf.lfFaceName, w.c_str(), std::min<size_t>(w.size(), LF_FACESIZE - 1));
    Lock lock(globalMutex());
    return createFont(lf);
}

KXAPI HFONT CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                        DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision,
                        DWORD iClipPrecision, DWORD iQuality, DWORD iPitchAndFamily, LPCWSTR pszFaceName)
{
    LOGFONTW lf{};
    lf.lfHeight = cHeight;
    lf.lfWidth = cWidth;
    lf.lfEscapement = cEscapement;
    lf.lfOrientation = cOrientation;
    lf.lfWeight = cWeight;
    lf.lfItalic = static_cast<BYTE>(bItalic != 0);
    lf.lfUnderline = static_cast<BYTE>(bUnderline != 0);
    lf.lfStrikeOut = static_cast<BYTE>(bStrikeOut != 0);
    lf.lfCharSet = static_cast<BYTE>(iCharSet);
    lf.lfOutPrecision = static_cast<BYTE>(iOutPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(iClipPrecision);
    lf.lfQuality = static_cast<BYTE>(iQuality);
    lf.lfPitchAndFamily = static_cast<BYTE>(iPitchAndFamily);
    if (pszFaceName != nullptr) {
        size_t n = korvex::win::wideLength(pszFaceName);
        std::wmemcpy(lf.lfFaceName, pszFaceName, std::min<size_t>(n, LF_FACESIZE - 1));
    }
    return CreateFontIndirectW(&lf);
}

namespace {

BOOL textOut(HDC hdc, int x, int y, UINT options, const RECT* rect, const wchar_t* text, int length)
{
    LockedDC dc(hdc);
    if (!dc) {
        return FALSE;
    }
    if (length < 0 || (text == nullptr && length > 0)) {
        setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    cairo_t* cr = dc->prepare();
    if (cr == nullptr) {
        return TRUE;
    }
    FontFace& f = faceOf(*dc);
    const UINT align = dc->state.textAlign;
    if (align & TA_UPDATECP) {
        x = dc->state.current.x;
        y = dc->state.current.y;
    }
    const int width = f.textWidth(text, length);
    int left = x;
    switch (align & TA_CENTER) {
    case TA_RIGHT: left = x - width; break;
    case TA_CENTER: left = x - width / 2; break;
    default: break;
    }
    int top = y;
    if ((align & TA_BASELINE) == TA_BASELINE) {
        top = y - f.ascent();
    } else if (align & TA_BOTTOM) {
        top = y - f.height();
    }
    if (align & TA_UPDATECP) {
        dc->state.current.x = (align & TA_CENTER) == TA_RIGHT ? left : left + width;
    }
    cairo_save(cr);
    if (rect != nullptr && (options & ETO_OPAQUE)) {
        setSourceColor(cr, dc->surfaceColor(dc->state.bkColor));
        cairo_new_path(cr);
        cairo_rectangle(cr, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
        cairo_fill(cr);
        dc->touched();
    }
    if (rect != nullptr && (options & ETO_CLIPPED)) {
        cairo_new_path(cr);
        cairo_rectangle(cr, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
        cairo_clip(cr);
    }
    drawRun(*dc, cr, left, top, text, length, -1);
    cairo_restore(cr);
    return TRUE;
}

}  // namespace

KXAPI BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c)
{
    return textOut(hdc, x, y, 0, nullptr, lpString, c);
}

KXAPI BOOL TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c)
{
    const std::wstring w = korvex::win::wideFromUtf8(lpString, c);
    return textOut(hdc, x, y, 0, nullptr, w.c_str(), static_cast<int>(w.size()));
}

KXAPI BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString, UINT c,
                       const INT* lpDx)
{
    if (lpDx != nullptr) {
        setLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    return textOut(hdc, x, y, options, lprect, lpString, static_cast<int>(c));
}

KXAPI BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl)
{
    if (psizl == nullptr || c < 0 || (lpString == nullptr && c > 0)) {
        setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    LockedDC dc(hdc);
    if (!dc) {
        return FALSE;
    }
    FontFace& f = faceOf(*dc);
    psizl->cx = f.textWidth(lpString, c);
    psizl->cy = f.height();
    return TRUE;
}

KXAPI BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl)
{
    const std::wstring w = korvex::win::wideFromUtf8(lpString, c);
    return GetTextExtentPoint32W(hdc, w.c_str(), static_cast<int>(w.size()), psizl);
}

KXAPI BOOL GetTextMetricsW(HDC hdc, LPTEXTMETRICW lptm)
{
    if (lptm == nullptr) {
        setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    LockedDC dc(hdc);
    if (!dc) {
        return FALSE;
    }
    FontFace& f = faceOf(*dc);
    const LOGFONTW& lf = dc->state.font->lf;
    TEXTMETRICW tm{};
    tm.tmHeight = f.height();
    tm.tmAscent = f.ascent();
    tm.tmDescent = f.descent();
    tm.tmInternalLeading = f.internalLeading();
    tm.tmExternalLeading = 0;
    tm.tmAveCharWidth = f.aveCharWidth();
    tm.tmMaxCharWidth = f.maxCharWidth();
    tm.tmWeight = f.weight();
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFFFC;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = f.italic() ? 0xFF : 0;
    tm.tmUnderlined = lf.lfUnderline ? 0xFF : 0;
    tm.tmStruckOut = lf.lfStrikeOut ? 0xFF : 0;
    // TMPF_FIXED_PITCH is set for variable-pitch fonts (the bit's name is reversed);
    // TMPF_VECTOR | TMPF_TRUETYPE.
    tm.tmPitchAndFamily = static_cast<BYTE>((f.fixedPitch() ? 0 : 1) | 0x02 | 0x04 | (lf.lfPitchAndFamily & 0xF0));
    tm.tmCharSet = DEFAULT_CHARSET;
    *lptm = tm;
    return TRUE;
}

KXAPI int GetTextFaceW(HDC hdc, int c, LPWSTR lpName)
{
    LockedDC dc(hdc);
    if (!dc) {
        return 0;
    }
    const std::wstring& name = faceOf(*dc).family();
    if (lpName == nullptr) {
        return static_cast<int>(name.size()) + 1;
    }
    if (c <= 0) {
        return 0;
    }
    const int n = std::min<int>(static_cast<int>(name.size()), c - 1);
    std::wmemcpy(lpName, name.c_str(), static_cast<size_t>(n));
    lpName[n] = 0;
    return n + 1;
}

// ---------------------------------------------------------------------------------
// DrawText
// ---------------------------------------------------------------------------------
namespace {

struct TextLine {
    std::wstring text;
    int underlineAt = -1;
    int width = 0;
};

// Expands tabs to the next stop (in pixels from the line start).
std::wstring expandTabs(FontFace& f, const std::wstring& s, int tabPixels)
{
    std::wstring out;
    double x = 0;
    const double spaceWidth = std::max(1.0, f.advance(L' '));
    for (wchar_t c : s) {
        if (c == L'\t') {
            const double next = tabPixels > 0 ? (static_cast<int>(x / tabPixels) + 1) * double(tabPixels) : x;
            while (x + spaceWidth / 2 < next) {
                out.push_back(L' ');
                x += spaceWidth;
            }
            continue;
        }
        out.push_back(c);
        x += f.advance(c);
    }
    return out;
}

int drawTextLocked(DeviceContext& dc, const wchar_t* input, int length, RECT* rect, UINT format,
                   const DRAWTEXTPARAMS* params)
{
    FontFace& f = faceOf(dc);
    const int lineHeight = f.height();
    const int tabLength = params != nullptr && params->iTabLength > 0 ? params->iTabLength : 8;
    const int leftMargin = params != nullptr ? params->iLeftMargin : 0;
    const int rightMargin = params != nullptr ? params->iRightMargin : 0;
    const int available = rect->right - rect->left - leftMargin - rightMargin;

    // Mnemonic prefixes: "&x" underlines x, "&&" is "&".
    const bool prefixes = (format & DT_NOPREFIX) == 0;
    std::wstring text;
    int underlineAt = -1;
    for (int i = 0; i < length; ++i) {
        wchar_t c = input[i];
        if (prefixes && c == L'&') {
            if (i + 1 < length && input[i + 1] == L'&') {
                text.push_back(L'&');
                ++i;
                continue;
            }
            if (i + 1 < length && underlineAt < 0 && (format & DT_HIDEPREFIX) == 0) {
                underlineAt = static_cast<int>(text.size());
            }
            continue;
        }
        text.push_back(c);
    }

    // Lines
    std::vector<TextLine> lines;
    auto addLine = [&](std::wstring s, int start) {
        TextLine line;
        line.text = std::move(s);
        if (underlineAt >= start && underlineAt < start + static_cast<int>(line.text.size())) {
            line.underlineAt = underlineAt - start;
        }
        lines.push_back(std::move(line));
    };
    if (format & DT_SINGLELINE) {
        std::wstring s;
        int at = -1;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] != L'\r' && text[i] != L'\n') {
                if (static_cast<int>(i) == underlineAt) {
                    at = static_cast<int>(s.size());
                }
                s.push_back(text[i]);
            }
        }
        underlineAt = at;
        addLine(s, 0);
    } else {
        size_t start = 0;
        for (size_t i = 0; i <= text.size(); ++i) {
            if (i == text.size() || text[i] == L'\n' || text[i] == L'\r') {
                addLine(text.substr(start, i - start), static_cast<int>(start));
                if (i < text.size() && text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') {
                    ++i;
                }
                start = i + 1;
            }
        }
    }
    const int tabPixels = tabLength * std::max(1, f.aveCharWidth());
    for (auto& line : lines) {
        if (format & DT_EXPANDTABS) {
            line.text = expandTabs(f, line.text, tabPixels);
        } else {
            line.text.erase(std::remove(line.text.begin(), line.text.end(), L'\t'), line.text.end());
        }
    }

    // Word wrapping at blanks; a word wider than the rectangle keeps a line of its own.
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
        std::vector<TextLine> wrapped;
        for (auto& line : lines) {
            const std::wstring& s = line.text;
            size_t begin = 0;
            if (s.empty()) {
                wrapped.push_back(line);
                continue;
            }
            while (begin < s.size()) {
                size_t end = begin;
                size_t lastFit = std::wstring::npos;
                while (end <= s.size()) {
                    const bool boundary = end == s.size() || s[end] == L' ';
                    if (boundary) {
                        if (f.textWidth(s.c_str() + begin, static_cast<int>(end - begin)) <= available ||
                            lastFit == std::wstring::npos) {
                            lastFit = end;
                        } else {
                            break;
                        }
                        if (end == s.size()) {
                            break;
                        }
                    }
                    ++end;
                }
                TextLine piece;
                piece.text = s.substr(begin, lastFit - begin);
                if (line.underlineAt >= static_cast<int>(begin) &&
                    line.underlineAt < static_cast<int>(lastFit)) {
                    piece.underlineAt = line.underlineAt - static_cast<int>(begin);
                }
                wrapped.push_back(piece);
                begin = lastFit;
                while (begin < s.size() && s[begin] == L' ') {
                    ++begin;
                }
            }
        }
        lines.swap(wrapped);
    }

    // End ellipsis: cut what does not fit and end with "...".
    for (auto& line : lines) {
        line.width = f.textWidth(line.text.c_str(), static_cast<int>(line.text.size()));
        if ((format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) && line.width > available) {
            const std::wstring dots = L"...";
            const int dotsWidth = f.textWidth(dots.c_str(), 3);
            std::wstring s = line.text;
            while (!s.empty() && f.textWidth(s.c_str(), static_cast<int>(s.size())) + dotsWidth > available) {
                s.pop_back();
            }
            line.text = s + dots;
            if (line.underlineAt >= static_cast<int>(s.size())) {
                line.underlineAt = -1;
            }
            line.width = f.textWidth(line.text.c_str(), static_cast<int>(line.text.size()));
        }
    }

    const int total = lineHeight * static_cast<int>(lines.size());
    int y = rect->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER) {
            y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        } else if (format & DT_BOTTOM) {
            y = rect->bottom - lineHeight;
        }
    }
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const auto& line : lines) {
            widest = std::max(widest, line.width);
        }
        rect->right = rect->left + widest + leftMargin + rightMargin;
        rect->bottom = rect->top + total;
        return total;
    }
    cairo_t* cr = dc.prepare();
    if (cr != nullptr) {
        cairo_save(cr);
        if (!(format & DT_NOCLIP)) {
            cairo_new_path(cr);
            cairo_rectangle(cr, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
            cairo_clip(cr);
        }
        int ly = y;
        for (const auto& line : lines) {
            int x = rect->left + leftMargin;
            if (format & DT_CENTER) {
                x = rect->left + leftMargin + (available - line.width) / 2;
            } else if (format & DT_RIGHT) {
                x = rect->right - rightMargin - line.width;
            }
            drawRun(dc, cr, x, ly, line.text.c_str(), static_cast<int>(line.text.size()), line.underlineAt,
                    (format & DT_PREFIXONLY) == 0);
            ly += lineHeight;
        }
        cairo_restore(cr);
    }
    if (params != nullptr) {
        const_cast<DRAWTEXTPARAMS*>(params)->uiLengthDrawn = static_cast<UINT>(length);
    }
    if ((format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM))) {
        return y - rect->top + lineHeight;
    }
    return total;
}

}  // namespace

KXAPI int DrawTextExW(HDC hdc, LPWSTR lpchText, int cchText, LPRECT lprc, UINT format, LPDRAWTEXTPARAMS lpdtp)
{
    if (lprc == nullptr || (lpchText == nullptr && cchText != 0)) {
        setLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (lpdtp != nullptr && lpdtp->cbSize != sizeof(DRAWTEXTPARAMS)) {
        setLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int length = cchText < 0 ? static_cast<int>(korvex::win::wideLength(lpchText)) : cchText;
    LockedDC dc(hdc);
    if (!dc) {
        return 0;
    }
    return drawTextLocked(*dc, lpchText, length, lprc, format, lpdtp);
}

KXAPI int DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format)
{
    return DrawTextExW(hdc, const_cast<LPWSTR>(lpchText), cchText, lprc, format & ~UINT(DT_MODIFYSTRING),
                       nullptr);
}

KXAPI int DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format)
{
    std::wstring w = korvex::win::wideFromUtf8(lpchText, cchText);
    return DrawTextExW(hdc, w.data(), static_cast<int>(w.size()), lprc, format & ~UINT(DT_MODIFYSTRING), nullptr);
}
