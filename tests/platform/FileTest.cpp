// File functions: the error codes the runtime tests for, attributes, copies, moves,
// file handles and file times.
#include "FileTestSupport.h"

#include <windows.h>

#include <functional>
#include <sys/stat.h>

namespace {

using Files = FileFolder;

TEST_F(Files, ErrorCodesOfTheFileFunctions)
{
    write("file.txt", "content");
    write("other.txt", "other");
    std::filesystem::create_directory(folder / "dir");
    write("readonly.txt", "locked");
    std::filesystem::permissions(folder / "readonly.txt", std::filesystem::perms::owner_read);

    struct Case {
        const char* what;
        std::function<BOOL()> call;
        DWORD expected;
    };
    const Case cases[] = {
        {"folder exists", [&] { return CreateDirectoryW(path("dir").c_str(), nullptr); }, ERROR_ALREADY_EXISTS},
        {"parent missing", [&] { return CreateDirectoryW(path("missing/child").c_str(), nullptr); },
         ERROR_PATH_NOT_FOUND},
        {"copy onto an existing file, no overwrite",
         [&] { return CopyFileW(path("file.txt").c_str(), path("other.txt").c_str(), TRUE); }, ERROR_FILE_EXISTS},
        {"copy onto a folder", [&] { return CopyFileW(path("file.txt").c_str(), path("dir").c_str(), FALSE); },
         ERROR_ACCESS_DENIED},
        {"copy onto a read-only file",
         [&] { return CopyFileW(path("file.txt").c_str(), path("readonly.txt").c_str(), FALSE); }, ERROR_ACCESS_DENIED},
        {"copy from a missing file", [&] { return CopyFileW(path("nothing").c_str(), path("x").c_str(), FALSE); },
         ERROR_FILE_NOT_FOUND},
        {"copy from a missing folder",
         [&] { return CopyFileW(path("missing/nothing").c_str(), path("x").c_str(), FALSE); }, ERROR_PATH_NOT_FOUND},
        {"copy onto itself", [&] { return CopyFileW(path("file.txt").c_str(), path("./file.txt").c_str(), FALSE); },
         ERROR_SHARING_VIOLATION},
        {"delete a folder", [&] { return DeleteFileW(path("dir").c_str()); }, ERROR_ACCESS_DENIED},
        {"delete a read-only file", [&] { return DeleteFileW(path("readonly.txt").c_str()); }, ERROR_ACCESS_DENIED},
        {"delete a missing file", [&] { return DeleteFileW(path("nothing").c_str()); }, ERROR_FILE_NOT_FOUND},
        {"move onto an existing file", [&] { return MoveFileW(path("file.txt").c_str(), path("other.txt").c_str()); },
         ERROR_ALREADY_EXISTS},
        {"remove a folder that is not empty",
         [&] {
             write("dir/inside", "x");
             return RemoveDirectoryW(path("dir").c_str());
         },
         ERROR_DIR_NOT_EMPTY},
        {"create new over an existing file",
         [&] {
             return static_cast<BOOL>(CreateFileW(path("file.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0,
                                                  nullptr) != INVALID_HANDLE_VALUE);
         },
         ERROR_FILE_EXISTS},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_FALSE(c.call()) << c.what;
        EXPECT_EQ(GetLastError(), c.expected) << c.what;
    }
    // Nothing was harmed on the way.
    EXPECT_EQ(read("file.txt"), "content");
    EXPECT_EQ(read("other.txt"), "other");
    EXPECT_EQ(read("readonly.txt"), "locked");
}

TEST_F(Files, AttributesOfFilesFoldersAndMissingPaths)
{
    write("plain", "12345");
    write(".dotfile", "");
    write("locked", "");
    std::filesystem::permissions(folder / "locked", std::filesystem::perms::owner_read);
    EXPECT_EQ(GetFileAttributesW(path("plain").c_str()), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetFileAttributesW(folder.wstring().c_str()), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesW(path(".dotfile").c_str()), FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(GetFileAttributesW(path("locked").c_str()), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(GetFileAttributesW(path("absent").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetFileAttributesW(path("absent/deeper").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(GetFileAttributesW(path("plain/under-a-file").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    EXPECT_TRUE(SetFileAttributesW(path("locked").c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFileW(path("locked").c_str()));
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExW(path("plain").c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(data.nFileSizeLow, 5u);
}

TEST_F(Files, CopyKeepsContentsTimeAndReadOnlyMoveDoesNotReplace)
{
    write("source", std::string(200000, 'z'));
    FILETIME old;
    SYSTEMTIME when = {2013, 2, 0, 19, 12, 34, 56, 0};
    ASSERT_TRUE(SystemTimeToFileTime(&when, &old));
    HANDLE file = CreateFileW(path("source").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &old));
    CloseHandle(file);

    ASSERT_TRUE(CopyFileW(path("source").c_str(), path("copy").c_str(), TRUE));
    EXPECT_EQ(read("copy"), read("source"));
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExW(path("copy").c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(CompareFileTime(&data.ftLastWriteTime, &old), 0);
    EXPECT_TRUE(CopyFileW(path("source").c_str(), path("copy").c_str(), FALSE));   // overwrite allowed

    ASSERT_TRUE(SetFileAttributesW(path("source").c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(CopyFileW(path("source").c_str(), path("locked-copy").c_str(), TRUE));
    EXPECT_EQ(GetFileAttributesW(path("locked-copy").c_str()), FILE_ATTRIBUTE_READONLY);

    write("target", "keep");
    EXPECT_FALSE(MoveFileW(path("copy").c_str(), path("target").c_str()));
    EXPECT_EQ(read("target"), "keep");
    EXPECT_TRUE(MoveFileExW(path("copy").c_str(), path("target").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(read("target").size(), 200000u);
    EXPECT_EQ(GetFileAttributesW(path("copy").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(Files, HandlesReadWriteSeekAndTimes)
{
    HANDLE file = CreateFileW(path("data.bin").c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), 0u);   // it did not exist
    DWORD done = 0;
    EXPECT_TRUE(WriteFile(file, "hello world", 11, &done, nullptr));
    EXPECT_EQ(done, 11u);
    LARGE_INTEGER size, to, at;
    EXPECT_TRUE(GetFileSizeEx(file, &size));
    EXPECT_EQ(size.QuadPart, 11);
    to.QuadPart = 6;
    EXPECT_TRUE(SetFilePointerEx(file, to, &at, FILE_BEGIN));
    char buffer[16] = {};
    EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &done, nullptr));
    EXPECT_EQ(std::string(buffer, done), "world");
    EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &done, nullptr));   // at the end
    EXPECT_EQ(done, 0u);
    to.QuadPart = -100;
    EXPECT_FALSE(SetFilePointerEx(file, to, &at, FILE_CURRENT));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
    EXPECT_EQ(GetFileType(file), FILE_TYPE_DISK);

    FILETIME created, written;
    EXPECT_TRUE(GetFileTime(file, &created, nullptr, &written));
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // Within a minute of now, creation not after the last write.
    EXPECT_LE(CompareFileTime(&created, &written), 0);
    ULARGE_INTEGER a{}, b{};
    a.u.LowPart = written.dwLowDateTime;
    a.u.HighPart = written.dwHighDateTime;
    b.u.LowPart = now.dwLowDateTime;
    b.u.HighPart = now.dwHighDateTime;
    EXPECT_LT(b.QuadPart - a.QuadPart, 600000000ull);
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_FALSE(CloseHandle(file));

    // Read-only handles do not write; attribute handles neither read nor write.
    file = CreateFileW(path("data.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_FALSE(WriteFile(file, "x", 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(file);
    file = CreateFileW(path("data.bin").c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                       nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(ReadFile(file, buffer, 1, &done, nullptr));
    EXPECT_TRUE(GetFileTime(file, &created, nullptr, nullptr));
    CloseHandle(file);
    EXPECT_EQ(CreateFileW(path("nothing").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(CreateFileW(folder.wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));   // a folder, no backup semantics
}

TEST(FileTime, ConversionsToCalendarTime)
{
    // 2013-02-19 12:34:56.789 UTC, a Tuesday.
    SYSTEMTIME utc = {2013, 2, 0, 19, 12, 34, 56, 789};
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&utc, &ft));
    EXPECT_EQ((uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime, 130057508967890000ull);
    SYSTEMTIME back{};
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    EXPECT_EQ(back.wYear, 2013);
    EXPECT_EQ(back.wMonth, 2);
    EXPECT_EQ(back.wDay, 19);
    EXPECT_EQ(back.wDayOfWeek, 2);
    EXPECT_EQ(back.wHour, 12);
    EXPECT_EQ(back.wMilliseconds, 789);
    SYSTEMTIME bad = {2013, 2, 0, 30, 0, 0, 0, 0};
    EXPECT_FALSE(SystemTimeToFileTime(&bad, &ft));

    // Local time by the C library's zone, here set to a fixed one.
    const char* zone = getenv("TZ");
    std::string saved = zone ? zone : "";
    setenv("TZ", "UTC-2", 1);
    tzset();
    SYSTEMTIME local{};
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local));
    EXPECT_EQ(local.wHour, 14);
    if (zone)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(Folders, TempAndCurrentFolder)
{
    wchar_t buffer[MAX_PATH];
    DWORD length = GetTempPathW(MAX_PATH, buffer);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(buffer[length - 1], L'/');
    EXPECT_EQ(GetFileAttributesW(buffer) & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetTempPathW(1, buffer), length + 1);   // too small: the size needed
    length = GetCurrentDirectoryW(MAX_PATH, buffer);
    EXPECT_EQ(std::filesystem::path(std::wstring(buffer, length)), std::filesystem::current_path());
}

} // namespace
