// One line of the log file.
//
// Every line of the log has the same head: a level prefix ("I:0x", "W:0x" or "E:0x"),
// the processor word in lower-case hexadecimal padded with blanks to 4 characters,
// ":", the calling thread's id in decimal padded to 4 characters, ":", the multimedia
// timer's milliseconds, ":", then the site's own message and values.
//
// A LogLine gathers the whole line in a stream of its own and hands it to std::cout in
// a single write followed by a flush when it is destroyed, so lines written by
// different threads at the same moment never mix, and a manipulator such as std::hex
// that one site uses never reaches another site's line. Use it as a temporary:
//
//     KX_LOG_I << "GraphManager::addInstrument slot " << slot;
//     KX_LOG_E << "Pa_OpenStream failed: " << Pa_GetErrorText(err);
//
// A named LogLine gathers a line over several statements and writes it when it goes
// out of scope. Do not end a line with std::endl or "\n": the line ends itself. Wide texts
// (std::wstring, const wchar_t*) are converted to UTF-8 with toNarrow.
//
// Any thread may write lines. A line costs a heap allocation and the write into the log
// file: the audio thread writes only the lines its own code is meant to write.
#pragma once

#include <cstdint>
#include <ios>
#include <sstream>
#include <string>

namespace korvex {

// The processor word of the log line: the upper 16 bits of EBX of processor
// identification leaf 1 (initial APIC id in the high byte, addressable logical
// processors of the package in the low byte).
uint16_t cpuWord();

class LogLine {
public:
    // level: 'I' information, 'W' warning, 'E' error.
    explicit LogLine(char level);
    // Ends the line and writes it to std::cout in one piece, then flushes.
    ~LogLine();

    LogLine(const LogLine&) = delete;
    LogLine& operator=(const LogLine&) = delete;

    template <typename T>
    LogLine& operator<<(const T& value)
    {
        _text << value;
        return *this;
    }
    LogLine& operator<<(const std::wstring& text);
    LogLine& operator<<(const wchar_t* text);
    LogLine& operator<<(wchar_t* text) { return *this << static_cast<const wchar_t*>(text); }
    // std::hex, std::dec, std::fixed, ...: apply to this line only.
    LogLine& operator<<(std::ios_base& (*manipulator)(std::ios_base&))
    {
        manipulator(_text);
        return *this;
    }

    // The line's own stream, for code that formats through an std::ostream&.
    std::ostream& stream() { return _text; }

private:
    std::ostringstream _text;
};

}  // namespace korvex

#define KX_LOG_I ::korvex::LogLine('I')
#define KX_LOG_W ::korvex::LogLine('W')
#define KX_LOG_E ::korvex::LogLine('E')
