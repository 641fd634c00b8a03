// Small string functions: trimming, line reading, splitting, comments, numbers. No
// state; any thread.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace korvex {

// Leading and trailing blanks and tabs.
std::string trimBlanksAndTabs(const std::string& text);
std::string trimLeftBlanks(const std::string& text);
std::string trimRightBlanks(const std::string& text);
// Leading and trailing bytes 0 to 32.
std::string trimWhitespace(const std::string& text);

// Reads one line ended by LF, CR or CR LF (not stored). Loop until it gives false.
bool readTextLine(std::istream& in, std::string& line);

// Appends the pieces between delimiters (the last piece empty when the text ends with
// the delimiter); the whole text when no delimiter occurs or the delimiter is empty.
void splitText(const std::string& text, const std::string& delimiter,
               std::vector<std::string>& pieces);
void splitText(const std::wstring& text, const std::wstring& delimiter,
               std::vector<std::wstring>& pieces);
void replaceAll(const std::string& text, std::string& out, const std::string& find,
                const std::string& replacement);
void replaceAll(const std::wstring& text, std::wstring& out, const std::wstring& find,
                const std::wstring& replacement);

// Removes /* */ and // comments in place; an unclosed block comment erases to the end
// and writes a warning to warnings (if not null).
void removeComments(std::string& text, std::ostream* warnings);

// "%02d".
std::string twoDigits(int32_t value);
// "%.1f" for whole numbers, "%.16e" for very large or small ones, "%f" otherwise;
// commaToPoint turns a locale's "," into ".".
std::string numberToText(double value, bool commaToPoint);
// Parses a decimal number ("," or "." as decimal point, exponent e E d D); end (if not
// null) receives where parsing stopped. Range errors set errno to ERANGE.
double textToDouble(const char* text, const char** end = nullptr);
// True only when the whole text is one number.
bool parseDouble(const char* text, double& value);

// The fixed text "DUMMYMD5".
std::string getMD5();
std::string copyString(const std::string& text);

}  // namespace korvex
