#include "ConsoleLogger.h"

#include <cstdio>
#include <ctime>
#include <iostream>
#include <mutex>
#include <streambuf>

#include "PathUtils.h"
#include "TextConversion.h"

using korvex::LogLine;

// The log file as a text-mode stream: each "\n" is stored as "\r\n". Lines of several
// threads reach it at the same time, so every write into the file is made under one
// lock; a whole line arrives in one write.
class ConsoleLogger::LogFileBuffer : public std::streambuf {
public:
    ~LogFileBuffer() override { close(); }

    bool open(const std::string& path)
    {
        std::lock_guard<std::mutex> hold(_lock);
        _file = std::fopen(path.c_str(), "wb");
        return _file != nullptr;
    }

    void close()
    {
        std::lock_guard<std::mutex> hold(_lock);
        if (_file != nullptr) {
            std::fflush(_file);
            std::fclose(_file);
            _file = nullptr;
        }
    }

protected:
    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        std::lock_guard<std::mutex> hold(_lock);
        return writeText(text, count) ? count : 0;
    }

    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        std::lock_guard<std::mutex> hold(_lock);
        return writeText(&ch, 1) ? c : traits_type::eof();
    }

    int sync() override
    {
        std::lock_guard<std::mutex> hold(_lock);
        if (_file == nullptr)
            return -1;
        return std::fflush(_file) == 0 ? 0 : -1;
    }

private:
    bool writeText(const char* text, std::streamsize count)
    {
        if (_file == nullptr)
            return false;
        std::streamsize start = 0;
        for (std::streamsize i = 0; i < count; ++i) {
            if (text[i] != '\n')
                continue;
            if (i > start && std::fwrite(text + start, 1, size_t(i - start), _file) != size_t(i - start))
                return false;
            if (std::fwrite("\r\n", 1, 2, _file) != 2)
                return false;
            start = i + 1;
        }
        if (count > start && std::fwrite(text + start, 1, size_t(count - start), _file) != size_t(count - start))
            return false;
        return true;
    }

    std::mutex _lock;
    std::FILE* _file = nullptr;
};

namespace {

// The local time in asctime form without its end of line.
std::string timeStamp(bool colonsToUnderscores)
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[64] = {};
    asctime_r(&local, buffer);
    std::string stamp(buffer);
    while (!stamp.empty() && (stamp.back() == '\n' || stamp.back() == '\r'))
        stamp.pop_back();
    if (colonsToUnderscores)
        for (char& c : stamp)
            if (c == ':')
                c = '_';
    return stamp;
}

const std::string kDashes(79, '-');

}  // namespace

ConsoleLogger::ConsoleLogger()
    : _savedOutput(nullptr), _savedError(nullptr), _log(std::make_unique<LogFileBuffer>())
{
}

bool ConsoleLogger::open(const std::wstring& path)
{
    _path = path;
    const std::string stamp = timeStamp(true);
    const std::string narrowPath = korvex::toNarrow(path);

    // A previous log without its end mark was not closed: keep a copy of it.
    if (korvex::getFileSize(path) > 0) {
        if (std::FILE* previous = std::fopen(narrowPath.c_str(), "rb")) {
            int last = EOF;
            if (std::fseek(previous, -1, SEEK_END) == 0)
                last = std::fgetc(previous);
            if (last != EOF && last != '@')
                korvex::copyFile(path, path + L"_" + korvex::toWide(stamp) + L".log", true);
            std::fclose(previous);
        }
    }

    _log->close();
    _log->open(narrowPath);

    // Open twice: keep the buffers of the first open, which are the ones to give back.
    if (_savedOutput == nullptr && _savedError == nullptr) {
        _savedOutput = std::cout.rdbuf(_log.get());
        _savedError = std::cerr.rdbuf(_log.get());
    }
    std::cout.clear();
    std::cerr.clear();

    LogLine('I') << narrowPath << " opened on: " << stamp << " BUILD:" << __DATE__;
    LogLine('I') << kDashes;
    return true;
}

ConsoleLogger::~ConsoleLogger()
{
    const std::string stamp = timeStamp(false);
    LogLine('I') << kDashes;
    LogLine('I') << korvex::toNarrow(_path) << " closed on: " << stamp;
    std::cout << "@";
    std::cout.flush();
    _log->close();
    // Only streams that open took over are given back; a logger that was never opened
    // leaves std::cout and std::cerr as they were.
    if (_savedOutput != nullptr || _savedError != nullptr) {
        std::cout.rdbuf(_savedOutput);
        std::cerr.rdbuf(_savedError);
        std::cout.clear();
        std::cerr.clear();
    }
}
