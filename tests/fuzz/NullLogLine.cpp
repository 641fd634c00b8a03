// The log line of the runtime, for the fuzzer only: every line is formatted as the callers
// write it and then dropped. The fuzzer runs the reader tens of thousands of times, and a
// real line (processor word, thread id, timer, a write to the log) costs more than reading
// a small file.
#include "runtime/LogLine.h"

namespace korvex {

uint16_t cpuWord() { return 0; }

LogLine::LogLine(char level) { _text << level; }

LogLine::~LogLine() = default;

LogLine& LogLine::operator<<(const std::wstring& text)
{
    _text << text.size();
    return *this;
}

LogLine& LogLine::operator<<(const wchar_t* text)
{
    _text << (text != nullptr);
    return *this;
}

}  // namespace korvex
