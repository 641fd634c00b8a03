// Trimming, lines, splitting, comments and numbers.
#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>

#include "StringUtils.h"

using namespace korvex;

TEST(StringUtilsTest, Trimming)
{
    EXPECT_EQ(trimBlanksAndTabs(" \t a b \t"), "a b");
    EXPECT_EQ(trimLeftBlanks("  \ta "), "\ta ");
    EXPECT_EQ(trimRightBlanks(" a\t  "), " a\t");
    EXPECT_EQ(trimWhitespace(std::string("\x01\r\n a \x20\x1f", 8)), "a");
    // Bytes from 128 up stay, at either end.
    EXPECT_EQ(trimWhitespace("\xe9t\xe9 "), "\xe9t\xe9");
    EXPECT_EQ(trimWhitespace("   "), "");
}

TEST(StringUtilsTest, ReadTextLineTakesEveryLineEnd)
{
    std::istringstream in("one\r\ntwo\rthree\n\nfour");
    std::vector<std::string> lines;
    std::string line;
    while (readTextLine(in, line))
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three", "", "four"}));
    std::istringstream empty("");
    EXPECT_FALSE(readTextLine(empty, line));
}

struct SplitCase {
    std::string text;
    std::string delimiter;
    std::vector<std::string> pieces;
};

class SplitTextTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTextTest, Pieces)
{
    const SplitCase& c = GetParam();
    std::vector<std::string> pieces;
    splitText(c.text, c.delimiter, pieces);
    EXPECT_EQ(pieces, c.pieces);
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitTextTest,
                         ::testing::Values(SplitCase{"a,b,c", ",", {"a", "b", "c"}},
                                           SplitCase{"a,b,", ",", {"a", "b", ""}},
                                           SplitCase{",a", ",", {"", "a"}},
                                           SplitCase{"a--b", "--", {"a", "b"}},
                                           SplitCase{"abc", ",", {"abc"}},
                                           SplitCase{"", ",", {""}},
                                           SplitCase{"abc", "", {"abc"}}));

TEST(StringUtilsTest, SplitAppendsToWhatIsThere)
{
    std::vector<std::string> pieces{"kept"};
    splitText("whole", ",", pieces);
    EXPECT_EQ(pieces, (std::vector<std::string>{"kept", "whole"}));
    std::vector<std::wstring> wide;
    splitText(std::wstring(L"x;y"), std::wstring(L";"), wide);
    EXPECT_EQ(wide, (std::vector<std::wstring>{L"x", L"y"}));
}

TEST(StringUtilsTest, ReplaceAll)
{
    std::string out;
    replaceAll("a.b.c", out, ".", "::");
    EXPECT_EQ(out, "a::b::c");
    replaceAll("none", out, "x", "y");
    EXPECT_EQ(out, "none");
    replaceAll("same", out, "", "y");
    EXPECT_EQ(out, "same");
    std::wstring wide;
    replaceAll(std::wstring(L"C:\\a\\b"), wide, std::wstring(L"\\"), std::wstring(L"/"));
    EXPECT_EQ(wide, L"C:/a/b");
}

struct CommentCase {
    std::string text;
    std::string result;
    bool warned;
};

class RemoveCommentsTest : public ::testing::TestWithParam<CommentCase> {};

TEST_P(RemoveCommentsTest, Removes)
{
    const CommentCase& c = GetParam();
    std::string text = c.text;
    std::ostringstream warnings;
    removeComments(text, &warnings);
    EXPECT_EQ(text, c.result);
    EXPECT_EQ(warnings.str(), c.warned ? "removeComments /* comment not closed\n" : "");
}

INSTANTIATE_TEST_SUITE_P(Cases, RemoveCommentsTest,
                         ::testing::Values(CommentCase{"a/* inside */b// to the end", "ab", false},
                                           CommentCase{"x/* never closed\nmore", "x", true},
                                           CommentCase{"k // one\nv // two\r\n", "k \nv \r\n", false},
                                           CommentCase{"p//* not a block */q\nr", "p\nr", false},
                                           CommentCase{"/**/m/*/ still open", "m", true},
                                           CommentCase{"plain", "plain", false}));

TEST(StringUtilsTest, RemoveCommentsWithoutStream)
{
    std::string text = "a/* open";
    removeComments(text, nullptr);
    EXPECT_EQ(text, "a");
}

TEST(StringUtilsTest, TwoDigits)
{
    EXPECT_EQ(twoDigits(7), "07");
    EXPECT_EQ(twoDigits(0), "00");
    EXPECT_EQ(twoDigits(123), "123");
}

TEST(StringUtilsTest, NumberToTextChoosesTheForm)
{
    EXPECT_EQ(numberToText(2.0, false), "2.0");
    EXPECT_EQ(numberToText(-3.0, false), "-3.0");
    EXPECT_EQ(numberToText(0.5, false), "0.500000");
    EXPECT_EQ(numberToText(1e-7, false), "9.9999999999999995e-08");  // printf of the double nearest 1e-7
    EXPECT_EQ(numberToText(1500000000000.5, false), "1.5000000000005000e+12");
    // 1e12 exactly is whole: the whole-number form comes first.
    EXPECT_EQ(numberToText(1e12, false), "1000000000000.0");
    EXPECT_EQ(numberToText(1e300, false).size(), 303u);
}

struct ParseCase {
    const char* text;
    double value;
    size_t consumed;
};

class TextToDoubleTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(TextToDoubleTest, ValueAndEnd)
{
    const ParseCase& c = GetParam();
    const char* end = nullptr;
    const double value = textToDouble(c.text, &end);
    EXPECT_NEAR(value, c.value, std::abs(c.value) * 1e-12);
    EXPECT_EQ(size_t(end - c.text), c.consumed);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextToDoubleTest,
                         ::testing::Values(ParseCase{"  -1,5e2x", -150.0, 8}, ParseCase{"1e", 1.0, 1},
                                           ParseCase{"1e+", 1.0, 1}, ParseCase{"abc", 0.0, 0},
                                           ParseCase{"", 0.0, 0}, ParseCase{"+.25", 0.25, 4},
                                           ParseCase{"3.", 3.0, 2}, ParseCase{"2D3", 2000.0, 3},
                                           ParseCase{"\t7E-2;", 0.07, 5}, ParseCase{"-", 0.0, 0}));

TEST(StringUtilsTest, TextToDoubleRangeErrors)
{
    const char* end = nullptr;
    errno = 0;
    EXPECT_EQ(textToDouble("1e99999999999", &end), 4294967295.0);
    EXPECT_EQ(errno, ERANGE);
    EXPECT_EQ(*end, '\0');
    errno = 0;
    EXPECT_EQ(textToDouble("-1e400"), -4294967295.0);
    EXPECT_EQ(errno, ERANGE);
    errno = 0;
    EXPECT_EQ(textToDouble("1e-400"), 0.0);
    EXPECT_EQ(errno, ERANGE);
    errno = 0;
    // A zero with a huge exponent stays zero, at once.
    EXPECT_EQ(textToDouble("0e2000000000"), 0.0);
    EXPECT_EQ(errno, 0);
}

TEST(StringUtilsTest, ParseDoubleWantsTheWholeText)
{
    double value = -1.0;
    EXPECT_TRUE(parseDouble("12.5", value));
    EXPECT_DOUBLE_EQ(value, 12.5);
    EXPECT_FALSE(parseDouble("12.5 ", value));
    EXPECT_FALSE(parseDouble("", value));
    EXPECT_FALSE(parseDouble(nullptr, value));
}

TEST(StringUtilsTest, FixedHelpers)
{
    EXPECT_EQ(getMD5(), "DUMMYMD5");
    EXPECT_EQ(copyString("copy"), "copy");
}
