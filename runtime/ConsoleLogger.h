// The log file of the run.
//
// While a ConsoleLogger is open, std::cout and std::cerr write into the log file; every
// site writes its lines with LogLine (LogLine.h). The file is written as a text file
// whose ends of line are stored as carriage return and line feed.
//
// The engine manager makes the one logger of the process, opens it and deletes it at
// shutdown, all on the application thread. Other threads only write lines.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "LogLine.h"

class ConsoleLogger {
public:
    ConsoleLogger();
    // Writes the closing lines and the end mark "@", closes the file and gives
    // std::cout and std::cerr their own buffers back.
    virtual ~ConsoleLogger();

    ConsoleLogger(const ConsoleLogger&) = delete;
    ConsoleLogger& operator=(const ConsoleLogger&) = delete;

    // Keeps a copy of a previous log that lacks its end mark under
    // path + "_" + time stamp + ".log", truncates the file, sends both standard streams
    // into it and writes the opening lines. Always true: a file that cannot be opened
    // loses the run's lines silently.
    bool open(const std::wstring& path);

private:
    class LogFileBuffer;

    std::wstring _path;
    std::streambuf* _savedOutput;
    std::streambuf* _savedError;
    std::unique_ptr<LogFileBuffer> _log;
};

namespace korvex {
using ::ConsoleLogger;
}
