// UTF-8 and wide text, byte-order marks, case.
#include <gtest/gtest.h>

#include <string>

#include "TextConversion.h"

using namespace korvex;

struct RoundTrip {
    const char* name;
    std::wstring wide;
    std::string narrow;
};

class TextRoundTripTest : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(TextRoundTripTest, ConvertsBothWays)
{
    const RoundTrip& c = GetParam();
    EXPECT_EQ(toNarrow(c.wide), c.narrow);
    EXPECT_EQ(toWide(c.narrow), c.wide);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextRoundTripTest,
    ::testing::Values(RoundTrip{"empty", L"", ""}, RoundTrip{"ascii", L"Zef USB", "Zef USB"},
                      RoundTrip{"twoBytes", L"\u00e9t\u00e9", "\xc3\xa9t\xc3\xa9"},
                      RoundTrip{"threeBytes", L"\u20ac", "\xe2\x82\xac"},
                      RoundTrip{"fourBytes", L"\U0001F3B7", "\xf0\x9f\x8e\xb7"},
                      // Short and long paths give the same text.
                      RoundTrip{"short1023", std::wstring(1023, L'a'), std::string(1023, 'a')},
                      RoundTrip{"long1024", std::wstring(1024, L'a'), std::string(1024, 'a')},
                      // Needs more bytes than characters: converted whole, at any length.
                      RoundTrip{"threeByte600", std::wstring(600, L'\u20ac'), [] {
                                    std::string s;
                                    for (int i = 0; i < 600; ++i)
                                        s += "\xe2\x82\xac";
                                    return s;
                                }()},
                      RoundTrip{"fourByte5000", std::wstring(5000, L'\U0001F3B7'), [] {
                                    std::string s;
                                    for (int i = 0; i < 5000; ++i)
                                        s += "\xf0\x9f\x8e\xb7";
                                    return s;
                                }()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextConversionTest, StopsAtTheFirstNull)
{
    EXPECT_EQ(toNarrow(std::wstring(L"ab\0cd", 5)), "ab");
    EXPECT_EQ(toWide(std::string("ab\0cd", 5)), L"ab");
}

TEST(TextConversionTest, UnencodableWideTextGivesTheErrorTexts)
{
    // Values beyond U+10FFFF have no UTF-8 form.
    std::wstring bad = L"a";
    bad += static_cast<wchar_t>(0x110000);
    EXPECT_EQ(toNarrow(bad), "KVXSConv_ERROR1");
    std::wstring longBad(2000, L'x');
    longBad += static_cast<wchar_t>(0x7FFFFFFF);
    EXPECT_EQ(toNarrow(longBad), "KVXSConv_ERROR2");
}

TEST(TextConversionTest, IllFormedInputBecomesReplacementCharacters)
{
    // A stray continuation byte, a cut sequence and an encoded surrogate.
    EXPECT_EQ(toWide("a\x80" "b"), L"a\uFFFDb");
    EXPECT_EQ(toWide("a\xe2\x82"), L"a\uFFFD");
    EXPECT_EQ(toWide("\xed\xa0\x80z"), L"\uFFFD\uFFFD\uFFFDz");
    // Wide text: a lone surrogate is replaced, a UTF-16 pair joins into one character.
    std::wstring lone = L"x";
    lone += static_cast<wchar_t>(0xD800);
    EXPECT_EQ(toNarrow(lone), "x\xef\xbf\xbd");
    std::wstring pair;
    pair += static_cast<wchar_t>(0xD83C);
    pair += static_cast<wchar_t>(0xDFB7);
    EXPECT_EQ(toNarrow(pair), "\xf0\x9f\x8e\xb7");
}

TEST(TextConversionTest, Utf7ForEncodingFive)
{
    EXPECT_EQ(toNarrow(L"Hi Mom -\u263a-!", 5), "Hi Mom -+Jjo--!");
    EXPECT_EQ(toWide("Hi Mom -+Jjo--!", 5), L"Hi Mom -\u263a-!");
    EXPECT_EQ(toNarrow(L"1 + 1", 5), "1 +- 1");
    EXPECT_EQ(toWide("1 +- 1", 5), L"1 + 1");
    const std::wstring mixed = L"\u65e5\u672c\u8a9e \U0001F3B7 ~\\";
    EXPECT_EQ(toWide(toNarrow(mixed, 5), 5), mixed);
    // Other encodings convert as UTF-8.
    for (TextEncoding e : {0u, 1u, 11u, 12u})
        EXPECT_EQ(toNarrow(L"\u20ac", e), "\xe2\x82\xac") << e;
}

struct MarkCase {
    const char* name;
    unsigned char bytes[4];
    bool found;
    TextEncoding encoding;
    uint32_t length;
};

class ByteOrderMarkTest : public ::testing::TestWithParam<MarkCase> {};

TEST_P(ByteOrderMarkTest, LongestMarkWins)
{
    const MarkCase& c = GetParam();
    TextEncoding encoding = 99;
    uint32_t length = 99;
    EXPECT_EQ(detectByteOrderMark(c.bytes, encoding, length), c.found);
    EXPECT_EQ(encoding, c.encoding);
    if (c.found) {
        EXPECT_EQ(length, c.length);
    }
}

INSTANTIATE_TEST_SUITE_P(Marks, ByteOrderMarkTest,
                         ::testing::Values(MarkCase{"utf32le", {0xFF, 0xFE, 0x00, 0x00}, true, 4, 4},
                                           MarkCase{"utf16le", {0xFF, 0xFE, 0x41, 0x00}, true, 2, 2},
                                           MarkCase{"utf16be", {0xFE, 0xFF, 0x00, 0x41}, true, 1, 2},
                                           MarkCase{"utf32be", {0x00, 0x00, 0xFE, 0xFF}, true, 3, 4},
                                           MarkCase{"utf8", {0xEF, 0xBB, 0xBF, 0x41}, true, 0, 3},
                                           MarkCase{"utf7", {0x2B, 0x2F, 0x76, 0x38}, true, 5, 3},
                                           MarkCase{"bocu1", {0xFB, 0xEE, 0x28, 0x00}, true, 9, 3},
                                           MarkCase{"none", {0x41, 0x42, 0x43, 0x44}, false, 10, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextConversionTest, CaseConversion)
{
    EXPECT_EQ(toUpper(std::string("Zef usb 1")), "ZEF USB 1");
    EXPECT_EQ(toLower(std::string("Zef USB")), "zef usb");
    EXPECT_EQ(toUpper(std::wstring(L"syx")), L"SYX");
    EXPECT_EQ(toLower(std::wstring(L".ZUNA")), L".zuna");
}
