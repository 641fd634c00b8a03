// Starting programs, command lines and opening documents.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

std::filesystem::path testHome()
{
    const char* home = std::getenv("KX_TEST_HOME");
    return home ? home : std::filesystem::temp_directory_path();
}

std::vector<std::wstring> split(const wchar_t* line)
{
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(line, &count);
    std::vector<std::wstring> out;
    for (int i = 0; i < count; ++i)
        out.push_back(argv[i]);
    LocalFree(argv);
    return out;
}

TEST(CommandLine, SplitsByTheWindowsRules)
{
    using Args = std::vector<std::wstring>;
    const std::pair<const wchar_t*, Args> cases[] = {
        {L"prog a b", {L"prog", L"a", L"b"}},
        {L"  prog\t a  ", {L"prog", L"a"}},
        {L"\"C:\\Program Files\\x.exe\" arg", {L"C:\\Program Files\\x.exe", L"arg"}},
        {L"p \"a b\" c", {L"p", L"a b", L"c"}},
        {L"p a\\\\b", {L"p", L"a\\\\b"}},                 // backslashes not before a quote
        {L"p a\\\"b", {L"p", L"a\"b"}},                   // \" is a literal quote
        {L"p a\\\\\"b c\"", {L"p", L"a\\b c"}},           // \\" is a backslash, then a quote
        {L"p \"a\"\"b\"", {L"p", L"a\"b"}},               // "" inside quotes
        {L"p \"\"", {L"p", L""}},
        {L"p \"unterminated arg", {L"p", L"unterminated arg"}},
    };
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(split(line), expected) << std::filesystem::path(line).string();
    // An empty line gives the program's own path.
    Args self = split(L"");
    ASSERT_EQ(self.size(), 1u);
    EXPECT_EQ(std::filesystem::path(self[0]), std::filesystem::read_symlink("/proc/self/exe"));
}

TEST(CommandLine, OwnCommandLineSplitsBackIntoTheArguments)
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::wstring> expected;
    for (size_t start = 0; start < bytes.size();) {
        size_t end = bytes.find('\0', start);
        expected.push_back(std::filesystem::path(bytes.substr(start, end - start)).wstring());
        start = end + 1;
    }
    EXPECT_EQ(split(GetCommandLineW()), expected);
}

PROCESS_INFORMATION start(const std::wstring& commandLine, const wchar_t* folder = nullptr, void* environment = nullptr,
                          DWORD flags = 0)
{
    std::vector<wchar_t> text(commandLine.begin(), commandLine.end());
    text.push_back(0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, text.data(), nullptr, nullptr, FALSE, flags, environment, folder, &startup, &process))
        process.hProcess = nullptr;
    return process;
}

DWORD exitCodeOf(PROCESS_INFORMATION& process)
{
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(process.hThread, 0), WAIT_OBJECT_0);
    DWORD code = 12345;
    EXPECT_TRUE(GetExitCodeProcess(process.hProcess, &code));
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

TEST(CreateProcess, RunsAProgramWithArgumentsFolderAndEnvironment)
{
    std::filesystem::path out = testHome() / "process-out.txt";
    std::filesystem::remove(out);
    std::wstring line = L"/bin/sh -c \"echo \\\"$1|$KX_PROBE|$(pwd)\\\" > '" + out.wstring() + L"'; exit 3\" sh \"two words\"";
    std::wstring environment = L"KX_PROBE=probe value";
    environment.push_back(0);
    environment.push_back(0);
    PROCESS_INFORMATION process =
        start(line, L"/tmp", environment.data(), CREATE_UNICODE_ENVIRONMENT);
    ASSERT_NE(process.hProcess, nullptr) << GetLastError();
    EXPECT_NE(process.dwProcessId, 0u);
    EXPECT_EQ(GetProcessId(process.hProcess), process.dwProcessId);
    EXPECT_EQ(exitCodeOf(process), 3u);
    std::ifstream in(out);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "two words|probe value|/tmp");
}

TEST(CreateProcess, StillActiveUntilTerminated)
{
    PROCESS_INFORMATION process = start(L"sleep 30");
    ASSERT_NE(process.hProcess, nullptr);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(process.hProcess, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 20), WAIT_TIMEOUT);
    EXPECT_TRUE(TerminateProcess(process.hProcess, 77));
    EXPECT_EQ(exitCodeOf(process), 77u);
}

TEST(CreateProcess, Failures)
{
    EXPECT_EQ(start(L"/no/such/program").hProcess, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(start(L"/bin/no-such-program").hProcess, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(start(L"no-such-program-on-the-path").hProcess, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(start(L"/bin/true", L"/no/such/folder").hProcess, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
    EXPECT_EQ(start(L"/tmp").hProcess, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// A stand-in for xdg-open on PATH that records what it was asked to open.
class ShellOpen : public ::testing::Test {
protected:
    void SetUp() override
    {
        bin = testHome() / "fake-bin";
        record = testHome() / "opened.txt";
        std::filesystem::create_directories(bin);
        std::filesystem::remove(record);
        std::ofstream(bin / "xdg-open") << "#!/bin/sh\necho \"$@\" > '" << record.string() << "'\n";
        std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        savedPath = path ? path : "";
        setenv("PATH", (bin.string() + ":" + savedPath).c_str(), 1);
    }
    void TearDown() override { setenv("PATH", savedPath.c_str(), 1); }

    std::string opened()
    {
        for (int i = 0; i < 3000 && !std::filesystem::exists(record); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(record);
        std::string line;
        std::getline(in, line);
        return line;
    }

    BOOL open(const std::wstring& file, const wchar_t* verb = L"open", const wchar_t* parameters = nullptr,
              HANDLE* process = nullptr)
    {
        SHELLEXECUTEINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = SEE_MASK_ASYNCOK | (process ? SEE_MASK_NOCLOSEPROCESS : 0);
        info.lpVerb = verb;
        info.lpFile = file.c_str();
        info.lpParameters = parameters;
        info.nShow = SW_SHOW;
        BOOL ok = ShellExecuteExW(&info);
        instApp = reinterpret_cast<intptr_t>(info.hInstApp);
        if (process)
            *process = info.hProcess;
        return ok;
    }

    std::filesystem::path bin, record;
    std::string savedPath;
    intptr_t instApp = 0;
};

TEST_F(ShellOpen, DocumentsAndLinksGoToTheOpener)
{
    std::filesystem::path document = testHome() / "document.txt";
    std::ofstream(document) << "x";
    ASSERT_TRUE(open(document.wstring()));
    EXPECT_GT(instApp, 32);
    EXPECT_EQ(opened(), document.string());
    std::filesystem::remove(record);
    ASSERT_TRUE(open(L"https://example.org/a b", nullptr));
    EXPECT_EQ(opened(), "https://example.org/a b");
}

TEST_F(ShellOpen, ProgramsAreStartedWithTheirParameters)
{
    std::filesystem::path program = testHome() / "program.sh";
    std::ofstream(program) << "#!/bin/sh\necho \"$2+$1\" > '" << record.string() << "'\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    HANDLE process = nullptr;
    ASSERT_TRUE(open(program.wstring(), L"open", L"first \"second one\"", &process));
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0);
    CloseHandle(process);
    EXPECT_EQ(opened(), "second one+first");
}

TEST_F(ShellOpen, Failures)
{
    EXPECT_FALSE(open((testHome() / "missing.txt").wstring()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(instApp, SE_ERR_FNF);
    EXPECT_FALSE(open(testHome().wstring(), L"print"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_ASSOCIATION));
    setenv("PATH", "/nonexistent", 1);   // no opener at all
    EXPECT_FALSE(open(testHome().wstring()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_ASSOCIATION));
    EXPECT_EQ(instApp, SE_ERR_NOASSOC);
}

} // namespace
