// Captures what the code under test writes to standard error (file descriptor 2), for
// tests of the text a message box or a warning leaves there. One capture at a time, on
// the test's thread.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>

class StandardErrorCapture {
public:
    StandardErrorCapture()
    {
        if (pipe(_pipe) != 0) {
            return;
        }
        fcntl(_pipe[0], F_SETFL, O_NONBLOCK);
        _saved = dup(2);
        dup2(_pipe[1], 2);
    }
    ~StandardErrorCapture()
    {
        restore();
        if (_pipe[0] >= 0) {
            close(_pipe[0]);
        }
    }
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    // Ends the capture and returns what was written meanwhile.
    std::string text()
    {
        restore();
        std::string out;
        if (_pipe[0] < 0) {
            return out;
        }
        char buffer[512];
        ssize_t n;
        while ((n = read(_pipe[0], buffer, sizeof buffer)) > 0) {
            out.append(buffer, static_cast<size_t>(n));
        }
        return out;
    }

private:
    void restore()
    {
        if (_saved >= 0) {
            dup2(_saved, 2);
            close(_saved);
            close(_pipe[1]);
            _saved = -1;
        }
    }
    int _pipe[2] = {-1, -1};
    int _saved = -1;
};
