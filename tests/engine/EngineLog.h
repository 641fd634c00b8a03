// The engine's log file as the tests read it.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace korvex::test {

// $XDG_DATA_HOME/Ovak/Zef USB/Zef USB Standalone.log
inline std::string engineLogFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    return std::string(data != nullptr ? data : ".") + "/Ovak/Zef USB";
}

inline std::string engineLogPath() { return engineLogFolder() + "/Zef USB Standalone.log"; }

inline std::string readEngineLog()
{
    std::ifstream file(engineLogPath(), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The messages of the log's lines: the text after the head "L:0xWORD:TID:MS:".
inline std::vector<std::string> engineLogMessages()
{
    std::vector<std::string> messages;
    std::istringstream lines(readEngineLog());
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t at = 0;
        for (int i = 0; i < 4 && at != std::string::npos; ++i)
            at = line.find(':', at + 1);
        messages.push_back(at == std::string::npos ? line : line.substr(at + 1));
    }
    return messages;
}

inline int countMessage(const std::vector<std::string>& messages, const std::string& message)
{
    int count = 0;
    for (const std::string& m : messages)
        count += m == message ? 1 : 0;
    return count;
}

// The position of the last line with this message; -1 when there is none. Lines of the
// engine's own threads (the disk writer) may come between those of the opcodes.
inline int lastIndexOf(const std::vector<std::string>& messages, const std::string& message)
{
    for (size_t i = messages.size(); i > 0; --i)
        if (messages[i - 1] == message)
            return static_cast<int>(i - 1);
    return -1;
}

inline int countPrefix(const std::vector<std::string>& messages, const std::string& prefix)
{
    int count = 0;
    for (const std::string& m : messages)
        count += m.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
    return count;
}

}  // namespace korvex::test
