// Loading modules by their Windows names.
#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::filesystem::path programFolder()
{
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    buffer[length > 0 ? length : 0] = 0;
    return std::filesystem::path(buffer).parent_path();
}

std::wstring moduleFileName(HMODULE module)
{
    wchar_t buffer[2048];
    DWORD length = GetModuleFileNameW(module, buffer, 2048);
    return std::wstring(buffer, length);
}

using Answer = int (*)();

TEST(LoadLibrary, DllNameLoadsTheSharedObjectFromTheProgramsFolder)
{
    HMODULE module = LoadLibraryW(L"KxTestModule.dll");
    ASSERT_NE(module, nullptr) << GetLastError();
    auto answer = reinterpret_cast<Answer>(GetProcAddress(module, "kxTestModuleAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(moduleFileName(module), (programFolder() / "KxTestModule.so").wstring());

    // The same module again: the same handle, one more reference; a full path with
    // ".dll" and backslashes reaches it as well.
    std::wstring full = (programFolder() / "KxTestModule.dll").wstring();
    for (wchar_t& c : full)
        if (c == L'/')
            c = L'\\';
    HMODULE again = LoadLibraryW(full.c_str());
    EXPECT_EQ(again, module);
    EXPECT_EQ(LoadLibraryA("KxTestModule"), module);   // no extension: ".so" is added
    EXPECT_EQ(GetModuleHandleW(L"KxTestModule.dll"), module);

    EXPECT_EQ(GetProcAddress(module, "noSuchFunction"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    EXPECT_EQ(GetProcAddress(module, reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(1))), nullptr);   // ordinal

    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_NE(GetProcAddress(module, "kxTestModuleAnswer"), nullptr);   // one reference left
    EXPECT_TRUE(FreeLibrary(module));
    // Freed as often as loaded: the handle is stale.
    EXPECT_EQ(GetProcAddress(module, "kxTestModuleAnswer"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(FreeLibrary(module));
}

TEST(LoadLibrary, SystemLibraryNamesStandForThePlatformItself)
{
    HMODULE self = LoadLibraryW(L"kernel32");
    ASSERT_NE(self, nullptr);
    for (const char* name : {"KERNEL32.DLL", "msimg32.dll", "user32", "gdi32.dll", "advapi32"}) {
        EXPECT_EQ(LoadLibraryA(name), self) << name;
        EXPECT_EQ(GetModuleHandleA(name), self) << name;
    }
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(self, "IsWow64Process")), reinterpret_cast<void*>(&IsWow64Process));
    std::wstring file = moduleFileName(self);
    EXPECT_NE(file.find(L"libKorvexPlatform.so"), std::wstring::npos);
    EXPECT_TRUE(FreeLibrary(self));
    EXPECT_EQ(GetModuleHandleA("kernel32"), self);   // never unloaded
}

TEST(LoadLibrary, FailuresTellMissingFromUnloadable)
{
    EXPECT_EQ(LoadLibraryW(L"NoSuchModule.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(LoadLibraryA("/nonexistent/folder/x.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(GetModuleHandleW(L"NoSuchModule.dll"), nullptr);

    const char* home = std::getenv("KX_TEST_HOME");
    std::filesystem::path junk = std::filesystem::path(home ? home : "/tmp") / "NotALibrary.so";
    std::ofstream(junk) << "not a shared object";
    EXPECT_EQ(LoadLibraryA((junk.parent_path() / "NotALibrary.dll").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
    EXPECT_EQ(GetProcAddress(reinterpret_cast<HMODULE>(0x1234), "x"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(GetModuleFileName, ProgramPathAndTooSmallBuffers)
{
    HMODULE program = GetModuleHandleW(nullptr);
    ASSERT_NE(program, nullptr);
    std::wstring path = moduleFileName(nullptr);
    EXPECT_EQ(std::filesystem::path(path), programFolder() / std::filesystem::path(path).filename());
    EXPECT_EQ(moduleFileName(program), path);

    wchar_t small[8];
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 8), 8u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::wstring(small), path.substr(0, 7));
    char narrow[4096];
    DWORD length = GetModuleFileNameA(nullptr, narrow, sizeof narrow);
    EXPECT_EQ(std::string(narrow, length), std::filesystem::path(path).string());
}

} // namespace
