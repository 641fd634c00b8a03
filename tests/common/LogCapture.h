// Captures what std::cout receives while it lives (the log lines of the code under test).
#pragma once

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "LogLines.h"

class LogCapture {
public:
    LogCapture() : _saved(std::cout.rdbuf(_text.rdbuf())) {}
    ~LogCapture() { std::cout.rdbuf(_saved); }

    std::string text() const { return _text.str(); }

    std::vector<std::string> lines() const
    {
        std::vector<std::string> result;
        std::istringstream in(_text.str());
        std::string line;
        while (std::getline(in, line))
            result.push_back(line);
        return result;
    }

    // The messages of the lines (the text after each line's head).
    std::vector<std::string> messages() const { return korvex::test::messagesOf(korvex::test::linesOf(text())); }

    bool contains(const std::string& piece) const { return _text.str().find(piece) != std::string::npos; }

private:
    std::ostringstream _text;
    std::streambuf* _saved;
};
