// Path text and the basic file functions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "FileTestFolders.h"
#include "PathUtils.h"
#include "TextConversion.h"

namespace fs = std::filesystem;
using namespace korvex;

namespace {

fs::path testFolder(const char* name) { return filetest::testFolder("paths", name); }
using filetest::wide;
using filetest::writeFile;

}  // namespace

struct PathCase {
    std::wstring path;
    std::wstring fileName;
    std::wstring folder;
    std::wstring extension;
    std::wstring stripped;
};

class PathTextTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathTextTest, SplitsThePath)
{
    const PathCase& c = GetParam();
    EXPECT_EQ(getFileName(c.path), c.fileName);
    EXPECT_EQ(getFolder(c.path), c.folder);
    EXPECT_EQ(getExtension(c.path), c.extension);
    EXPECT_EQ(stripExtension(c.path), c.stripped);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PathTextTest,
    ::testing::Values(PathCase{L"/home/u/take.wav", L"take.wav", L"/home/u", L"wav", L"/home/u/take"},
                      // The backslash wins over a later slash.
                      PathCase{L"C:\\data\\GUI/a.png", L"GUI/a.png", L"C:\\data", L"png", L"C:\\data\\GUI/a"},
                      PathCase{L"bare.zuna", L"bare.zuna", L".", L"zuna", L"bare"},
                      PathCase{L"noext", L"noext", L".", L"", L"noext"},
                      PathCase{L"dot.", L"dot.", L".", L"", L"dot"},
                      PathCase{L"", L"", L"", L"", L""}));

TEST(PathUtilsTest, ForwardSlashes)
{
    EXPECT_EQ(toForwardSlashes(std::wstring(L"\\GUI\\ZefConfiguration.xml")), L"/GUI/ZefConfiguration.xml");
    EXPECT_EQ(toForwardSlashes(std::string("a\\b")), "a/b");
    EXPECT_EQ(toForwardSlashes("c\\d"), "c/d");
    EXPECT_EQ(toForwardSlashes(std::wstring(3000, L'\\')).size(), 2047u);
}

TEST(PathUtilsTest, ExistenceAndSize)
{
    const fs::path folder = testFolder("exist");
    const fs::path file = folder / "five.bin";
    writeFile(file, "12345");
    EXPECT_TRUE(pathExists(wide(file), true));
    EXPECT_FALSE(pathExists(wide(file), false));
    EXPECT_TRUE(pathExists(wide(folder), false));
    EXPECT_FALSE(pathExists(wide(folder), true));
    EXPECT_FALSE(pathExists(wide(folder / "missing"), true));
    EXPECT_EQ(getFileSize(wide(file)), 5);
    EXPECT_EQ(getFileSize(wide(folder / "missing")), 0);
}

TEST(PathUtilsTest, CopyFileResults)
{
    const fs::path folder = testFolder("copy");
    const fs::path source = folder / "source.txt";
    const fs::path target = folder / "target.txt";
    writeFile(source, "new");
    EXPECT_EQ(copyFile(wide(source), wide(target), false), 0);
    writeFile(source, "newer");
    EXPECT_EQ(copyFile(wide(source), wide(target), false), 1);  // exists
    EXPECT_EQ(copyFile(wide(source), wide(target), true), 0);
    std::ifstream in(target);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "newer");
    EXPECT_EQ(copyFile(wide(folder / "missing"), wide(target), true), 2);
}

TEST(PathUtilsTest, AppDataFolderIsMadeBelowTheDataHome)
{
    const fs::path dataHome = std::getenv("XDG_DATA_HOME");
    fs::remove_all(dataHome / "Firm");
    const std::wstring folder = getAppDataFolder(L"Firm", L"Product");
    EXPECT_EQ(folder, wide(dataHome / "Firm" / "Product"));
    EXPECT_TRUE(fs::is_directory(dataHome / "Firm" / "Product"));
    EXPECT_EQ(getAppDataFolder("Firm", "Product"), folder);
    // Too long for the path buffer: empty.
    EXPECT_EQ(getAppDataFolder(std::wstring(300, L'f'), L"p"), L"");
}

TEST(PathUtilsTest, ModuleFileName)
{
    const std::wstring program = getModuleFileName(nullptr);
    EXPECT_EQ(getFileName(program), L"runtime_file_tests");
}
