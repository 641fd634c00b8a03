// The engine's log lines as every test folder reads them: from the log file or from the
// text captured from std::cout, split into lines, taken apart at the line's head and counted.
//
// Every line starts with the head "L:0xWORD:TID:MS:" (level letter, processor word,
// thread id, milliseconds); the message is the text after the head's 4th ':'. A line with
// fewer than four ':' has no head and is its own message.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace korvex::test {

// The lines of a text, each without a "\r" before its "\n": the log file stores every
// line end as "\r\n", while text captured from std::cout holds bare "\n".
inline std::vector<std::string> linesOf(std::istream& in)
{
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

inline std::vector<std::string> linesOf(const std::string& text)
{
    std::istringstream in(text);
    return linesOf(in);
}

// The lines of a file; none when it can't be opened (no log written yet).
inline std::vector<std::string> fileLines(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return linesOf(file);
}

// Where a line's head ends: the position of its 4th ':', or npos for a line without one.
inline size_t headEnd(const std::string& line)
{
    size_t at = 0;
    for (int i = 0; i < 4 && at != std::string::npos; ++i)
        at = line.find(':', at + 1);
    return at;
}

inline std::string messageOf(const std::string& line)
{
    const size_t at = headEnd(line);
    return at == std::string::npos ? line : line.substr(at + 1);
}

inline std::vector<std::string> messagesOf(const std::vector<std::string>& lines)
{
    std::vector<std::string> messages;
    messages.reserve(lines.size());
    for (const std::string& line : lines)
        messages.push_back(messageOf(line));
    return messages;
}

// How many of the lines or messages are the message itself, begin with a prefix, or hold
// a piece of text somewhere.
inline int countMessage(const std::vector<std::string>& texts, const std::string& message)
{
    int count = 0;
    for (const std::string& text : texts)
        count += text == message ? 1 : 0;
    return count;
}

inline int countPrefix(const std::vector<std::string>& texts, const std::string& prefix)
{
    int count = 0;
    for (const std::string& text : texts)
        count += text.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
    return count;
}

inline int countContaining(const std::vector<std::string>& texts, const std::string& piece)
{
    int count = 0;
    for (const std::string& text : texts)
        count += text.find(piece) != std::string::npos ? 1 : 0;
    return count;
}

// The engine's log below a data home: dataHome/Ovak/Zef USB/Zef USB Standalone.log. A test
// program's data home is $XDG_DATA_HOME (set per program by kx_add_gtest); "." without it.
inline std::string engineLogFolderIn(const std::string& dataHome) { return dataHome + "/Ovak/Zef USB"; }

inline std::string engineLogPathIn(const std::string& dataHome)
{
    return engineLogFolderIn(dataHome) + "/Zef USB Standalone.log";
}

inline std::string testDataHome()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    return data != nullptr ? data : ".";
}

inline std::string engineLogFolder() { return engineLogFolderIn(testDataHome()); }

inline std::string engineLogPath() { return engineLogPathIn(testDataHome()); }

}  // namespace korvex::test
