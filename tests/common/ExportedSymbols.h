// The dynamic symbols a shared library defines, as `nm -D --defined-only` lists them:
// what a program that loads it can reach by name.
#pragma once

#include <cstdio>
#include <set>
#include <string>

namespace korvex::test {

// Empty names never occur; ok is false when nm could not be run or failed.
inline std::set<std::string> exportedSymbols(const std::string& libraryPath, bool& ok)
{
    const std::string command = "nm -D --defined-only '" + libraryPath + "'";
    std::set<std::string> exported;
    FILE* pipe = popen(command.c_str(), "r");
    ok = pipe != nullptr;
    if (pipe == nullptr)
        return exported;
    char line[4096];
    while (fgets(line, sizeof line, pipe) != nullptr) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        const size_t blank = text.rfind(' ');
        if (blank != std::string::npos && blank + 1 < text.size())
            exported.insert(text.substr(blank + 1));
    }
    ok = pclose(pipe) == 0;
    return exported;
}

}  // namespace korvex::test
