// A fresh registry folder per test (KX_REGISTRY_DIR), and small value helpers.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class RegistryFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* home = std::getenv("KX_TEST_HOME");
        std::filesystem::path base = home ? home : std::filesystem::temp_directory_path();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        _folder = base / "registry" / (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::remove_all(_folder);
        std::filesystem::create_directories(_folder);
        useFolder(_folder);
    }
    void TearDown() override { unsetenv("KX_REGISTRY_DIR"); }

    static void useFolder(const std::filesystem::path& folder) { setenv("KX_REGISTRY_DIR", folder.c_str(), 1); }
    std::filesystem::path userFile() const { return _folder / "registry-user.txt"; }
    std::filesystem::path machineFile() const { return _folder / "registry-machine.txt"; }

    static std::string readText(const std::filesystem::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path _folder;
};

inline HKEY createKey(HKEY root, const wchar_t* path, REGSAM access = KEY_ALL_ACCESS)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    return key;
}

inline LONG setString(HKEY key, const wchar_t* name, const std::wstring& text)
{
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

inline LONG setDword(HKEY key, const wchar_t* name, DWORD value)
{
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

// Reads a value of a key path; ERROR_SUCCESS and the text when it is there.
inline LONG readString(HKEY root, const wchar_t* path, const wchar_t* name, std::wstring& text)
{
    HKEY key = nullptr;
    LONG status = RegOpenKeyExW(root, path, 0, KEY_READ, &key);
    if (status != ERROR_SUCCESS)
        return status;
    wchar_t buffer[1024];
    DWORD size = sizeof buffer, type = 0;
    status = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (status == ERROR_SUCCESS)
        text.assign(buffer, size / sizeof(wchar_t) - 1);
    return status;
}

inline LONG readDword(HKEY root, const wchar_t* path, const wchar_t* name, DWORD& value)
{
    HKEY key = nullptr;
    LONG status = RegOpenKeyExW(root, path, 0, KEY_READ, &key);
    if (status != ERROR_SUCCESS)
        return status;
    DWORD size = sizeof value;
    status = RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return status;
}
