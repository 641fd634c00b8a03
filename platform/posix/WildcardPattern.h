// A Win32 file name pattern, matched as FindFirstFileW matches it: "*" and "?" with the
// DOS rules for dots ("*.*" is "*"; "*" before a "." stops at the name's last dot; a
// "." followed only by wildcards, or ending the pattern, may also match the end of a
// name; "?" may match nothing at the end of a name or before a dot), without regard to
// case.
#pragma once

#include <string>
#include <vector>

namespace korvex::platform {

class WildcardPattern {
public:
    explicit WildcardPattern(const std::wstring& pattern);
    bool matches(const std::wstring& name) const;
    static bool hasWildcards(const std::wstring& pattern);

private:
    enum : int { Star = -1, DosStar = -2, DosQuestion = -3, DosDot = -4 };
    bool matchFrom(size_t p, size_t n, const std::wstring& name, size_t lastDot, std::vector<signed char>& memo) const;

    std::vector<int> _tokens;   // folded characters or the special values above
};

} // namespace korvex::platform
