// Captures what std::cout receives while it lives (the log lines of the code under test).
// The code under test may write from its own threads while the test reads: the captured
// text is kept under a lock.
#pragma once

#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "LockedLogText.h"
#include "LogLines.h"

class LogCapture {
public:
    LogCapture() : _saved(std::cout.rdbuf(&_buffer)) {}
    ~LogCapture() { std::cout.rdbuf(_saved); }

    std::string text() const { return _buffer.text(); }

    std::vector<std::string> lines() const
    {
        std::vector<std::string> result;
        std::istringstream in(text());
        std::string line;
        while (std::getline(in, line))
            result.push_back(line);
        return result;
    }

    // The messages of the lines (the text after each line's head).
    std::vector<std::string> messages() const { return korvex::test::messagesOf(korvex::test::linesOf(text())); }

    bool contains(const std::string& piece) const { return text().find(piece) != std::string::npos; }

private:
    LockedLogText _buffer;
    std::streambuf* _saved;
};
