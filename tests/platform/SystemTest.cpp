// System information and the special folders.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

TEST(SystemInformation, VersionIsWindowsNtAndNotWow64)
{
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    ASSERT_TRUE(GetVersionExA(&version));
    EXPECT_EQ(version.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
    EXPECT_EQ(version.dwMajorVersion, 6u);
    EXPECT_EQ(version.dwMinorVersion, 2u);
    EXPECT_STREQ(version.szCSDVersion, "");
    OSVERSIONINFOEXW extended{};
    extended.dwOSVersionInfoSize = sizeof extended;
    ASSERT_TRUE(GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&extended)));
    EXPECT_EQ(extended.wProductType, VER_NT_WORKSTATION);
    version.dwOSVersionInfoSize = 100;
    EXPECT_FALSE(GetVersionExA(&version));

    BOOL wow64 = TRUE;
    ASSERT_TRUE(IsWow64Process(GetCurrentProcess(), &wow64));
    EXPECT_FALSE(wow64);
    // Found by name in "kernel32", as the registry code looks it up.
    EXPECT_NE(GetProcAddress(GetModuleHandleA("kernel32"), "IsWow64Process"), nullptr);
}

TEST(SystemInformation, ProcessorsPagesAndMemory)
{
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    EXPECT_EQ(info.dwPageSize, static_cast<DWORD>(sysconf(_SC_PAGESIZE)));
    EXPECT_GE(info.dwNumberOfProcessors, 1u);
    EXPECT_EQ(info.u.s.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_AMD64);
    EXPECT_GT(info.wProcessorLevel, 0);
    DWORD_PTR process = 0, system = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
    EXPECT_NE(process, 0u);
    EXPECT_EQ(process & ~system, 0u);

    MEMORYSTATUSEX memory{};
    memory.dwLength = sizeof memory;
    ASSERT_TRUE(GlobalMemoryStatusEx(&memory));
    EXPECT_GT(memory.ullTotalPhys, 0u);
    EXPECT_LE(memory.ullAvailPhys, memory.ullTotalPhys);
    EXPECT_GE(memory.ullTotalPageFile, memory.ullTotalPhys);
    EXPECT_LE(memory.ullAvailVirtual, memory.ullTotalVirtual);
    EXPECT_LE(memory.dwMemoryLoad, 100u);
    memory.dwLength = 8;
    EXPECT_FALSE(GlobalMemoryStatusEx(&memory));
    EXPECT_EQ(GetProcessHeaps(0, nullptr), 1u);

    SIZE_T low = 0, high = 0;
    ASSERT_TRUE(SetProcessWorkingSetSize(GetCurrentProcess(), 134217728, 134217728));
    ASSERT_TRUE(GetProcessWorkingSetSize(GetCurrentProcess(), &low, &high));
    EXPECT_EQ(low, 134217728u);
    EXPECT_EQ(GetOEMCP(), CP_UTF8);
}

TEST(SystemInformation, UserAndComputerNames)
{
    wchar_t name[256];
    DWORD size = 256;
    ASSERT_TRUE(GetUserNameW(name, &size));
    EXPECT_EQ(size, wcslen(name) + 1);
    DWORD tooSmall = 1;
    EXPECT_FALSE(GetUserNameW(name, &tooSmall));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(tooSmall, size);
    size = 256;
    EXPECT_TRUE(GetComputerNameW(name, &size));
    EXPECT_EQ(size, wcslen(name));
}

class ShellFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* home = std::getenv("KX_TEST_HOME");
        root = std::filesystem::path(home ? home : "/tmp") / "shell-folders";
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "config");
        saved[0] = get("HOME");
        saved[1] = get("XDG_DATA_HOME");
        saved[2] = get("XDG_CONFIG_HOME");
        setenv("HOME", (root / "home").c_str(), 1);
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    }
    void TearDown() override
    {
        restore("HOME", saved[0]);
        restore("XDG_DATA_HOME", saved[1]);
        restore("XDG_CONFIG_HOME", saved[2]);
    }
    static std::string get(const char* name)
    {
        const char* value = std::getenv(name);
        return value ? value : "\x01";
    }
    static void restore(const char* name, const std::string& value)
    {
        if (value == "\x01")
            unsetenv(name);
        else
            setenv(name, value.c_str(), 1);
    }
    std::wstring folder(int csidl, HRESULT* result = nullptr)
    {
        wchar_t path[MAX_PATH] = L"?";
        HRESULT hr = SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
        if (result)
            *result = hr;
        return SUCCEEDED(hr) ? std::wstring(path) : std::wstring();
    }

    std::filesystem::path root;
    std::string saved[3];
};

TEST_F(ShellFolders, ApplicationDataIsTheXdgDataFolderAndAlwaysThere)
{
    EXPECT_EQ(folder(CSIDL_APPDATA), (root / "data").wstring());
    EXPECT_TRUE(std::filesystem::is_directory(root / "data"));
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(folder(CSIDL_APPDATA), (root / "home" / ".local" / "share").wstring());
    setenv("XDG_DATA_HOME", "relative/is/ignored", 1);
    EXPECT_EQ(folder(CSIDL_APPDATA), (root / "home" / ".local" / "share").wstring());
}

TEST_F(ShellFolders, DesktopIsFoundMadeOnRequestOrTakenFromUserDirs)
{
    HRESULT result = S_OK;
    EXPECT_EQ(folder(CSIDL_DESKTOP, &result), L"");
    EXPECT_EQ(result, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(folder(CSIDL_DESKTOPDIRECTORY | CSIDL_FLAG_CREATE), (root / "home" / "Desktop").wstring());
    EXPECT_TRUE(std::filesystem::is_directory(root / "home" / "Desktop"));

    std::filesystem::create_directories(root / "home" / "Schreibtisch");
    std::ofstream(root / "config" / "user-dirs.dirs") << "# written by a test\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
    EXPECT_EQ(folder(CSIDL_DESKTOP), (root / "home" / "Schreibtisch").wstring());
    EXPECT_EQ(folder(0x0005, &result), L"");   // a folder not kept here
    EXPECT_EQ(result, E_INVALIDARG);
}

} // namespace
