// The engine's log as the instrument tests read it: entries of a level letter and the
// message of each line.
#pragma once

#include <string>
#include <vector>

#include "LogLines.h"

namespace korvex::instrumenttest {

// The lines of a log file without their ends, the message of a line (the text after the
// head "L:0xWORD:TID:MS:") and the engine log's path, as every test folder reads them
// (LogLines.h).
inline std::vector<std::string> logLines(const std::string& path) { return korvex::test::fileLines(path); }

using korvex::test::engineLogPath;
using korvex::test::messageOf;

// "I", "W" or "E" followed by the message, for every line with a head.
inline std::vector<std::string> logEntries(const std::string& path)
{
    std::vector<std::string> entries;
    for (const std::string& line : logLines(path))
        if (line.size() > 4 && line[1] == ':' && line.compare(2, 2, "0x") == 0)
            entries.push_back(line.substr(0, 1) + messageOf(line));
    return entries;
}

// The engine's log below another data home than the program's own.
inline std::string logPathIn(const std::string& dataHome) { return korvex::test::engineLogPathIn(dataHome); }

using korvex::test::countMessage;

// The position of an entry in the list, or -1.
inline int indexOf(const std::vector<std::string>& entries, const std::string& entry)
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i] == entry)
            return static_cast<int>(i);
    return -1;
}

}  // namespace korvex::instrumenttest
