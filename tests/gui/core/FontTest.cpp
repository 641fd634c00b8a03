// Fonts and the font cache: the font record each style gives GDI, the face cut to the
// record's room, and the cache's sharing and counting.
#include <string>

#include "ToolkitTest.h"
#include "gui/Font.h"
#include "gui/FontManager.h"

using korvex::KVX::Font;
using korvex::KVX::FontManager;
using korvex::KVX::kFontBold;
using korvex::KVX::kFontItalic;
using korvex::KVX::kFontUnderline;

namespace {

LOGFONTW recordOf(const Font& font)
{
    LOGFONTW record{};
    EXPECT_EQ(GetObjectW(font.getHFONT(), sizeof(record), &record), int(sizeof(record)));
    return record;
}

bool isLiveFont(HFONT handle) { return GetObjectType(handle) == OBJ_FONT; }

TEST(FontTest, StyleFlagsMakeTheFontRecord)
{
    struct Case {
        int flags;
        LONG weight;
        BYTE italic;
        BYTE underline;
    };
    const Case cases[] = {
        {0, 400, 0, 0},
        {kFontBold, 700, 0, 0},
        {kFontItalic, 400, 1, 0},
        {kFontUnderline, 400, 0, 1},
        {kFontBold | kFontItalic | kFontUnderline, 700, 1, 1},
        {8, 400, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("flags " + std::to_string(c.flags));
        Font font(L"label", 13, L"Arial", c.flags);
        ASSERT_NE(font.getHFONT(), nullptr);
        EXPECT_EQ(font.getName(), L"label");
        EXPECT_EQ(font.getSize(), 13);
        EXPECT_EQ(font.getFace(), L"Arial");
        EXPECT_EQ(font.getFlags(), c.flags);
        const LOGFONTW record = recordOf(font);
        EXPECT_EQ(record.lfHeight, -13);
        EXPECT_EQ(record.lfWidth, 0);
        EXPECT_EQ(record.lfEscapement, 0);
        EXPECT_EQ(record.lfWeight, c.weight);
        EXPECT_EQ(record.lfItalic, c.italic);
        EXPECT_EQ(record.lfUnderline, c.underline);
        EXPECT_EQ(record.lfStrikeOut, 0);
        EXPECT_EQ(record.lfCharSet, DEFAULT_CHARSET);
        EXPECT_EQ(record.lfOutPrecision, OUT_TT_PRECIS);
        EXPECT_EQ(record.lfClipPrecision, CLIP_DEFAULT_PRECIS);
        EXPECT_EQ(record.lfQuality, CLEARTYPE_QUALITY);
        EXPECT_EQ(record.lfPitchAndFamily, VARIABLE_PITCH | FF_SWISS);
        EXPECT_STREQ(record.lfFaceName, L"Arial");
    }
}

TEST(FontTest, LongFaceIsCutToTheRecordsRoom)
{
    const std::wstring face = L"An Extraordinarily Long Typeface Name Indeed";
    ASSERT_GT(face.size(), 31u);
    for (const std::wstring& given : {face, face.substr(0, 31), face.substr(0, 32)}) {
        Font font(L"long", 12, given, 0);
        const LOGFONTW record = recordOf(font);
        EXPECT_EQ(std::wstring(record.lfFaceName), given.substr(0, 31));
        // The object keeps the face it was given: the cache key.
        EXPECT_EQ(font.getFace(), given);
    }
}

TEST(FontTest, CacheSharesEqualFontsAndCountsTheirUses)
{
    FontManager* cache = FontManager::getInstance();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(FontManager::getInstance(), cache);

    Font* first = cache->getFont(L"label", 14, L"Arial", kFontBold);
    Font* again = cache->getFont(L"label", 14, L"Arial", kFontBold);
    EXPECT_EQ(first, again);
    // Any one of the four values differing makes another font.
    Font* otherFace = cache->getFont(L"label", 14, L"Tahoma", kFontBold);
    Font* otherName = cache->getFont(L"title", 14, L"Arial", kFontBold);
    Font* otherSize = cache->getFont(L"label", 15, L"Arial", kFontBold);
    Font* otherFlags = cache->getFont(L"label", 14, L"Arial", 0);
    for (Font* other : {otherFace, otherName, otherSize, otherFlags})
        EXPECT_NE(other, first);
    EXPECT_NE(otherFace->getHFONT(), first->getHFONT());

    // Two uses: the first release leaves it cached and alive.
    const HFONT handle = first->getHFONT();
    cache->releaseFont(first);
    EXPECT_TRUE(isLiveFont(handle));
    EXPECT_EQ(cache->getFont(L"label", 14, L"Arial", kFontBold), first);
    cache->releaseFont(first);
    cache->releaseFont(first);
    EXPECT_FALSE(isLiveFont(handle));

    // A font that is not the cache's is ignored, even with the key of a cached one.
    Font outsider(L"label", 14, L"Tahoma", kFontBold);
    cache->releaseFont(&outsider);
    cache->releaseFont(nullptr);
    EXPECT_TRUE(isLiveFont(otherFace->getHFONT()));
    EXPECT_TRUE(isLiveFont(outsider.getHFONT()));

    // The cache's end deletes what is left, whatever the counts; a new cache starts empty.
    const HFONT left = otherSize->getHFONT();
    cache->getFont(L"label", 15, L"Arial", kFontBold);
    FontManager::destroyInstance();
    EXPECT_FALSE(isLiveFont(left));
    FontManager* fresh = FontManager::getInstance();
    ASSERT_NE(fresh, nullptr);
    Font* remade = fresh->getFont(L"label", 15, L"Arial", kFontBold);
    EXPECT_TRUE(isLiveFont(remade->getHFONT()));
    fresh->releaseFont(remade);
}

}  // namespace
