// UTF-8 <-> wide conversion with the Win32 rules for sizes and bad input.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::wstring toWide(const std::string& text, DWORD flags = 0)
{
    int size = MultiByteToWideChar(CP_UTF8, flags, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(size), L'\0');
    if (size > 0)
        MultiByteToWideChar(CP_UTF8, flags, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

std::string toNarrow(const std::wstring& text, DWORD flags = 0)
{
    int size = WideCharToMultiByte(CP_ACP, flags, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                   nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_ACP, flags, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

TEST(TextConversion, RoundTripsEveryPlane)
{
    const std::string utf8 = "ASCII \xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x8E\xB5";
    std::wstring wide = toWide(utf8);
    EXPECT_EQ(wide, std::wstring(L"ASCII \u00e9 \u4e2d \U0001F3B5"));
    EXPECT_EQ(toNarrow(wide), utf8);
    // With -1 the terminating null is converted and counted.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, nullptr, 0), 4);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"\u00e9", -1, nullptr, 0, nullptr, nullptr), 3);
    // A UTF-16 surrogate pair in wide text is one character.
    EXPECT_EQ(toNarrow(std::wstring{wchar_t(0xD83C), wchar_t(0xDFB5)}), "\xF0\x9F\x8E\xB5");
}

TEST(TextConversion, TooSmallBuffersFail)
{
    wchar_t wide[3];
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abcd", 4, wide, 3), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    char narrow[5];
    // Three characters of three bytes do not fit in five bytes.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"\u4e2d\u4e2d\u4e2d", 3, narrow, 5, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 0, wide, 3), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(TextConversion, BadInputIsReplacedOrRefused)
{
    struct Case {
        std::string bytes;
        std::wstring wide;
    } cases[] = {
        {"a\xFF" "b", L"a\uFFFDb"},               // a byte that starts nothing
        {"\xC0\xAF", L"\uFFFD\uFFFD"},            // an overlong form
        {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
        {"\xE4\xB8", L"\uFFFD"},                  // cut short
        {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},   // above U+10FFFF
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toWide(c.bytes), c.wide);
        EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, c.bytes.data(), static_cast<int>(c.bytes.size()),
                                      nullptr, 0),
                  0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    }
    std::wstring lone{L'x', wchar_t(0xDC00), wchar_t(0x110000)};
    EXPECT_EQ(toNarrow(lone), "x\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone.data(), 3, nullptr, 0, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    EXPECT_EQ(MultiByteToWideChar(CP_UTF7, 0, "a", 1, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// Bad input, as every road of narrow text into the platform reads it: the conversion
// function, a window's narrow title and SetWindowTextA. All of them must read it alike.
TEST(TextConversion, WindowTextsDecodeBadInputAsTheConversionDoes)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = L"KxTextConversionClass";
    RegisterClassW(&windowClass);
    const std::string cases[] = {
        "a\xE2\x82" "b",             // a character cut short before an ASCII byte
        "a\xFF" "b",                  // a byte that starts nothing
        "\xC0\xAF",                  // an overlong form
        "\xED\xA0\x80",             // an encoded surrogate
        "\xF4\x90\x80\x80",        // above U+10FFFF
        "x\xE4\xB8",                 // cut short at the end
        "\xF0\x9F\x8E" "\xC3\xA9", // a four-byte form cut short before a whole character
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(::testing::PrintToString(bytes));
        const std::wstring expected = toWide(bytes);
        HWND window = CreateWindowExA(0, "KxTextConversionClass", bytes.c_str(), WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                      nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        wchar_t read[64] = {};
        GetWindowTextW(window, read, 64);
        EXPECT_EQ(std::wstring(read), expected) << "title";
        ASSERT_TRUE(SetWindowTextA(window, bytes.c_str()));
        GetWindowTextW(window, read, 64);
        EXPECT_EQ(std::wstring(read), expected) << "SetWindowTextA";
        DestroyWindow(window);
    }
    EXPECT_EQ(toWide("a\xE2\x82" "b"), std::wstring(L"a\uFFFDb"));
}

// A narrow buffer too small for the text ends before the character that would not fit
// whole.
TEST(TextConversion, NarrowWindowTextIsCutAtACharacter)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = L"KxTextCutClass";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, L"KxTextCutClass", L"a\u00e9\u4e2d", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    struct Case {
        int size;
        const char* text;
    } cases[] = {{2, "a"}, {3, "a"}, {4, "a\xC3\xA9"}, {6, "a\xC3\xA9"}, {7, "a\xC3\xA9\xE4\xB8\xAD"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        char buffer[16];
        std::memset(buffer, 'z', sizeof buffer);
        const int length = GetWindowTextA(window, buffer, c.size);
        EXPECT_STREQ(buffer, c.text);
        EXPECT_EQ(length, static_cast<int>(std::strlen(c.text)));
        std::memset(buffer, 'z', sizeof buffer);
        EXPECT_EQ(SendMessageA(window, WM_GETTEXT, c.size, reinterpret_cast<LPARAM>(buffer)),
                  static_cast<LRESULT>(std::strlen(c.text)));
        EXPECT_STREQ(buffer, c.text);
    }
    DestroyWindow(window);
}

} // namespace
