#include "StringUtils.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace korvex {

namespace {

bool isBlankOrTab(char c) { return c == ' ' || c == '\t'; }
bool isWhitespaceByte(char c) { return static_cast<unsigned char>(c) <= 32; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

template <typename Predicate>
std::string trimBoth(const std::string& text, Predicate drop, bool left, bool right)
{
    size_t begin = 0;
    size_t end = text.size();
    if (left)
        while (begin < end && drop(text[begin]))
            ++begin;
    if (right)
        while (end > begin && drop(text[end - 1]))
            --end;
    return text.substr(begin, end - begin);
}

template <typename String>
void splitAny(const String& text, const String& delimiter, std::vector<String>& pieces)
{
    if (delimiter.empty()) {
        pieces.push_back(text);
        return;
    }
    size_t start = 0;
    size_t found = text.find(delimiter);
    if (found == String::npos) {
        pieces.push_back(text);
        return;
    }
    while (found != String::npos) {
        pieces.push_back(text.substr(start, found - start));
        start = found + delimiter.size();
        found = text.find(delimiter, start);
    }
    pieces.push_back(text.substr(start));
}

template <typename String>
void replaceAny(const String& text, String& out, const String& find, const String& replacement)
{
    std::vector<String> pieces;
    splitAny(text, find, pieces);
    String joined;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            joined += replacement;
        joined += pieces[i];
    }
    out = joined;
}

std::string format(const char* pattern, double value)
{
    char small[64];
    int needed = std::snprintf(small, sizeof small, pattern, value);
    if (needed < 0)
        return std::string();
    if (static_cast<size_t>(needed) < sizeof small)
        return std::string(small, static_cast<size_t>(needed));
    std::string big(static_cast<size_t>(needed) + 1, '\0');
    std::snprintf(big.data(), big.size(), pattern, value);
    big.resize(static_cast<size_t>(needed));
    return big;
}

}  // namespace

std::string trimBlanksAndTabs(const std::string& text)
{
    return trimBoth(text, isBlankOrTab, true, true);
}

std::string trimLeftBlanks(const std::string& text)
{
    return trimBoth(text, [](char c) { return c == ' '; }, true, false);
}

std::string trimRightBlanks(const std::string& text)
{
    return trimBoth(text, [](char c) { return c == ' '; }, false, true);
}

std::string trimWhitespace(const std::string& text)
{
    return trimBoth(text, isWhitespaceByte, true, true);
}

bool readTextLine(std::istream& in, std::string& line)
{
    line.clear();
    for (;;) {
        int c = in.get();
        if (c == std::char_traits<char>::eof())
            break;
        if (c == '\n')
            break;
        if (c == '\r') {
            if (in.peek() == '\n')
                in.get();
            break;
        }
        line.push_back(static_cast<char>(c));
    }
    return !line.empty() || !in.eof();
}

void splitText(const std::string& text, const std::string& delimiter,
               std::vector<std::string>& pieces)
{
    splitAny(text, delimiter, pieces);
}

void splitText(const std::wstring& text, const std::wstring& delimiter,
               std::vector<std::wstring>& pieces)
{
    splitAny(text, delimiter, pieces);
}

void replaceAll(const std::string& text, std::string& out, const std::string& find,
                const std::string& replacement)
{
    replaceAny(text, out, find, replacement);
}

void replaceAll(const std::wstring& text, std::wstring& out, const std::wstring& find,
                const std::wstring& replacement)
{
    replaceAny(text, out, find, replacement);
}

void removeComments(std::string& text, std::ostream* warnings)
{
    size_t open = text.find("/*");
    while (open != std::string::npos) {
        if (open > 0 && text[open - 1] == '/') {
            // "//*": the marker belongs to a line comment.
            text[open + 1] = '/';
        } else {
            size_t close = text.find("*/", open + 2);
            if (close == std::string::npos) {
                text.erase(open);
                if (warnings != nullptr)
                    *warnings << "removeComments /* comment not closed" << std::endl;
            } else {
                text.erase(open, close + 2 - open);
            }
        }
        open = text.find("/*");
    }
    size_t line = text.find("//");
    while (line != std::string::npos) {
        size_t end = text.find_first_of("\r\n", line);
        if (end == std::string::npos)
            text.erase(line);
        else
            text.erase(line, end - line);
        line = text.find("//");
    }
}

std::string twoDigits(int32_t value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", static_cast<int>(value));
    return buffer;
}

std::string numberToText(double value, bool commaToPoint)
{
    std::string text;
    if (std::fabs(value - std::trunc(value)) <= 2.220446049250313e-16)
        text = format("%.1f", value);
    else if (std::fabs(value) >= 1e12 || std::fabs(value) <= 1e-6)
        text = format("%.16e", value);
    else
        text = format("%f", value);
    if (commaToPoint)
        for (char& c : text)
            if (c == ',')
                c = '.';
    return text;
}

double textToDouble(const char* text, const char** end)
{
    if (end != nullptr)
        *end = text;
    if (text == nullptr)
        return 0.0;

    const char* p = text;
    while (*p != '\0' && static_cast<unsigned char>(*p) <= 32)
        ++p;
    double sign = 1.0;
    if (*p == '+' || *p == '-') {
        if (*p == '-')
            sign = -1.0;
        ++p;
    }
    bool anyDigit = false;
    double value = 0.0;
    while (isDigit(*p)) {
        value = value * 10.0 + (*p - '0');
        anyDigit = true;
        ++p;
    }
    if (*p == '.' || *p == ',') {
        ++p;
        double scale = 0.1;
        while (isDigit(*p)) {
            value += (*p - '0') * scale;
            scale *= 0.1;
            anyDigit = true;
            ++p;
        }
    }
    if (!anyDigit)
        return 0.0;
    if (end != nullptr)
        *end = p;

    if (*p != 'e' && *p != 'E' && *p != 'd' && *p != 'D')
        return sign * value;
    const char* q = p + 1;
    bool negativeExponent = false;
    if (*q == '+' || *q == '-') {
        negativeExponent = (*q == '-');
        ++q;
    }
    if (!isDigit(*q))
        return sign * value;

    int32_t exponent = 0;
    bool overflow = false;
    while (isDigit(*q)) {
        int digit = *q - '0';
        if (!overflow && exponent > (INT32_MAX - digit) / 10)
            overflow = true;
        if (!overflow)
            exponent = exponent * 10 + digit;
        ++q;
    }
    if (end != nullptr)
        *end = q;
    if (overflow) {
        errno = ERANGE;
        return sign * 4294967295.0;
    }
    if (negativeExponent) {
        for (int32_t i = 0; i < exponent; ++i) {
            value *= 0.1;
            if (value < 2.2250738585072014e-308) {
                errno = ERANGE;
                return sign * 0.0;
            }
        }
    } else if (value != 0.0) {
        // A zero stays zero however large the exponent: no need to count it up.
        for (int32_t i = 0; i < exponent; ++i) {
            value *= 10.0;
            if (value > 1.7976931348623157e308) {
                errno = ERANGE;
                return sign * 4294967295.0;
            }
        }
    }
    return sign * value;
}

bool parseDouble(const char* text, double& value)
{
    if (text == nullptr)
        return false;
    const char* end = text;
    double parsed = textToDouble(text, &end);
    value = parsed;
    return end != text && *end == '\0';
}

std::string getMD5() { return "DUMMYMD5"; }

std::string copyString(const std::string& text) { return text; }

}  // namespace korvex
