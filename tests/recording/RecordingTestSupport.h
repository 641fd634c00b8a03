// Helpers of the recording tests: a log capture that other threads may write into, a
// fresh folder per test, reading a sound file back with the audio-file library, and a
// frame counter that survives 16-bit quantisation, in blocks for the file writers.
#pragma once

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "LockedLogText.h"

namespace recording_test {

// Everything std::cout receives from the program's start of capture on. The buffer is
// put in place once, before any thread of the code under test runs, and stays: swapping
// std::cout's buffer while the streamer thread writes its lines would race.
using LogBuffer = LockedLogText;

// Left in place until the process ends, after every static that may still write.
inline LogBuffer& logBuffer()
{
    static LogBuffer* buffer = new LogBuffer;
    return *buffer;
}

inline void captureLog()
{
    std::cout.rdbuf(&logBuffer());
}

// The lines written while it lives (after captureLog).
class LogCapture {
public:
    LogCapture() : _start(logBuffer().size()) {}

    std::string text() const { return logBuffer().textFrom(_start); }
    bool contains(const std::string& piece) const { return text().find(piece) != std::string::npos; }
    size_t count(const std::string& piece) const
    {
        const std::string all = text();
        size_t n = 0;
        for (size_t at = all.find(piece); at != std::string::npos; at = all.find(piece, at + 1))
            ++n;
        return n;
    }
    // Position of the first occurrence, npos when absent.
    size_t find(const std::string& piece) const { return text().find(piece); }

private:
    size_t _start;
};

// A new empty folder for the running test, below the test program's home.
inline std::string freshFolder()
{
    const char* home = std::getenv("KX_TEST_HOME");
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
        if (c == '/')
            c = '_';
    const std::filesystem::path folder =
        std::filesystem::path(home != nullptr ? home : "/tmp") / "recordings" / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

// A regular file where a folder would have to be: a path below it can't be written,
// not even by the superuser.
inline std::string unwritablePath(const std::string& folder, const std::string& name)
{
    const std::string blocker = folder + "/not-a-folder";
    std::ofstream(blocker) << "x";
    return blocker + "/" + name;
}

inline std::string binFolder()
{
    const char* bin = std::getenv("KX_BIN_DIR");
    return bin != nullptr ? bin : ".";
}

// A sound file as the audio-file library reads it back.
struct ReadBack {
    bool opened = false;
    SF_INFO info{};
    std::vector<double> samples;  // interleaved, normalised
};

inline ReadBack readBack(const std::string& path)
{
    ReadBack result;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &result.info);
    if (file == nullptr)
        return result;
    result.opened = true;
    result.samples.resize(static_cast<size_t>(result.info.frames) * result.info.channels);
    const sf_count_t got = sf_readf_double(file, result.samples.data(), result.info.frames);
    result.samples.resize(static_cast<size_t>(got) * result.info.channels);
    sf_close(file);
    return result;
}

// The frame counter: frame n is left = (n mod 4096) / 4096, right = (n / 4096 mod 4096) /
// 4096. Neighbouring values are 8 steps of a 16-bit sample apart, so the counter reads
// back from every sample format.
constexpr uint32_t kCounterBase = 4096;

inline void counterFrame(uint64_t n, float& left, float& right)
{
    left = static_cast<float>(n % kCounterBase) / kCounterBase;
    right = static_cast<float>((n / kCounterBase) % kCounterBase) / kCounterBase;
}

inline uint64_t decodeCounter(double left, double right)
{
    return static_cast<uint64_t>(std::lround(left * kCounterBase)) +
           static_cast<uint64_t>(std::lround(right * kCounterBase)) * kCounterBase;
}

// The counter values of a stereo file, in file order.
inline std::vector<uint64_t> counterValues(const ReadBack& file)
{
    std::vector<uint64_t> values;
    for (size_t i = 0; i + 1 < file.samples.size(); i += 2)
        values.push_back(decodeCounter(file.samples[i], file.samples[i + 1]));
    return values;
}

// Interleaved stereo blocks of the frame counter, each going on where the one before
// ended, for the tests' file writers (write(samples, count, direct)).
class CounterBlocks {
public:
    explicit CounterBlocks(size_t frames) : _block(2 * frames) {}

    // The next block to the file as the block thread hands it over (not direct).
    template <typename File>
    void write(File* file)
    {
        for (size_t i = 0; i < _block.size() / 2; ++i)
            counterFrame(_frame++, _block[2 * i], _block[2 * i + 1]);
        file->write(_block.data(), _block.size(), false);
    }
    template <typename File>
    void write(File* file, int count)
    {
        for (int b = 0; b < count; ++b)
            write(file);
    }

private:
    std::vector<float> _block;
    uint64_t _frame = 0;
};

// Empty text when every value is its predecessor plus one (the counter wraps after
// 4096 * 4096 frames); otherwise where it breaks.
inline std::string counterBreak(const std::vector<uint64_t>& values)
{
    constexpr uint64_t kPeriod = static_cast<uint64_t>(kCounterBase) * kCounterBase;
    for (size_t i = 1; i < values.size(); ++i)
        if (values[i] != (values[i - 1] + 1) % kPeriod)
            return "frame " + std::to_string(i) + " holds " + std::to_string(values[i]) +
                   " after " + std::to_string(values[i - 1]);
    return {};
}

// Polls until the condition holds or the time is up; the condition's last answer.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// True while the process holds a descriptor of the file: a recording not yet closed.
inline bool isOpenInProcess(const std::string& path)
{
    const std::filesystem::path wanted = std::filesystem::weakly_canonical(path);
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), error);
        if (!error && target == wanted)
            return true;
    }
    return false;
}

inline int64_t fileSize(const std::string& path)
{
    struct stat s {};
    return ::stat(path.c_str(), &s) == 0 ? static_cast<int64_t>(s.st_size) : -1;
}

}  // namespace recording_test
