#include "CaseFold.h"

#include <locale.h>
#include <wctype.h>

namespace korvex::platform {

namespace {
locale_t unicodeLocale()
{
    static locale_t locale = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        if (!l)
            l = newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(0));
        return l;
    }();
    return locale;
}
}

wchar_t foldCase(wchar_t c)
{
    if (c < 0x80)
        return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 32) : c;
    locale_t locale = unicodeLocale();
    if (!locale)
        return c;
    return static_cast<wchar_t>(towupper_l(static_cast<wint_t>(c), locale));
}

std::wstring foldCase(const std::wstring& text)
{
    std::wstring out(text);
    for (wchar_t& c : out)
        c = foldCase(c);
    return out;
}

} // namespace korvex::platform
