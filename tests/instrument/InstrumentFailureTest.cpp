// An unusable installation ends the process: missing registry values, a library that is
// missing, not a library or without its entry point, and an engine that cannot be
// created. Each case runs the test's host program as a child process with a registry and
// data folder of its own, then reads its exit code, its log and its standard error,
// where the platform's message boxes are written (they answer at once).
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "InstrumentLog.h"

extern char** environ;

using namespace korvex::instrumenttest;

namespace {

std::string env(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// One REG_SZ value in the text form of the platform's registry files, written with the
// build's own tool so the file is what the engine will read.
void setMachineValue(const std::string& folder, const std::string& key, const std::string& name,
                     const std::string& value)
{
    const std::string command = "'" + env("KX_REGSET") + "' '" + folder + "' machine '" + key +
                                "' '" + name + "' '" + value + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
    std::vector<std::string> log;
};

// Runs the host (or a copy of it) with KX_REGISTRY_DIR and XDG_DATA_HOME in folder, and
// extra variables.
Outcome runHost(const std::string& folder, const std::vector<std::string>& extra,
                std::string program = env("KX_INSTRUMENT_HOST"))
{
    std::vector<std::string> variables;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string v = *e;
        if (v.rfind("KX_REGISTRY_DIR=", 0) != 0 && v.rfind("XDG_DATA_HOME=", 0) != 0)
            variables.push_back(v);
    }
    variables.push_back("KX_REGISTRY_DIR=" + folder);
    variables.push_back("XDG_DATA_HOME=" + folder + "/data");
    variables.insert(variables.end(), extra.begin(), extra.end());
    std::vector<char*> envp;
    for (std::string& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);

    const std::string outPath = folder + "/stdout.txt";
    const std::string errPath = folder + "/stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    Outcome outcome;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0) << program;
    if (spawned != 0)
        return outcome;
    int status = 0;
    waitpid(pid, &status, 0);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.out = readFile(outPath);
    outcome.err = readFile(errPath);
    outcome.log = logEntries(logPathIn(folder + "/data"));
    return outcome;
}

enum class Library { Zuna, Probe, Missing, NotALibrary, NoEntry, None };

struct FailureCase {
    const char* name;
    bool withDataFolder;
    Library library;
    const char* probeRefuse;  // KX_PROBE_REFUSE_PATH, or null
    int exitCode;             // 0: the instrument was added
    const char* errorLine;    // the error entry's message, or null
    const char* box;          // the message box's text, or null
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class InstallationFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(InstallationFailure, LogsShowsTheBoxAndEndsTheProcess)
{
    const FailureCase c = GetParam();
    const std::string folder = env("KX_TEST_HOME") + "/" + c.name;
    std::system(("rm -rf '" + folder + "'").c_str());
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string dataFolder = folder + "/zuna-data";
    ASSERT_EQ(::mkdir(dataFolder.c_str(), 0755), 0);

    std::string libraryPath;
    switch (c.library) {
    case Library::Zuna: libraryPath = env("KX_BIN_DIR") + "/Zuna.so"; break;
    case Library::Probe: libraryPath = env("KX_PROBE_LIBRARY"); break;
    case Library::Missing: libraryPath = folder + "/Nowhere.so"; break;
    case Library::NotALibrary:
        libraryPath = folder + "/Text.so";
        std::ofstream(libraryPath) << "not a shared object\n";
        break;
    case Library::NoEntry: libraryPath = env("KX_NOENTRY_LIBRARY"); break;
    case Library::None: break;
    }
    if (!libraryPath.empty())
        setMachineValue(folder, "Software\\Korvexia\\Zuna", "path_x86", libraryPath);
    if (c.withDataFolder)
        setMachineValue(folder, "Software\\Ovak\\Zef USB", "base_dir", dataFolder);
    // Some value in the engine's key, so that only the one value is missing.
    if (c.library == Library::None)
        setMachineValue(folder, "Software\\Korvexia\\Zuna", "path_x64", env("KX_BIN_DIR") + "/Zuna.so");

    std::vector<std::string> extra;
    if (c.probeRefuse != nullptr)
        extra.push_back(std::string("KX_PROBE_REFUSE_PATH=") + c.probeRefuse);
    const Outcome outcome = runHost(folder, extra);

    EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err;
    EXPECT_EQ(outcome.out.find("instrument added") != std::string::npos, c.exitCode == 0);
    EXPECT_EQ(countMessage(outcome.log, "ISMPLModule::initialize()"), 1);
    if (c.errorLine != nullptr) {
        std::string line = c.errorLine;
        if (c.library == Library::Missing || c.library == Library::NotALibrary)
            line += libraryPath;
        EXPECT_EQ(countMessage(outcome.log, "E" + line), 1) << "log:\n" << ::testing::PrintToString(outcome.log);
    } else {
        EXPECT_EQ(countMessage(outcome.log, "Ifetched ZunaVersion:1100"), 1);
    }
    const std::string boxLine = std::string("[message box] Ovak Zef USB: ") + (c.box ? c.box : "") + " [OK]\n";
    if (c.box != nullptr) {
        EXPECT_NE(outcome.err.find(boxLine), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.err.find("[message box]"), outcome.err.rfind("[message box]")) << "one box";
    } else {
        EXPECT_EQ(outcome.err.find("[message box]"), std::string::npos) << outcome.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Installations, InstallationFailure,
    ::testing::Values(
        FailureCase{"complete", true, Library::Zuna, nullptr, 0, nullptr, nullptr},
        FailureCase{"no_base_dir", false, Library::Zuna, nullptr, 1,
                    "Can't get base_dir adffdasfgdsafg from registry",
                    "Cannot find data installation, please re-install"},
        FailureCase{"no_path_x86", true, Library::None, nullptr, 1, "Can't get path_x86 from registry",
                    "Cannot find engine installation, please re-install"},
        FailureCase{"missing_library", true, Library::Missing, nullptr, 1, "Can't load engine from : ",
                    "Cannot find ZUNA engine component, please re-install"},
        FailureCase{"not_a_library", true, Library::NotALibrary, nullptr, 1, "Can't load engine from : ",
                    "Cannot find ZUNA engine component, please re-install"},
        FailureCase{"no_entry_point", true, Library::NoEntry, nullptr, 1, "GetProcAddress failed for zunaOpcode",
                    "Cannot find ZUNA engine component, please re-install"},
        FailureCase{"engine_never_created", true, Library::Probe, "*", 1, "Engine creation failed!", nullptr}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// The engine hands its data path to the library in a buffer of 2048 bytes. A program
// folder longer than that (here: many two-byte characters, so the folder's wide text still
// fits the module-name buffer) is cut to fit, at a character boundary, when the engine falls
// back to it.
TEST(DataPath, AProgramFolderLongerThanTheBufferIsCutAtACharacterBoundary)
{
    const std::string folder = env("KX_TEST_HOME") + "/long_data_path";
    std::system(("rm -rf '" + folder + "'").c_str());
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string dataFolder = folder + "/zuna-data";
    ASSERT_EQ(::mkdir(dataFolder.c_str(), 0755), 0);

    std::string programFolder = folder;
    std::string component;
    for (int i = 0; i < 100; ++i)
        component += "\xC3\xA9";  // U+00E9, two bytes
    while (programFolder.size() < 2600) {
        programFolder += "/" + component;
        ASSERT_EQ(::mkdir(programFolder.c_str(), 0755), 0) << std::strerror(errno);
    }
    programFolder += "/x";  // the cut falls inside a character unless it is moved back
    ASSERT_EQ(::mkdir(programFolder.c_str(), 0755), 0);
    const std::string program = programFolder + "/instrument_host";
    const std::string copy = "cp '" + env("KX_INSTRUMENT_HOST") + "' '" + program + "'";
    ASSERT_EQ(std::system(copy.c_str()), 0);

    setMachineValue(folder, "Software\\Korvexia\\Zuna", "path_x86", env("KX_PROBE_LIBRARY"));
    setMachineValue(folder, "Software\\Ovak\\Zef USB", "base_dir", dataFolder);
    const Outcome outcome = runHost(folder, {"KX_PROBE_REFUSE_PATH=" + dataFolder}, program);

    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    const std::string found = "Ifound the file in the current directory : ";
    std::string dataPath;
    for (const std::string& entry : outcome.log)
        if (entry.rfind(found, 0) == 0)
            dataPath = entry.substr(found.size());
    ASSERT_FALSE(dataPath.empty()) << ::testing::PrintToString(outcome.log);
    EXPECT_LE(dataPath.size(), 2047u);
    EXPECT_GE(dataPath.size(), 2046u);
    EXPECT_EQ(programFolder.compare(0, dataPath.size(), dataPath), 0) << "a leading part of the folder";
    EXPECT_NE(static_cast<unsigned char>(programFolder[dataPath.size()]) & 0xC0, 0x80)
        << "the cut lies before a whole character";
    std::system(("rm -rf '" + folder + "'").c_str());
}

}  // namespace
