// The program entry's own pieces: the arguments that reach the engine, and the
// interrupt and terminate signals that close the main window.
#include <gtest/gtest.h>

#include <windows.h>

#include <kx/DialogTemplate.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "app/program/ProgramEntry.h"
#include "app/program/ShutdownSignals.h"

using namespace korvex::samplerapp;

namespace {

// Gives each byte two lower-case digits, the form the probe prints, so "b c" becomes 622063. The
// loop variable is unsigned because a negative char would widen to a negative int: 0xc3 would
// format as ffffffc3 and be cut to "ff".
std::string hex(const std::string& text)
{
    std::string out;
    char digits[3];
    for (unsigned char byte : text) {
        std::snprintf(digits, sizeof digits, "%02x", byte);
        out += digits;
    }
    return out;
}

TEST(ProgramArguments, ReachTheEngineExactlyAsGiven)
{
    const std::string probe = std::string(std::getenv("KX_TEST_BIN_DIR")) + "/app_arguments_probe";
    const std::vector<std::string> arguments = {
        "a", "b c", "", "say \"hi\"", "back\\slash\\", "tail\\\"", "tab\there", "line\nend", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac",
        "--flag=x y",
    };
    apptest::ProgramRun run;
    const char* home = std::getenv("KX_TEST_HOME");
    ASSERT_TRUE(run.start(probe, arguments, {}, std::string(home) + "/probe-output.txt"));
    ASSERT_EQ(run.wait(20000), 0) << run.output();
    // The program's own path comes first in the list, so the ten arguments give eleven lines. The
    // empty argument prints as a blank line, which getline still returns as an empty string.
    std::vector<std::string> expected{hex(probe)};
    for (const std::string& argument : arguments)
        expected.push_back(hex(argument));
    std::vector<std::string> printed;
    std::istringstream lines(run.output());
    for (std::string line; std::getline(lines, line);)
        printed.push_back(line);
    EXPECT_EQ(printed, expected);
}

// Raised by countCloses while drainQueue dispatches, so a test sets it to zero before its signal
// and reads it only after the drain.
int g_closes = 0;

LRESULT CALLBACK countCloses(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) {
        ++g_closes;
        // Returning here keeps the window: DefWindowProcW would destroy it on WM_CLOSE, and the
        // tests still hold the handle and destroy it themselves.
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// What the thread's queue held: WM_CLOSE messages dispatched, and whether WM_QUIT came.
bool drainQueue()
{
    bool quit = false;
    MSG message{};
    // PeekMessageW returns at once when the queue is empty, where GetMessageW would block.
    // PM_REMOVE leaves nothing behind for the next case.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT)
            quit = true;
        else
            DispatchMessageW(&message);
    }
    return quit;
}

class ShutdownSignalsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = countCloses;
        windowClass.lpszClassName = L"ShutdownSignalsTestWindow";
        RegisterClassW(&windowClass);
        MSG message{};
        // Looking at the queue makes the system create it for this thread; a message posted to the
        // thread's id before that would be refused. PM_NOREMOVE takes nothing out.
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    }
    HWND window(const std::wstring& title)
    {
        return CreateWindowExW(0, L"ShutdownSignalsTestWindow", title.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                               nullptr, nullptr, nullptr, nullptr);
    }
};

TEST_F(ShutdownSignalsTest, CloseTheMainWindowOrEndTheLoopWithoutIt)
{
    // A window with the main title gets one WM_CLOSE and no WM_QUIT; with another title, or no
    // window, WM_QUIT comes instead.
    struct Case {
        const char* what;
        const wchar_t* title;   // of the one window there is, or none
        int signal;
        int closes;
        bool quit;
    };
    const Case cases[] = {
        {"main window, terminate", L"Ovak Zef USB", SIGTERM, 1, false},
        {"main window, interrupt", L"Ovak Zef USB", SIGINT, 1, false},
        {"another window only", L"Zef Configuration", SIGTERM, 0, true},
        {"no window yet", nullptr, SIGINT, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND hwnd = c.title != nullptr ? window(c.title) : nullptr;
        g_closes = 0;
        {
            ShutdownSignals signals(GetCurrentThreadId(), mainWindowTitle());
            raise(c.signal);
            // The count shows that the signal has been dealt with. Draining the queue sooner could
            // find it still empty, and the case would depend on timing.
            ASSERT_TRUE(apptest::eventually([&] { return signals.handled() == 1; }, 5000));
        }
        EXPECT_EQ(drainQueue(), c.quit);
        EXPECT_EQ(g_closes, c.closes);
        if (hwnd != nullptr)
            DestroyWindow(hwnd);
    }
}

// The program's message boxes carry the main window's title as their caption; a signal
// while one is up closes the main window beneath it, not the box.
TEST_F(ShutdownSignalsTest, CloseTheMainWindowNotABoxOfTheSameTitle)
{
    HWND main = window(mainWindowTitle());
    // The box is created after the main window and has the same title, so a search by title alone
    // could find the box first.
    const kx::DialogTemplate box(WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 0, 120, 40, mainWindowTitle().c_str());
    HWND dialog = CreateDialogIndirectParamW(nullptr, box.get(), nullptr, nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    g_closes = 0;
    {
        ShutdownSignals signals(GetCurrentThreadId(), mainWindowTitle());
        raise(SIGTERM);
        ASSERT_TRUE(apptest::eventually([&] { return signals.handled() == 1; }, 5000));
    }
    EXPECT_FALSE(drainQueue());
    EXPECT_EQ(g_closes, 1);
    EXPECT_TRUE(IsWindow(dialog));
    DestroyWindow(dialog);
    DestroyWindow(main);
}

TEST_F(ShutdownSignalsTest, PutTheHandlersBackWhenGone)
{
    struct sigaction own {};
    // An empty handler gives the test an address of its own to compare with, both while the object
    // lives and after it has gone.
    own.sa_handler = [](int) {};
    sigemptyset(&own.sa_mask);
    struct sigaction before {};
    sigaction(SIGTERM, &own, &before);
    {
        ShutdownSignals signals(GetCurrentThreadId(), mainWindowTitle());
        struct sigaction during {};
        sigaction(SIGTERM, nullptr, &during);
        EXPECT_NE(during.sa_handler, own.sa_handler);
    }
    struct sigaction after {};
    // One call does two things: it reads the handler the destructor left and puts back the one
    // from before the test.
    sigaction(SIGTERM, &before, &after);
    EXPECT_EQ(after.sa_handler, own.sa_handler);
    drainQueue();
}

// A second signal of the same kind ends a program that no longer answers, the default way.
TEST_F(ShutdownSignalsTest, SecondSignalEndsTheProcess)
{
    // The signal is meant to kill its process, so a child takes it and the test runner survives.
    const pid_t child = fork();
    if (child == 0) {
        ShutdownSignals signals(GetCurrentThreadId(), mainWindowTitle());
        raise(SIGTERM);
        apptest::eventually([&] { return signals.handled() == 1; }, 5000);
        raise(SIGTERM);
        // Reached only if the second signal did not end the child; the failure message then shows
        // exit 3. _exit skips the exit handlers inherited from the parent.
        _exit(3);
    }
    // A failed fork gives -1, which waitpid would take to mean any child.
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

}  // namespace
