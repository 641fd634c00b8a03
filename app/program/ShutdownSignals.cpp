#include "app/program/ShutdownSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cwchar>

namespace korvex::samplerapp {

namespace {

// The pipe's writing end for the handler; -1 while no object lives.
std::atomic<int> g_signalPipe{-1};

struct WindowSearch {
    DWORD thread;
    const std::wstring* title;
    HWND found;
};

BOOL CALLBACK matchMainWindow(HWND hwnd, LPARAM parameter)
{
    auto* search = reinterpret_cast<WindowSearch*>(parameter);
    if (GetWindowThreadProcessId(hwnd, nullptr) != search->thread)
        return TRUE;
    // The program's message boxes and dialogs may carry the main window's title as their
    // caption; the main window is never a dialog.
    wchar_t className[64] = {};
    GetClassNameW(hwnd, className, 64);
    if (std::wcscmp(className, WC_DIALOG) == 0)
        return TRUE;
    wchar_t text[256] = {};
    GetWindowTextW(hwnd, text, 256);
    if (*search->title != text)
        return TRUE;
    search->found = hwnd;
    return FALSE;
}

}  // namespace

ShutdownSignals::ShutdownSignals(DWORD applicationThread, std::wstring mainWindowTitle)
    : _applicationThread(applicationThread), _title(std::move(mainWindowTitle))
{
    if (::pipe2(_pipe, O_CLOEXEC) != 0) {
        _pipe[0] = _pipe[1] = -1;
        return;
    }
    g_signalPipe.store(_pipe[1]);
    struct sigaction action {};
    action.sa_handler = &ShutdownSignals::onSignal;
    sigemptyset(&action.sa_mask);
    // Once each: the default action comes back for the next one.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGINT, &action, &_savedInterrupt);
    sigaction(SIGTERM, &action, &_savedTerminate);
    _watcher = std::thread([this] { watch(); });
}

ShutdownSignals::~ShutdownSignals()
{
    if (_pipe[1] < 0)
        return;
    sigaction(SIGINT, &_savedInterrupt, nullptr);
    sigaction(SIGTERM, &_savedTerminate, nullptr);
    g_signalPipe.store(-1);
    const unsigned char stop = 0;
    while (::write(_pipe[1], &stop, 1) < 0 && errno == EINTR) {
    }
    _watcher.join();
    ::close(_pipe[0]);
    ::close(_pipe[1]);
}

void ShutdownSignals::onSignal(int number)
{
    // Only what a signal handler may do: one write, the error number kept.
    const int savedErrno = errno;
    const int fd = g_signalPipe.load();
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(number);
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

void ShutdownSignals::watch()
{
    for (;;) {
        unsigned char byte = 0;
        const ssize_t n = ::read(_pipe[0], &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || byte == 0)
            return;
        closeMainWindow(byte);
    }
}

void ShutdownSignals::closeMainWindow(int number)
{
    WindowSearch search{_applicationThread, &_title, nullptr};
    EnumWindows(matchMainWindow, reinterpret_cast<LPARAM>(&search));
    std::fprintf(stderr, "zef-usb: signal %d, closing the main window\n", number);
    if (search.found == nullptr || !PostMessageW(search.found, WM_CLOSE, 0, 0))
        PostThreadMessageW(_applicationThread, WM_QUIT, 0, 0);
    _handled.fetch_add(1);
}

}  // namespace korvex::samplerapp
