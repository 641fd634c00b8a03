// A stream buffer that keeps what it receives under a lock, for the log captures of the
// tests: the code under test may write from its own threads while the test reads.
#pragma once

#include <cstddef>
#include <mutex>
#include <streambuf>
#include <string>

class LockedLogText : public std::streambuf {
public:
    std::string text() const { return textFrom(0); }
    std::string textFrom(size_t start) const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return start < _text.size() ? _text.substr(start) : std::string();
    }
    size_t size() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _text.size();
    }

protected:
    int overflow(int c) override
    {
        if (c != traits_type::eof()) {
            std::lock_guard<std::mutex> lock(_mutex);
            _text.push_back(static_cast<char>(c));
        }
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _text.append(s, static_cast<size_t>(n));
        return n;
    }

private:
    mutable std::mutex _mutex;
    std::string _text;
};
