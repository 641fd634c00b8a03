#include "WildcardPattern.h"

#include "CaseFold.h"

namespace korvex::platform {

WildcardPattern::WildcardPattern(const std::wstring& pattern)
{
    std::wstring text = pattern == L"*.*" ? std::wstring(L"*") : pattern;
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        wchar_t next = i + 1 < text.size() ? text[i + 1] : L'\0';
        if (c == L'?')
            _tokens.push_back(DosQuestion);
        else if (c == L'*')
            _tokens.push_back(next == L'.' ? DosStar : Star);
        else if (c == L'.' && (next == L'?' || next == L'*' || next == L'\0'))
            _tokens.push_back(DosDot);
        else
            _tokens.push_back(static_cast<int>(foldCase(c)));
    }
}

bool WildcardPattern::hasWildcards(const std::wstring& pattern)
{
    return pattern.find_first_of(L"*?") != std::wstring::npos;
}

bool WildcardPattern::matches(const std::wstring& name) const
{
    std::wstring folded = foldCase(name);
    size_t lastDot = folded.rfind(L'.');
    // memo[p * (n + 1) + i]: -1 unknown, 0 no, 1 yes
    std::vector<signed char> memo((_tokens.size() + 1) * (folded.size() + 1), -1);
    return matchFrom(0, 0, folded, lastDot, memo);
}

bool WildcardPattern::matchFrom(size_t p, size_t n, const std::wstring& name, size_t lastDot,
                                std::vector<signed char>& memo) const
{
    const size_t width = name.size() + 1;
    signed char& known = memo[p * width + n];
    if (known >= 0)
        return known != 0;
    bool result;
    const bool atEnd = n == name.size();
    if (p == _tokens.size()) {
        result = atEnd;
    } else {
        int token = _tokens[p];
        switch (token) {
        case Star:
            result = matchFrom(p + 1, n, name, lastDot, memo) || (!atEnd && matchFrom(p, n + 1, name, lastDot, memo));
            break;
        case DosStar:
            // Any run of characters that does not take the name's last dot.
            result = matchFrom(p + 1, n, name, lastDot, memo)
                     || (!atEnd && n != lastDot && matchFrom(p, n + 1, name, lastDot, memo));
            break;
        case DosQuestion:
            if (atEnd || name[n] == L'.') {
                size_t q = p;
                while (q < _tokens.size() && _tokens[q] == DosQuestion)
                    ++q;
                result = matchFrom(q, n, name, lastDot, memo);
            } else {
                result = matchFrom(p + 1, n + 1, name, lastDot, memo);
            }
            break;
        case DosDot:
            if (atEnd)
                result = matchFrom(p + 1, n, name, lastDot, memo);
            else
                result = name[n] == L'.' && matchFrom(p + 1, n + 1, name, lastDot, memo);
            break;
        default:
            result = !atEnd && static_cast<int>(name[n]) == token && matchFrom(p + 1, n + 1, name, lastDot, memo);
            break;
        }
    }
    known = result ? 1 : 0;
    return result;
}

} // namespace korvex::platform
