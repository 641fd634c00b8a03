// What the program's process tests share: where the build and the test's home lie, the
// program's preferences in the registry file of the test's home, and one start of the
// program from its exec to its end.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace apptest {

std::string binDir();          // $KX_BIN_DIR
std::string programPath();     // $KX_BIN_DIR/zef-usb
std::string testHome();        // $KX_TEST_HOME
std::string dataHome();        // $XDG_DATA_HOME: the program's log and default preset
std::string engineLog();       // the engine's log file below dataHome

// The machine has a sound card: PortAudio then lists its devices before the JACK server's,
// and the first listed device, which a first start takes, is the card's.
bool hasSoundCard();

// The program's preferences key below the current user.
extern const wchar_t* const kPreferencesKey;
void storeString(const std::wstring& name, const std::wstring& value);
void storeDWORD(const std::wstring& name, uint32_t value);
std::optional<std::wstring> storedString(const std::wstring& name);
std::optional<uint32_t> storedDWORD(const std::wstring& name);

// No preferences, no log and no user preset: the machine as before the first start.
void forgetProgramState();

struct ProgramStart {
    // 128 + n when signal n ended it; -1 when it did not end.
    int exitCode = -1;
    // The instrument's main window was shown: the program waited in its message loop
    // until a terminate signal closed the window.
    bool windowShown = false;
    std::vector<std::string> messages;   // of the engine's log
    std::string output;                  // standard output and error
};

// Runs the program headless with these arguments and environment changes until its start
// is over: until its main window is shown (the default preset's look at the arguments
// is the last step), when a terminate signal then closes it; or until it ends by itself.
ProgramStart startProgram(const std::vector<std::string>& arguments = {},
                          const std::map<std::string, std::optional<std::string>>& environment = {});

// The opcodes of messages, from the first of `from` up to and including the first of
// `to` after it; empty when either is missing.
std::vector<int> opcodesBetween(const std::vector<std::string>& messages, int from, int to);

}  // namespace apptest
