// `make run`'s script on a machine where PortAudio would find no audio device (no JACK
// server answers, no sound card): it starts a private JACK dummy server, the program plays
// into it headless, and an interrupt to the whole command (Ctrl+C, or timeout -s INT)
// ends the program through its exit sequence and the server by its PID.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>

#include "ProgramLog.h"
#include "ProgramRun.h"
#include "ProgramTestSupport.h"

using namespace apptest;

namespace {

// Ended, or left as a zombie for its parent to reap.
bool processGone(pid_t pid)
{
    if (kill(pid, 0) != 0)
        return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

TEST(RunScript, StartsAPrivateJackServerAndStopsItWithTheProgram)
{
    if (hasSoundCard())
        GTEST_SKIP() << "this machine has a sound card: the script starts no server";
    struct Case {
        const char* what;
        bool wholeGroup;
        int signal;
    };
    const Case cases[] = {
        {"interrupt to the whole command, as Ctrl+C or timeout -s INT", true, SIGINT},
        {"terminate to the script alone, passed on to the program", false, SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        forgetProgramState();
        ProgramRun script;
        // The test's server name answers to no server, as on a machine without JACK.
        ASSERT_TRUE(script.start("/bin/bash",
                                 {std::string(std::getenv("KX_SOURCE_DIR")) + "/tools/run-program.sh", binDir() + "/.."},
                                 {{"DISPLAY", std::nullopt}}, testHome() + "/run-output.txt", true));
        EXPECT_TRUE(eventually([] { return holds(logMessages(dataHome()), "KE_ENGINE_APP_ARGUMENTS_GET"); }, 30000))
            << "the main window was not shown";
        EXPECT_TRUE(script.running());
        if (c.wholeGroup)
            script.signalGroup(c.signal);
        else
            script.signal(c.signal);
        const int exitCode = script.wait(30000);
        const std::string output = script.output();
        EXPECT_EQ(exitCode, 0) << output;

        std::smatch server;
        ASSERT_TRUE(std::regex_search(output, server,
                                      std::regex("jack server '(zef-usb-[0-9]+)' running \\(pid ([0-9]+)\\)")))
            << output;
        EXPECT_NE(output.find("starting a private JACK dummy server '" + server[1].str() + "'"), std::string::npos);
        EXPECT_NE(output.find("running headless as the sound source"), std::string::npos) << output;
        EXPECT_NE(output.find("jack server '" + server[1].str() + "' stopped"), std::string::npos) << output;
        EXPECT_TRUE(processGone(std::stoi(server[2].str())));
        // The program played into the private server, closed its window on the signal and
        // stored the server as its device.
        const auto messages = logMessages(dataHome());
        EXPECT_TRUE(holds(messages, "system, has started Playing"));
        EXPECT_EQ(opcodesBetween(messages, 282, 262), (std::vector<int>{282, 287, 290, 512, 301, 262}));
        EXPECT_EQ(storedString(L"audiodevice"), L"system");
        EXPECT_EQ(storedDWORD(L"audiodeviceapi"), 5u);
    }
}

}  // namespace
