// One session of the program as its user goes through it, in the test's process: WinMain
// starts it on the shared JACK dummy server with an empty user registry; the Tools menu
// is opened and its Preferences item clicked with injected input; in the dialog the
// buffer size list is dropped and another size clicked, then OK; the main window gets
// the close request; WinMain's exit sequence then writes the choice into the user
// registry file, which the test reads as the next start would.
#include <gtest/gtest.h>

#include <windows.h>

#include <kx/WindowTestAPI.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "DialogDriver.h"
#include "MainWindowSupport.h"
#include "app/program/ProgramEntry.h"
#include "app/windows/PrefsTemplate.h"

namespace mw = korvex::mainwindowtest;
using korvex::samplerapp::kPrefsBufferSize;
using korvex::samplerapp::kPrefsOk;

namespace {

std::string userRegistryFile() { return std::string(std::getenv("XDG_CONFIG_HOME")) + "/Korvex/registry-user.txt"; }

std::string fileText(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The shown preferences dialog, when it is the active window.
HWND prefsDialog()
{
    HWND active = GetActiveWindow();
    return active != nullptr && IsWindowVisible(active) && windowText(active) == L"Preferences" ? active : nullptr;
}

std::wstring comboText(HWND combo, int index)
{
    wchar_t text[64] = {};
    if (SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0) >= 64)
        return L"";
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return text;
}

// What the session saw, for the checks after WinMain has returned.
struct Session {
    HWND mainWindow = nullptr;
    std::wstring sizeBefore;   // the buffer size the dialog showed first
    std::wstring sizeChosen;   // the one clicked
    int chosenIndex = -1;
    bool prefsClosed = false;
};

}  // namespace

TEST(ProgramSession, TheBufferSizeChosenInThePreferencesIsStoredAtExit)
{
    std::filesystem::remove(userRegistryFile());
    Session s;
    UserScript script({
        // The program is up: its main window is shown. Its Tools menu opens.
        [&] {
            s.mainWindow = mw::mainWindow();
            if (s.mainWindow == nullptr || !IsWindowVisible(s.mainWindow))
                return false;
            RECT bar{};
            if (!GetMenuItemRect(s.mainWindow, GetMenu(s.mainWindow), 1, &bar))
                return false;
            POINT p{(bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2};
            ScreenToClient(s.mainWindow, &p);
            return kxInjectClick(s.mainWindow, p.x, p.y) != FALSE;
        },
        // Tools > Preferences (the first item).
        [&] { return s.mainWindow != nullptr && mw::menuItem(s.mainWindow, 1, 0)(); },
        // The buffer size list drops; a size other than the current one is clicked.
        [&] {
            HWND dlg = prefsDialog();
            if (dlg == nullptr)
                return false;
            HWND combo = GetDlgItem(dlg, kPrefsBufferSize);
            const int current = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
            const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
            if (current < 0 || count < 2)
                return false;
            s.sizeBefore = comboText(combo, current);
            s.chosenIndex = current > 0 ? current - 1 : current + 1;
            s.sizeChosen = comboText(combo, s.chosenIndex);
            return dropCombo(dlg, kPrefsBufferSize);
        },
        [&] {
            HWND dlg = prefsDialog();
            return dlg != nullptr && pickDropped(dlg, kPrefsBufferSize, s.chosenIndex);
        },
        // The dialog shows the new size; OK closes it.
        [&] {
            HWND dlg = prefsDialog();
            if (dlg == nullptr)
                return false;
            HWND combo = GetDlgItem(dlg, kPrefsBufferSize);
            if (static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0)) != s.chosenIndex)
                return false;
            return clickControl(dlg, kPrefsOk);
        },
        // Once the dialog has gone, the main window gets the close request.
        [&] {
            if (prefsDialog() != nullptr || !IsWindow(s.mainWindow) || !IsWindowEnabled(s.mainWindow))
                return false;
            s.prefsClosed = true;
            return PostMessageW(s.mainWindow, WM_CLOSE, 0, 0) != FALSE;
        },
    });

    // A session that stalls is ended the program's own way, so that the test reports
    // instead of hanging in the message loop.
    const DWORD applicationThread = GetCurrentThreadId();
    std::atomic<bool> ended{false};
    std::thread watchdog([&] {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!ended && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!ended)
            PostThreadMessageW(applicationThread, WM_QUIT, 0, 0);
    });
    const int result = WinMain(nullptr, nullptr, nullptr, SW_SHOW);
    ended = true;
    watchdog.join();

    EXPECT_EQ(result, 0);
    EXPECT_TRUE(script.finished()) << "steps done: " << script.stepsDone();
    EXPECT_EQ(script.boxesClicked(), 0) << "a message box came up";
    ASSERT_TRUE(s.prefsClosed);
    ASSERT_FALSE(s.sizeChosen.empty());
    EXPECT_NE(s.sizeChosen, s.sizeBefore);
    EXPECT_FALSE(IsWindow(s.mainWindow));

    // The file the next start reads: the new size, and no listing guard left behind.
    const std::string registry = fileText(userRegistryFile());
    const unsigned long size = std::wcstoul(s.sizeChosen.c_str(), nullptr, 10);
    char expected[64];
    std::snprintf(expected, sizeof expected, "\"buffersize\"=dword:%08lx", size);
    EXPECT_NE(registry.find(expected), std::string::npos) << registry;
    EXPECT_NE(registry.find("\"audiodevice\"="), std::string::npos) << registry;
    EXPECT_EQ(registry.find("listing"), std::string::npos) << registry;
}
