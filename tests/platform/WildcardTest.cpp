// Directory walks with the Windows wildcard rules.
#include "FileTestSupport.h"

#include <windows.h>

#include <set>
#include <vector>

namespace {

// Fixture over a folder of known names. find() runs one whole search and returns a set, so tests
// compare names without depending on the order of the walk.
class Wildcards : public FileFolder {
protected:
    void SetUp() override
    {
        FileFolder::SetUp();
        // PatternTable lists these names again as its full set, so a name added here belongs there
        // too. The single byte written to each file is the size later checked for "a".
        for (const char* name : {"a", "a.txt", "b.TXT", "abc.txt.bak", "ab", ".hidden", "x.y.z", "readme"})
            write(name, "x");
        std::filesystem::create_directory(folder / "sub.dir");
    }

    // Names found for a pattern, "." and ".." left out; empty when nothing matched.
    std::set<std::string> find(const std::string& pattern, DWORD* error = nullptr)
    {
        std::set<std::string> names;
        WIN32_FIND_DATAW data;
        HANDLE search = FindFirstFileW((folder.wstring() + L"/" + std::filesystem::path(pattern).wstring()).c_str(), &data);
        // The error is stored only when the search can't start; after a match the caller's
        // variable keeps its old value.
        if (search == INVALID_HANDLE_VALUE) {
            if (error)
                *error = GetLastError();
            return names;
        }
        do {
            std::string name = std::filesystem::path(data.cFileName).string();
            if (name != "." && name != "..")
                names.insert(name);
        } while (FindNextFileW(search, &data));
        // FindNextFileW returns false both at the end and on a failure, and only the last error
        // tells them apart. It is read before FindClose, which could change it.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
        EXPECT_TRUE(FindClose(search));
        return names;
    }
};

TEST_F(Wildcards, PatternTable)
{
    const std::set<std::string> all = {"a", "a.txt", "b.TXT", "abc.txt.bak", "ab", ".hidden", "x.y.z", "readme", "sub.dir"};
    struct Case {
        const char* pattern;
        std::set<std::string> expected;
    } cases[] = {
        {"*", all},
        {"*.*", all},
        {"*.txt", {"a.txt", "b.TXT"}},
        {"*.TXT", {"a.txt", "b.TXT"}},
        {"*.", {"a", "ab", "readme"}},                 // names without an extension
        {"a?", {"a", "ab"}},                           // "?" may match nothing at the end
        {"?", {"a"}},
        {"a.?", {"a"}},                                // ".?" may match the end of the name
        {"a.*", {"a", "a.txt"}},
        {"*.t?t", {"a.txt", "b.TXT"}},
        {"x.*", {"x.y.z"}},
        {"*.z", {"x.y.z"}},
        {"*.bak", {"abc.txt.bak"}},
        {"READ*", {"readme"}},
        {"*b*", {"ab", "abc.txt.bak", "b.TXT", "sub.dir"}},
        {"ABC.TXT.BAK", {"abc.txt.bak"}},              // no wildcard, case ignored
        {".*", {".hidden"}},
        {"sub.dir", {"sub.dir"}},
    };
    // The pattern is printed with a mismatch, and EXPECT lets the remaining rows run.
    for (const Case& c : cases)
        EXPECT_EQ(find(c.pattern), c.expected) << c.pattern;
}

// Walks the folder itself because find() hides "." and "..", then checks the error codes.
TEST_F(Wildcards, DotEntriesAttributesAndErrors)
{
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW((folder.wstring() + L"\\*").c_str(), &data);   // "\" as separator
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    std::set<std::wstring> seen;
    do {
        seen.insert(data.cFileName);
        std::wstring name = data.cFileName;
        // The comparison is for equality, not for a single bit, so an extra attribute on an entry
        // fails too.
        DWORD expected = FILE_ATTRIBUTE_NORMAL;
        if (name == L"sub.dir" || name == L"." || name == L"..")
            expected = FILE_ATTRIBUTE_DIRECTORY;
        else if (name == L".hidden")
            expected = FILE_ATTRIBUTE_HIDDEN;
        EXPECT_EQ(data.dwFileAttributes, expected) << std::filesystem::path(name).string();
        if (name == L"a") {
            EXPECT_EQ(data.nFileSizeLow, 1u);
        }
    } while (FindNextFileW(search, &data));
    FindClose(search);
    EXPECT_TRUE(seen.count(L".") && seen.count(L".."));

    DWORD error = 0;
    // The folder exists but nothing matches, hence "file not found"; below, the folder itself is
    // missing, hence "path not found".
    EXPECT_TRUE(find("*.none", &error).empty());
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(FindFirstFileW((folder.wstring() + L"/missing/*").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(FindClose(reinterpret_cast<HANDLE>(0x4444)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// A name whose bytes are no UTF-8 can't be carried by wide text: it would come back as
// the name of another file (here the one literally named so), so it is not listed.
TEST_F(Wildcards, NamesThatAreNoUtf8AreLeftOut)
{
    // The literal is split because a hex escape takes every hex digit after it: "\xFFbad" would
    // swallow "bad".
    write("\xFF" "bad.txt", "x");
    // These three bytes are the UTF-8 form of U+FFFD, the replacement character a lossy conversion
    // would put in place of the byte above.
    write("\xEF\xBF\xBD" "bad.txt", "x");
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW((folder.wstring() + L"/*bad.txt").c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    // A vector keeps repeats: if both files were listed under the same text, a set would hide it.
    std::vector<std::wstring> seen;
    do {
        seen.push_back(data.cFileName);
    } while (FindNextFileW(search, &data));
    FindClose(search);
    EXPECT_EQ(seen, std::vector<std::wstring>{L"\uFFFDbad.txt"});
}

} // namespace
