#include "CommandLine.h"

namespace korvex::platform {

namespace {
bool isBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}
}

std::vector<std::wstring> CommandLine::split(const std::wstring& line, bool firstIsProgram)
{
    std::vector<std::wstring> arguments;
    size_t i = 0, n = line.size();
    while (i < n && isBlank(line[i]))
        ++i;
    if (firstIsProgram && i < n) {
        std::wstring program;
        bool quoted = false;
        for (; i < n && (quoted || !isBlank(line[i])); ++i) {
            if (line[i] == L'"')
                quoted = !quoted;
            else
                program.push_back(line[i]);
        }
        arguments.push_back(program);
    }
    for (;;) {
        while (i < n && isBlank(line[i]))
            ++i;
        if (i >= n)
            break;
        std::wstring argument;
        bool quoted = false;
        while (i < n && (quoted || !isBlank(line[i]))) {
            wchar_t c = line[i];
            if (c == L'\\') {
                size_t start = i;
                while (i < n && line[i] == L'\\')
                    ++i;
                size_t count = i - start;
                if (i < n && line[i] == L'"') {
                    argument.append(count / 2, L'\\');
                    if (count % 2) {
                        argument.push_back(L'"');
                        ++i;
                    }
                } else {
                    argument.append(count, L'\\');
                }
            } else if (c == L'"') {
                if (quoted && i + 1 < n && line[i + 1] == L'"') {
                    argument.push_back(L'"');   // "" inside quotes is a literal quote
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                argument.push_back(c);
                ++i;
            }
        }
        arguments.push_back(argument);
    }
    return arguments;
}

std::wstring CommandLine::quote(const std::wstring& argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos)
        return argument;
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"')
            out.append(backslashes * 2 + 1, L'\\');
        else
            out.append(backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(backslashes * 2, L'\\');
    out.push_back(L'"');
    return out;
}

std::wstring CommandLine::join(const std::vector<std::wstring>& arguments)
{
    std::wstring line;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) {
            line.push_back(L' ');
            line += quote(arguments[i]);
            continue;
        }
        // A program name cannot hold quotes; it is only grouped.
        std::wstring program;
        for (wchar_t c : arguments[0])
            if (c != L'"')
                program.push_back(c);
        if (program.empty() || program.find_first_of(L" \t") != std::wstring::npos)
            line += L"\"" + program + L"\"";
        else
            line += program;
    }
    return line;
}

} // namespace korvex::platform
