// The engine's log as the instrument tests read it: entries of a level letter and the
// message of each line.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace korvex::instrumenttest {

// The lines of a log file, without their ends; and the message of a line (the text
// after the head "L:0xWORD:TID:MS:").
inline std::vector<std::string> logLines(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

inline std::string messageOf(const std::string& line)
{
    size_t at = 0;
    for (int i = 0; i < 4 && at != std::string::npos; ++i)
        at = line.find(':', at + 1);
    return at == std::string::npos ? line : line.substr(at + 1);
}

// "I", "W" or "E" followed by the message, for every line with a head.
inline std::vector<std::string> logEntries(const std::string& path)
{
    std::vector<std::string> entries;
    for (const std::string& line : logLines(path))
        if (line.size() > 4 && line[1] == ':' && line.compare(2, 2, "0x") == 0)
            entries.push_back(line.substr(0, 1) + messageOf(line));
    return entries;
}

inline std::string logPathIn(const std::string& dataHome)
{
    return dataHome + "/Ovak/Zef USB/Zef USB Standalone.log";
}

inline std::string engineLogPath()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    return logPathIn(data != nullptr ? data : ".");
}

inline int countEntry(const std::vector<std::string>& entries, const std::string& entry)
{
    int count = 0;
    for (const std::string& e : entries)
        count += e == entry ? 1 : 0;
    return count;
}

// The position of an entry in the list, or -1.
inline int indexOf(const std::vector<std::string>& entries, const std::string& entry)
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i] == entry)
            return static_cast<int>(i);
    return -1;
}

}  // namespace korvex::instrumenttest
