/*
 * Gives the process tests their paths from environment variables, access to the stored
 * preferences, and a complete run of the program. startProgram ties these together: it clears the
 * old log, starts a ProgramRun, polls the log until the start is over, ends the program and
 * collects what it left. Preferences survive from one start to the next until forgetProgramState
 * removes them, so a test stores its values after that call and before startProgram.
 */
#include "ProgramTestSupport.h"

#include <signal.h>

#include <cstdlib>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "ProgramLog.h"
#include "ProgramRun.h"
#include "runtime/Registry.h"

namespace apptest {

namespace {

std::string environment(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as unset.
    return value != nullptr && *value != '\0' ? value : fallback;
}

constexpr korvex::RegistryScope kCurrentUser = 0;

}  // namespace

bool hasSoundCard()
{
    std::ifstream cards("/proc/asound/cards");
    std::string line;
    while (std::getline(cards, line)) {
        // A card's entry starts with its index after optional blanks, as in " 0 [PCH". The line
        // "--- no soundcards ---" has no leading digit, and a missing file yields no lines, so
        // both give false.
        const size_t first = line.find_first_not_of(' ');
        if (first != std::string::npos && std::isdigit(static_cast<unsigned char>(line[first])))
            return true;
    }
    return false;
}

const wchar_t* const kPreferencesKey = L"Software\\Ovak\\Zef USBSA";

std::string binDir() { return environment("KX_BIN_DIR", "."); }
std::string programPath() { return binDir() + "/zef-usb"; }
std::string testHome() { return environment("KX_TEST_HOME", "."); }
std::string dataHome() { return environment("XDG_DATA_HOME", "."); }
std::string engineLog() { return korvex::test::engineLogPathIn(dataHome()); }

void storeString(const std::wstring& name, const std::wstring& value)
{
    korvex::writeRegistryString(kPreferencesKey, name, value, kCurrentUser);
}

void storeDWORD(const std::wstring& name, uint32_t value)
{
    korvex::writeRegistryDWORD(kPreferencesKey, name, value, kCurrentUser);
}

std::optional<std::wstring> storedString(const std::wstring& name)
{
    std::wstring value;
    if (!korvex::readRegistryString(kPreferencesKey, name, value, kCurrentUser))
        return std::nullopt;
    return value;
}

std::optional<uint32_t> storedDWORD(const std::wstring& name)
{
    uint32_t value = 0;
    // A stored 0 comes back as 0 and a failed read as nullopt, so tests can tell the two apart.
    if (!korvex::readRegistryDWORD(kPreferencesKey, name, value, kCurrentUser))
        return std::nullopt;
    return value;
}

void forgetProgramState()
{
    std::error_code ignored;
    std::filesystem::remove(environment("XDG_CONFIG_HOME", ".") + std::string("/Korvex/registry-user.txt"), ignored);
    std::filesystem::remove_all(korvex::test::engineLogFolderIn(dataHome()), ignored);
}

ProgramStart startProgram(const std::vector<std::string>& arguments,
                          const std::map<std::string, std::optional<std::string>>& environment)
{
    std::error_code ignored;
    // A log left by an earlier start would already hold the message polled for below, and the
    // terminate signal would then come too early.
    std::filesystem::remove(engineLog(), ignored);
    std::map<std::string, std::optional<std::string>> changes = environment;
    // emplace leaves an existing entry alone, so a caller's own DISPLAY wins over the removal.
    changes.emplace("DISPLAY", std::nullopt);
    ProgramRun run;
    ProgramStart start;
    if (!run.start(programPath(), arguments, changes, testHome() + "/program-output.txt"))
        return start;
    // Also stops when the program ends by itself, which saves waiting out the 20 seconds.
    eventually([&] { return !run.running() || holds(logMessages(dataHome()), "KE_ENGINE_APP_ARGUMENTS_GET"); },
               20000);
    // Looked up again because the poll ends in the same way for a shown window and for an early
    // exit.
    start.windowShown = holds(logMessages(dataHome()), "KE_ENGINE_APP_ARGUMENTS_GET");
    if (run.running())
        run.signal(SIGTERM);
    start.exitCode = run.wait(20000);
    // Read after the wait so that the exit sequence is included. If the wait timed out, exitCode
    // is -1 and run's destructor kills the program on return.
    start.messages = logMessages(dataHome());
    start.output = run.output();
    return start;
}

std::vector<int> opcodesBetween(const std::vector<std::string>& messages, int from, int to)
{
    const std::vector<int> all = opcodesOf(messages);
    std::vector<int> part;
    bool inside = false;
    for (int opcode : all) {
        // For 261, 533, 280, 534, 282 with from 533 and to 534 the result is 533, 280, 534. Once
        // inside, a further `from` is kept like other opcodes.
        if (!inside && opcode == from)
            inside = true;
        if (!inside)
            continue;
        part.push_back(opcode);
        if (opcode == to)
            return part;
    }
    // A sequence that began but never reached `to` is dropped, not returned in part.
    return {};
}

}  // namespace apptest
