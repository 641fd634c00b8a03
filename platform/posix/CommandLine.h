// Windows command-line text <-> argument lists: the splitting rules of the Windows C
// runtime and CommandLineToArgvW, and the quoting that survives them.
#pragma once

#include <string>
#include <vector>

namespace korvex::platform {

class CommandLine {
public:
    // firstIsProgram: the first word is a program name (quotes group, backslashes are
    // plain characters), as in a process's full command line.
    static std::vector<std::wstring> split(const std::wstring& line, bool firstIsProgram);
    // One argument quoted so that split gives it back.
    static std::wstring quote(const std::wstring& argument);
    // A whole command line: the program name (quoted when it holds blanks) and quoted
    // arguments.
    static std::wstring join(const std::vector<std::wstring>& arguments);
};

} // namespace korvex::platform
