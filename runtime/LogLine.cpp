#include "LogLine.h"

#include <iomanip>
#include <iostream>

#include <windows.h>

#include "TextConversion.h"

namespace korvex {

LogLine::LogLine(char level)
{
    _text << level << ":0x" << std::hex << std::setw(4) << cpuWord() << ':' << std::dec
          << std::setw(4) << static_cast<uint32_t>(GetCurrentThreadId()) << ':'
          << static_cast<uint32_t>(timeGetTime()) << ':';
}

LogLine::~LogLine()
{
    try {
        _text << '\n';
        const std::string line = _text.str();
        // One write, so that the stream buffer receives the line in one piece.
        std::cout.write(line.data(), static_cast<std::streamsize>(line.size()));
        std::cout.flush();
    } catch (...) {
        // A line that cannot be written is lost; the writer goes on.
    }
}

LogLine& LogLine::operator<<(const std::wstring& text)
{
    _text << toNarrow(text);
    return *this;
}

LogLine& LogLine::operator<<(const wchar_t* text)
{
    if (text != nullptr)
        _text << toNarrow(text);
    return *this;
}

}  // namespace korvex
