#include "gdi/FontFace.h"

#include <fontconfig/fontconfig.h>

#include <cmath>
#include <map>

#include "core/WideText.h"

namespace korvex::gdi {

namespace {

std::string lower(std::string s)
{
    for (auto& c : s) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + 32);
        }
    }
    return s;
}

// The family fontconfig chooses for a name (empty when it chooses nothing).
std::string matchedFamily(const std::string& name)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string found;
    if (match != nullptr) {
        FcChar8* family = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family != nullptr) {
            found = reinterpret_cast<const char*>(family);
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
}

// The installed family cairo is asked for.
std::string resolveFamily(const std::string& face, BYTE pitchAndFamily, bool* fixedPitch)
{
    static std::map<std::string, std::string> cache;
    const std::string key = lower(face) + "|" + std::to_string(pitchAndFamily);
    std::string generic;
    const std::string l = lower(face);
    const bool monoName = l.find("courier") != std::string::npos || l == "consolas" || l == "lucida console" ||
                          l == "fixedsys" || l == "terminal" || l.find("mono") != std::string::npos;
    const bool serifName = l.find("times") != std::string::npos || l == "georgia" || l == "serif" ||
                           l == "garamond" || l == "book antiqua" || l == "palatino linotype";
    if (monoName || (pitchAndFamily & 0x3) == FIXED_PITCH || (pitchAndFamily & 0xF0) == FF_MODERN) {
        generic = "monospace";
        *fixedPitch = true;
    } else if (serifName || (pitchAndFamily & 0xF0) == FF_ROMAN) {
        generic = "serif";
        *fixedPitch = false;
    } else {
        generic = "sans-serif";
        *fixedPitch = false;
    }
    auto it = cache.find(key);
    if (it != cache.end()) {
        return it->second;
    }
    // The face itself when it is installed, else the installed face that fontconfig
    // gives the generic family.
    std::string chosen;
    if (!face.empty()) {
        const std::string m = matchedFamily(face);
        if (lower(m) == lower(face)) {
            chosen = m;
        }
    }
    if (chosen.empty()) {
        chosen = matchedFamily(generic);
    }
    if (chosen.empty()) {
        chosen = generic;
    }
    cache[key] = chosen;
    return chosen;
}

cairo_font_options_t* fontOptions(bool antialias)
{
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_antialias(o, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_subpixel_order(o, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    return o;
}

cairo_scaled_font_t* makeScaled(cairo_font_face_t* face, double em, bool antialias)
{
    cairo_matrix_t fm;
    cairo_matrix_t ctm;
    cairo_matrix_init_scale(&fm, em, em);
    cairo_matrix_init_identity(&ctm);
    cairo_font_options_t* o = fontOptions(antialias);
    cairo_scaled_font_t* s = cairo_scaled_font_create(face, &fm, &ctm, o);
    cairo_font_options_destroy(o);
    return s;
}

}  // namespace

std::shared_ptr<FontFace> FontFace::get(const LOGFONTW& lf)
{
    static std::map<std::string, std::shared_ptr<FontFace>> faces;

    wchar_t faceName[LF_FACESIZE + 1] = {};
    for (int i = 0; i < LF_FACESIZE && lf.lfFaceName[i] != 0; ++i) {
        faceName[i] = lf.lfFaceName[i];
    }
    bool fixedPitch = false;
    const std::string family = resolveFamily(win::utf8FromWide(faceName), lf.lfPitchAndFamily, &fixedPitch);
    const int weight = lf.lfWeight == 0 ? FW_NORMAL : static_cast<int>(lf.lfWeight);
    const bool bold = weight >= FW_SEMIBOLD;
    const bool italic = lf.lfItalic != 0;
    const bool antialias = lf.lfQuality != NONANTIALIASED_QUALITY;

    cairo_font_face_t* face = cairo_toy_font_face_create(
        family.c_str(), italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
        bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);

    // Character height (negative) or cell height (positive); 0 asks for the default.
    double em = 11;
    if (lf.lfHeight < 0) {
        em = -static_cast<double>(lf.lfHeight);
    } else if (lf.lfHeight > 0) {
        cairo_scaled_font_t* probe = makeScaled(face, 1000, true);
        cairo_font_extents_t fe;
        cairo_scaled_font_extents(probe, &fe);
        cairo_scaled_font_destroy(probe);
        const double cell = (fe.ascent + fe.descent) / 1000.0;
        em = cell > 0 ? static_cast<double>(lf.lfHeight) / cell : static_cast<double>(lf.lfHeight);
        em = std::floor(em * 64 + 0.5) / 64;
    }
    if (em < 1) {
        em = 1;
    }
    if (em > 2000) {
        em = 2000;
    }

    const std::string key = family + "|" + std::to_string(bold) + "|" + std::to_string(italic) + "|" +
                            std::to_string(antialias) + "|" + std::to_string(static_cast<long>(em * 64));
    auto it = faces.find(key);
    if (it != faces.end()) {
        cairo_font_face_destroy(face);
        return it->second;
    }

    std::shared_ptr<FontFace> f(new FontFace());
    f->_scaled = makeScaled(face, em, antialias);
    cairo_font_face_destroy(face);
    f->_family = win::wideFromUtf8(family.c_str());
    f->_em = em;
    f->_weight = bold ? FW_BOLD : FW_NORMAL;
    f->_italic = italic;
    f->_fixedPitch = fixedPitch;
    cairo_font_extents_t fe;
    cairo_scaled_font_extents(f->_scaled, &fe);
    f->_ascent = static_cast<int>(std::lround(fe.ascent));
    f->_descent = static_cast<int>(std::lround(fe.descent));
    if (f->_ascent + f->_descent <= 0) {
        f->_ascent = static_cast<int>(em);
        f->_descent = 0;
    }
    f->_internalLeading = std::max(0, f->height() - static_cast<int>(std::lround(em)));
    f->_aveCharWidth = static_cast<int>(std::lround(f->advance(L'x')));
    f->_maxCharWidth = static_cast<int>(std::ceil(fe.max_x_advance));
    faces[key] = f;
    return f;
}

FontFace::~FontFace()
{
    if (_scaled != nullptr) {
        cairo_scaled_font_destroy(_scaled);
    }
}

std::string FontFace::utf8(const wchar_t* text, int length)
{
    return win::utf8FromWide(text, length);
}

double FontFace::advance(wchar_t c)
{
    auto it = _advances.find(c);
    if (it != _advances.end()) {
        return it->second;
    }
    const wchar_t one[2] = {c, 0};
    const std::string s = utf8(one, 1);
    cairo_text_extents_t te;
    cairo_scaled_font_text_extents(_scaled, s.c_str(), &te);
    _advances[c] = te.x_advance;
    return te.x_advance;
}

int FontFace::textWidth(const wchar_t* text, int length)
{
    double w = 0;
    for (int i = 0; i < length; ++i) {
        w += advance(text[i]);
    }
    return static_cast<int>(std::lround(w));
}

}  // namespace korvex::gdi
