// Further file functions: folders, temp names, whole-file and text readers, walks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "FileTestFolders.h"
#include "FileUtils.h"
#include "PathUtils.h"
#include "TextConversion.h"

namespace fs = std::filesystem;
using namespace korvex;

namespace {

fs::path testFolder(const char* name) { return filetest::testFolder("files", name); }
using filetest::wide;
using filetest::writeFile;

}  // namespace

TEST(FileUtilsTest, CreateFolderPathMakesMissingLevels)
{
    const fs::path root = testFolder("create");
    const fs::path deep = root / "one" / "two" / "three";
    EXPECT_EQ(createFolderPath(wide(deep)), 0);
    EXPECT_TRUE(fs::is_directory(deep));
    EXPECT_EQ(createFolderPath(wide(deep)), 0);  // already there
    writeFile(root / "file", "x");
    EXPECT_EQ(createFolderPath(wide(root / "file" / "below")), 2);
}

TEST(FileUtilsTest, FolderTests)
{
    const fs::path root = testFolder("tests");
    writeFile(root / "f.txt", "x");
    EXPECT_TRUE(isFolder(wide(root)));
    EXPECT_FALSE(isFolder(wide(root / "f.txt")));
    EXPECT_TRUE(isFolderWritable(wide(root)));
    EXPECT_FALSE(isFolderWritable(L""));
    EXPECT_FALSE(isFolderWritable(wide(root / "missing")));
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);  // probe removed
    EXPECT_GT(getModificationTime(wide(root / "f.txt")), 1000000000);
    EXPECT_EQ(getModificationTime(wide(root / "missing")), 0);
}

TEST(FileUtilsTest, RelativePaths)
{
    EXPECT_TRUE(isRelativePath(L"data/GUI"));
    EXPECT_TRUE(isRelativePath(L"a"));
    EXPECT_FALSE(isRelativePath(L"C:\\data"));
    EXPECT_FALSE(isRelativePath(L"/usr/share"));
}

TEST(FileUtilsTest, SafeFileName)
{
    std::wstring stamp = L"Wed Jun 30 21:49:08 1993 a\\b/c*d?e>f<g|h";
    toSafeFileName(stamp);
    EXPECT_EQ(stamp, L"Wed_Jun_30_21_49_08_1993_a_b_c_d_e_f_g_h");
}

TEST(FileUtilsTest, TempFolderAndNames)
{
    const std::wstring temp = getTempFolder();
    ASSERT_FALSE(temp.empty());
    EXPECT_TRUE(isFolder(temp));
    EXPECT_NE(temp.back(), L'/');
    EXPECT_EQ(getTempFolder(), temp);
    const std::wstring a = makeTempName(L".wav");
    const std::wstring b = makeTempName(L".wav");
    EXPECT_NE(a, b);
    EXPECT_TRUE(std::regex_match(toNarrow(a), std::regex(toNarrow(temp) + "/kvx[0-9]+\\.wav")));
}

TEST(FileUtilsTest, ReadWholeFile)
{
    const fs::path root = testFolder("whole");
    writeFile(root / "empty", "");
    uint32_t size = 99;
    unsigned char* block = static_cast<unsigned char*>(readWholeFile(wide(root / "empty"), size, 4));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 0u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(block[i], 0);
    std::free(block);

    writeFile(root / "text", "abc");
    char* text = static_cast<char*>(readWholeFile(wide(root / "text"), size, 1));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(size, 3u);
    EXPECT_STREQ(text, "abc");
    std::free(text);

    EXPECT_EQ(readWholeFile(wide(root / "missing"), size, 0), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(readWholeFile(wide(root / "text"), size, -2), nullptr);
}

TEST(FileUtilsTest, DetectFileEncoding)
{
    const fs::path root = testFolder("encoding");
    writeFile(root / "bom", "\xef\xbb\xbfhello");
    writeFile(root / "short", "\xef\xbb\xbf");
    TextEncoding encoding = 99;
    uint32_t length = 0;
    EXPECT_TRUE(detectFileEncoding(wide(root / "bom"), encoding, length));
    EXPECT_EQ(encoding, 0u);
    EXPECT_EQ(length, 3u);
    EXPECT_FALSE(detectFileEncoding(wide(root / "short"), encoding, length));
    EXPECT_FALSE(detectFileEncoding(wide(root / "missing"), encoding, length));
}

TEST(FileUtilsTest, TextAndKeyValueFiles)
{
    const fs::path root = testFolder("text");
    writeFile(root / "lines", "first\r\nsecond \xe2\x82\xac\nthird");
    std::vector<std::wstring> lines;
    EXPECT_TRUE(readTextLines(wide(root / "lines"), lines));
    EXPECT_EQ(lines, (std::vector<std::wstring>{L"first", L"second \u20ac", L"third"}));
    EXPECT_FALSE(readTextLines(wide(root / "missing"), lines));

    writeFile(root / "values", " key = value \r\nno separator\nrate=48000\nkey=again\n");
    std::map<std::string, std::string> values;
    EXPECT_TRUE(readKeyValueFile(wide(root / "values"), values, '='));
    EXPECT_EQ(values, (std::map<std::string, std::string>{{"key", "again"}, {"rate", "48000"}}));
}

TEST(FileUtilsTest, FileTimesText)
{
    const fs::path root = testFolder("times");
    writeFile(root / "f", "x");
    const std::string text = fileTimesText(wide(root / "f"));
    EXPECT_TRUE(std::regex_match(
        text, std::regex(R"(Creation : \d\d:\d\d:\d\d \d\d-\d\d-\d{4} \| Modification : \d\d:\d\d:\d\d \d\d-\d\d-\d{4})")))
        << text;
    EXPECT_EQ(fileTimesText(wide(root / "missing")), "Error");
}

TEST(FileUtilsTest, WalksCollectFilesAndFolders)
{
    const fs::path root = testFolder("walk");
    fs::create_directories(root / "a" / "deep");
    fs::create_directories(root / "b");
    fs::create_directories(root / ".hidden");
    writeFile(root / "top.syx", "12");
    writeFile(root / "a" / "one.syx", "123");
    writeFile(root / "a" / "deep" / "two.syx", "1234");
    writeFile(root / "b" / "note.txt", "12345");
    writeFile(root / ".hidden" / "skip.syx", "1");

    std::set<std::wstring> files;
    collectFiles(wide(root), L"*.syx", files);
    EXPECT_EQ(files, (std::set<std::wstring>{wide(root / "top.syx"), wide(root / "a" / "one.syx"),
                                             wide(root / "a" / "deep" / "two.syx")}));

    std::set<std::wstring> folders;
    collectFolders(wide(root) + L"/", folders);
    // The doubled separators of "root/" + "/a" collapse to one.
    EXPECT_EQ(folders, (std::set<std::wstring>{wide(root) + L"/", wide(root / "a"), wide(root / "a" / "deep"),
                                               wide(root / "b")}));

    EXPECT_EQ(folderSize(wide(root)), 2 + 3 + 4 + 5);
}

TEST(FileUtilsTest, DeleteAndRun)
{
    const fs::path root = testFolder("delete");
    writeFile(root / "gone", "x");
    EXPECT_TRUE(deleteFile(wide(root / "gone")));
    EXPECT_FALSE(deleteFile(wide(root / "gone")));
    EXPECT_FALSE(runProgram(wide(root / "no-such-program")));
    EXPECT_TRUE(runProgram(L"/bin/true"));
    EXPECT_FALSE(shellOpen(wide(root / "missing.txt")));
}

TEST(FileUtilsTest, ShellFolders)
{
    EXPECT_EQ(getAppDataRoot(), toWide(std::getenv("XDG_DATA_HOME")));
    EXPECT_FALSE(getUserName().empty());
}
