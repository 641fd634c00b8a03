#include "Base64.h"

#include <iostream>

namespace korvex {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int alphabetValue(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return 0;
}

}  // namespace

int32_t base64Encode(const void* bytes, int32_t count, std::string& out)
{
    const unsigned char* in = static_cast<const unsigned char*>(bytes);
    if (count < 0 || (count > 0 && in == nullptr))
        count = 0;
    const size_t capacity = 10 + static_cast<size_t>(static_cast<int64_t>(count) * 4 / 3);
    std::string text;
    text.reserve(capacity);

    int32_t sum = 0;
    for (int32_t i = 0; i < count; ++i)
        sum += static_cast<signed char>(in[i]);

    int32_t i = 0;
    for (; i + 2 < count; i += 3) {
        uint32_t group = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | in[i + 2];
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += kAlphabet[(group >> 6) & 63];
        text += kAlphabet[group & 63];
    }
    if (count - i == 1) {
        uint32_t group = uint32_t(in[i]) << 16;
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += "==";
    } else if (count - i == 2) {
        uint32_t group = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8);
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += kAlphabet[(group >> 6) & 63];
        text += '=';
    }
    if (text.size() > capacity) {
        std::cout << "Base64 encoding error... bad memory estimation" << std::endl;
        out.clear();
        return 0;
    }
    out = text;
    return sum;
}

void base64Decode(const std::string& text, int32_t& count, int32_t& sum, void* buffer)
{
    count = 0;
    sum = 0;
    unsigned char* out = static_cast<unsigned char*>(buffer);
    const size_t length = text.size();
    auto emit = [&](uint32_t byte) {
        out[count] = static_cast<unsigned char>(byte);
        ++count;
        sum += static_cast<signed char>(static_cast<unsigned char>(byte));
    };
    for (size_t g = 0; g < length; g += 4) {
        auto at = [&](size_t k) -> int {
            return g + k < length ? static_cast<unsigned char>(text[g + k]) : -1;
        };
        uint32_t v0 = alphabetValue(static_cast<char>(at(0)));
        uint32_t v1 = at(1) < 0 ? 0 : alphabetValue(static_cast<char>(at(1)));
        emit(((v0 << 2) | (v1 >> 4)) & 0xff);
        int c2 = at(2);
        if (c2 < 0 || c2 == '=')
            return;
        uint32_t v2 = alphabetValue(static_cast<char>(c2));
        emit(((v1 << 4) | (v2 >> 2)) & 0xff);
        int c3 = at(3);
        if (c3 < 0 || c3 == '=')
            return;
        uint32_t v3 = alphabetValue(static_cast<char>(c3));
        emit(((v2 << 6) | v3) & 0xff);
    }
}

}  // namespace korvex
