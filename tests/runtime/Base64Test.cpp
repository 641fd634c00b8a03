// Base64 with its byte sum.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base64.h"

using namespace korvex;

struct Base64Case {
    std::string bytes;
    std::string text;
};

class Base64Test : public ::testing::TestWithParam<Base64Case> {};

int32_t signedSum(const std::string& bytes)
{
    int32_t sum = 0;
    for (char c : bytes)
        sum += static_cast<signed char>(c);
    return sum;
}

TEST_P(Base64Test, EncodesAndDecodesWithTheSameSum)
{
    const Base64Case& c = GetParam();
    std::string text;
    EXPECT_EQ(base64Encode(c.bytes.data(), int32_t(c.bytes.size()), text), signedSum(c.bytes));
    EXPECT_EQ(text, c.text);
    std::vector<unsigned char> buffer(c.text.size() + 3);
    int32_t count = -1, sum = -1;
    base64Decode(c.text, count, sum, buffer.data());
    ASSERT_EQ(count, int32_t(c.bytes.size()));
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + count), c.bytes);
    EXPECT_EQ(sum, signedSum(c.bytes));
}

INSTANTIATE_TEST_SUITE_P(Rfc4648, Base64Test,
                         ::testing::Values(Base64Case{"", ""}, Base64Case{"f", "Zg=="}, Base64Case{"fo", "Zm8="},
                                           Base64Case{"foo", "Zm9v"}, Base64Case{"foob", "Zm9vYg=="},
                                           Base64Case{"fooba", "Zm9vYmE="}, Base64Case{"foobar", "Zm9vYmFy"},
                                           Base64Case{std::string("\xff\x80\x00\x7f", 4), "/4AAfw=="}));

TEST(Base64Test, DecodingStopsAtTheFirstPad)
{
    unsigned char buffer[16] = {};
    int32_t count = 0, sum = 0;
    base64Decode("Zg==Zm9v", count, sum, buffer);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(buffer[0], 'f');
}

TEST(Base64Test, ForeignCharactersDoNotBreakDecoding)
{
    unsigned char buffer[16] = {};
    int32_t count = 0, sum = 0;
    base64Decode("Zm9v\r\nYmFy", count, sum, buffer);
    EXPECT_LE(count, 9);
    EXPECT_EQ(std::string(buffer, buffer + 3), "foo");
}
