// The engine's log file as the tests read it. Its folder and path, its lines and their
// messages come from LogLines.h, which every test folder shares.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "LogLines.h"

namespace korvex::test {

// The whole file as stored, "\r\n" line ends included.
inline std::string readEngineLog()
{
    std::ifstream file(engineLogPath(), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The messages of the log's lines: the text after the head "L:0xWORD:TID:MS:".
inline std::vector<std::string> engineLogMessages() { return messagesOf(fileLines(engineLogPath())); }

// The position of the last line with this message; -1 when there is none. Lines of the
// engine's own threads (the disk writer) may come between those of the opcodes.
inline int lastIndexOf(const std::vector<std::string>& messages, const std::string& message)
{
    for (size_t i = messages.size(); i > 0; --i)
        if (messages[i - 1] == message)
            return static_cast<int>(i - 1);
    return -1;
}

}  // namespace korvex::test
