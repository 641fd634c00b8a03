// The registry across processes: values written by another process are read back, two
// writers lose nothing of each other, and a writer killed in the middle of its writes
// leaves a complete file.
#include "RegistryTestSupport.h"

#include <string>
#include <vector>

namespace {

using RegistryProcesses = RegistryFolder;

HANDLE startWriter(const std::filesystem::path& folder, const std::wstring& arguments)
{
    std::wstring line = L"\"" + std::filesystem::path(KX_REGISTRY_WRITER).wstring() + L"\" \"" + folder.wstring()
                        + L"\" " + arguments;
    std::vector<wchar_t> text(line.begin(), line.end());
    text.push_back(0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    EXPECT_TRUE(CreateProcessW(nullptr, text.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        << GetLastError();
    CloseHandle(process.hThread);
    return process.hProcess;
}

DWORD finish(HANDLE process)
{
    EXPECT_EQ(WaitForSingleObject(process, 60000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return code;
}

TEST_F(RegistryProcesses, ValuesWrittenByAnotherProcessAreReadBack)
{
    // This process has the scope open already (and cached) before the other one writes.
    DWORD number = 0;
    EXPECT_EQ(readDword(HKEY_CURRENT_USER, L"Software\\KxTest\\Cross", L"Number", number), ERROR_FILE_NOT_FOUND);

    ASSERT_EQ(finish(startWriter(_folder, L"cross")), 0u);

    EXPECT_EQ(readDword(HKEY_CURRENT_USER, L"Software\\KxTest\\Cross", L"Number", number), ERROR_SUCCESS);
    EXPECT_EQ(number, 1234u);
    std::wstring text;
    EXPECT_EQ(readString(HKEY_CURRENT_USER, L"Software\\KxTest\\Cross", L"Text", text), ERROR_SUCCESS);
    EXPECT_EQ(text, L"written by the child, ünïcödé");
    HKEY sub = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\KxTest\\Cross\\Sub", 0, KEY_READ, &sub), ERROR_SUCCESS);
    RegCloseKey(sub);
    EXPECT_EQ(readString(HKEY_LOCAL_MACHINE, L"Software\\KxTest", L"Machine", text), ERROR_SUCCESS);
    EXPECT_EQ(text, L"m");
}

TEST_F(RegistryProcesses, ConcurrentWritersLoseNoUpdate)
{
    // This process writes too, while the other two run.
    HANDLE first = startWriter(_folder, L"many a 60");
    HANDLE second = startWriter(_folder, L"many b 60");
    HKEY key = createKey(HKEY_CURRENT_USER, L"Software\\KxTest\\Many");
    for (DWORD i = 0; i < 30; ++i)
        EXPECT_EQ(setDword(key, (L"c" + std::to_wstring(i)).c_str(), i), ERROR_SUCCESS);
    EXPECT_EQ(finish(first), 0u);
    EXPECT_EQ(finish(second), 0u);

    DWORD values = 0;
    EXPECT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(values, 150u);
    for (const wchar_t* prefix : {L"a", L"b"}) {
        for (DWORD i = 0; i < 60; ++i) {
            DWORD value = 999;
            std::wstring name = prefix + std::to_wstring(i);
            EXPECT_EQ(readDword(HKEY_CURRENT_USER, L"Software\\KxTest\\Many", name.c_str(), value), ERROR_SUCCESS)
                << std::filesystem::path(name).string();
            EXPECT_EQ(value, i);
        }
    }
    RegCloseKey(key);
}

TEST_F(RegistryProcesses, WriterKilledInTheMiddleOfWritesLeavesACompleteFile)
{
    for (int round = 0; round < 5; ++round) {
        HKEY loop = createKey(HKEY_CURRENT_USER, L"Software\\KxTest\\Loop");
        RegDeleteValueW(loop, L"Counter");   // each writer counts from 1
        RegCloseKey(loop);
        HANDLE writer = startWriter(_folder, L"loop");
        // Let it get well into its loop of rewrites, then kill it wherever it is.
        DWORD counter = 0;
        for (int i = 0; i < 20000 && counter < static_cast<DWORD>(20 + 37 * round); ++i) {
            readDword(HKEY_CURRENT_USER, L"Software\\KxTest\\Loop", L"Counter", counter);
            Sleep(1);
        }
        ASSERT_GE(counter, 20u) << "the writer did not get going";
        ASSERT_TRUE(TerminateProcess(writer, 9));
        EXPECT_EQ(finish(writer), 9u);

        // The file is whole: its end line is there and every value reads back.
        std::string text = readText(userFile());
        ASSERT_GE(text.size(), 18u);
        EXPECT_EQ(text.substr(text.size() - 18), "; end of registry\n");
        DWORD last = 0;
        EXPECT_EQ(readDword(HKEY_CURRENT_USER, L"Software\\KxTest\\Loop", L"Counter", last), ERROR_SUCCESS);
        EXPECT_GE(last, counter);
        for (int i = 0; i < 50; ++i) {
            std::wstring value;
            std::wstring name = L"Filler" + std::to_wstring(i);
            ASSERT_EQ(readString(HKEY_CURRENT_USER, L"Software\\KxTest\\Loop", name.c_str(), value), ERROR_SUCCESS);
            EXPECT_EQ(value, std::wstring(200, static_cast<wchar_t>(L'a' + i % 26)));
        }
        // And the scope stays writable after the writer's death.
        HKEY key = createKey(HKEY_CURRENT_USER, L"Software\\KxTest\\After");
        EXPECT_EQ(setDword(key, L"Round", static_cast<DWORD>(round)), ERROR_SUCCESS);
        RegCloseKey(key);
    }
}

} // namespace
