// The log file: line format from several threads, opening and closing lines, end mark,
// and the backup of a log that was not closed.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include <windows.h>

#include "ConsoleLogger.h"
#include "LogLine.h"
#include "PathUtils.h"
#include "TextConversion.h"

#include "LogCapture.h"

namespace fs = std::filesystem;
using namespace korvex;

namespace {

std::string readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The log path the engine uses: the application-data folder of the firm and product.
std::wstring logPath()
{
    return getAppDataFolder("Ovak", "Zef USB") + L"/Zef USB Standalone.log";
}

// Lines of a log file (split at "\n"; each keeps its "\r") and the text after the last.
std::vector<std::string> splitLines(const std::string& bytes, std::string& rest)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', start)) {
        lines.push_back(bytes.substr(start, at - start));
        start = at + 1;
    }
    rest = bytes.substr(start);
    return lines;
}

std::vector<fs::path> backups(const fs::path& log)
{
    std::vector<fs::path> found;
    const std::string prefix = log.filename().string() + "_";
    for (const auto& entry : fs::directory_iterator(log.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0)
            found.push_back(entry.path());
    }
    return found;
}

class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        _log = fs::path(toNarrow(logPath()));
        for (const fs::path& old : backups(_log))
            fs::remove(old);
        fs::remove(_log);
    }

    fs::path _log;
};

const std::regex kLine(R"(^[IWE]:0x[ 0-9a-f]{4,}:[ 0-9]{4,}:[0-9]+:.*\r$)");

}  // namespace

TEST_F(LogFileTest, LogLandsInTheApplicationDataFolder)
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(dataHome, nullptr);
    EXPECT_EQ(_log.string(), std::string(dataHome) + "/Ovak/Zef USB/Zef USB Standalone.log");
    EXPECT_TRUE(fs::is_directory(_log.parent_path()));
}

TEST_F(LogFileTest, LinesOfManyThreadsKeepTheirFormat)
{
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    {
        ConsoleLogger logger;
        ASSERT_TRUE(logger.open(logPath()));
        std::vector<std::thread> writers;
        std::atomic<bool> go{false};
        for (int t = 0; t < kThreads; ++t) {
            writers.emplace_back([t, &go] {
                while (!go)
                    std::this_thread::yield();
                const DWORD self = GetCurrentThreadId();
                for (int i = 0; i < kLines; ++i) {
                    // Half of the threads switch their own line to hexadecimal: that must
                    // not reach the decimal lines of the others.
                    if (t % 2 == 0)
                        KX_LOG_W << "tid " << self << " hex " << std::hex << 255 << std::dec << " " << i;
                    else
                        KX_LOG_E << "tid " << self << " dec " << 1234 << " " << i;
                }
            });
        }
        go = true;
        for (std::thread& w : writers)
            w.join();
        std::cerr << "through the error stream" << std::endl;
    }

    std::string rest;
    const std::vector<std::string> lines = splitLines(readBytes(_log), rest);
    EXPECT_EQ(rest, "@");
    ASSERT_EQ(lines.size(), size_t(kThreads * kLines + 5));

    const std::regex threadLine(R"(^([WE]):0x([ 0-9a-f]{4,}):([ 0-9]{4,}):[0-9]+:tid (\d+) (hex ff|dec 1234) (\d+)\r$)");
    std::vector<int> counts(2, 0);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (i == lines.size() - 3) {
            // The error stream writes into the same file; its line has no prefix.
            EXPECT_EQ(line, "through the error stream\r");
            continue;
        }
        EXPECT_TRUE(std::regex_match(line, kLine)) << "line " << i << ": " << line;
        if (i < 2 || i >= lines.size() - 3)
            continue;
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, threadLine)) << line;
        // The thread field is the writer's own id, in decimal.
        EXPECT_EQ(std::stoul(m[3].str()), std::stoul(m[4].str())) << line;
        const bool hexLine = m[5].str() == "hex ff";
        EXPECT_EQ(m[1].str(), hexLine ? "W" : "E");
        ++counts[hexLine ? 0 : 1];
    }
    EXPECT_EQ(counts[0], kThreads / 2 * kLines);
    EXPECT_EQ(counts[1], kThreads / 2 * kLines);
}

TEST_F(LogFileTest, OpeningAndClosingLines)
{
    {
        ConsoleLogger logger;
        logger.open(logPath());
        KX_LOG_I << "between";
    }
    std::string rest;
    const std::vector<std::string> lines = splitLines(readBytes(_log), rest);
    ASSERT_EQ(lines.size(), 5u);
    const std::string dashes(79, '-');
    const std::string path = _log.string();

    std::smatch m;
    const std::regex opened("^I:0x[ 0-9a-f]{4,}:[ 0-9]{4,}:[0-9]+:(.*) opened on: (.*) BUILD:(.*)\r$");
    ASSERT_TRUE(std::regex_match(lines[0], m, opened)) << lines[0];
    EXPECT_EQ(m[1].str(), path);
    EXPECT_EQ(m[2].str().find(':'), std::string::npos) << "the opening stamp has '_' for ':'";
    EXPECT_TRUE(std::regex_match(m[2].str(), std::regex(R"(\w{3} \w{3} [ 0-9]\d \d\d_\d\d_\d\d \d{4})"))) << m[2];
    EXPECT_EQ(m[3].str(), __DATE__);
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(".*:[0-9]+:" + dashes + "\r")));
    EXPECT_TRUE(std::regex_match(lines[2], std::regex(".*:[0-9]+:between\r")));
    EXPECT_TRUE(std::regex_match(lines[3], std::regex(".*:[0-9]+:" + dashes + "\r")));
    const std::regex closed("^I:0x[ 0-9a-f]{4,}:[ 0-9]{4,}:[0-9]+:(.*) closed on: (.*)\r$");
    ASSERT_TRUE(std::regex_match(lines[4], m, closed)) << lines[4];
    EXPECT_EQ(m[1].str(), path);
    EXPECT_TRUE(std::regex_match(m[2].str(), std::regex(R"(\w{3} \w{3} [ 0-9]\d \d\d:\d\d:\d\d \d{4})"))) << m[2];
    EXPECT_EQ(rest, "@");
}

TEST_F(LogFileTest, StandardStreamsComeBackAfterClose)
{
    std::streambuf* before = std::cout.rdbuf();
    {
        ConsoleLogger logger;
        logger.open(logPath());
        EXPECT_NE(std::cout.rdbuf(), before);
    }
    EXPECT_EQ(std::cout.rdbuf(), before);
    EXPECT_TRUE(std::cout.good());
    {
        // A logger that was never opened leaves the streams alone.
        LogCapture capture;
        std::streambuf* captured = std::cout.rdbuf();
        { ConsoleLogger unopened; }
        EXPECT_EQ(std::cout.rdbuf(), captured);
        EXPECT_TRUE(std::cout.good());
    }
}

struct PreviousLog {
    const char* name;
    std::string bytes;
    bool backedUp;
};

class PreviousLogTest : public LogFileTest, public ::testing::WithParamInterface<PreviousLog> {};

TEST_P(PreviousLogTest, UnclosedLogIsKeptUnderBackupName)
{
    const PreviousLog& c = GetParam();
    if (!c.bytes.empty() || std::string(c.name) != "none")
        writeBytes(_log, c.bytes);
    {
        ConsoleLogger logger;
        logger.open(logPath());
    }
    const std::vector<fs::path> found = backups(_log);
    if (!c.backedUp) {
        EXPECT_TRUE(found.empty());
        return;
    }
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(readBytes(found[0]), c.bytes);
    const std::string name = found[0].filename().string();
    // "<log name>_<stamp>.log", the stamp with "_" in place of ":".
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(Zef USB Standalone\.log_\w{3} \w{3} [ 0-9]\d \d\d_\d\d_\d\d \d{4}\.log)")))
        << name;
    // The log itself was truncated and closed properly.
    const std::string now = readBytes(_log);
    EXPECT_EQ(now.back(), '@');
    EXPECT_EQ(now.find("crashed run"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, PreviousLogTest,
                         ::testing::Values(PreviousLog{"none", "", false}, PreviousLog{"empty", "", false},
                                           PreviousLog{"closed", "I:0x  10:1234:5:crashed run\r\n@", false},
                                           PreviousLog{"onlyMark", "@", false},
                                           PreviousLog{"oneOtherByte", "x", true},
                                           PreviousLog{"unclosed", "I:0x  10:1234:5:crashed run\r\n", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LogFileTest, ClosedLogIsNotBackedUpOnTheNextOpen)
{
    for (int run = 0; run < 2; ++run) {
        ConsoleLogger logger;
        logger.open(logPath());
    }
    EXPECT_TRUE(backups(_log).empty());
}

TEST(LogLineTest, LineHeadAndWideText)
{
    LogCapture capture;
    KX_LOG_I << L"wide \u00e9t\u00e9 " << std::wstring(L"\u20ac") << " " << 42;
    const std::vector<std::string> lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[0], m, std::regex("^I:0x([ 0-9a-f]{4,}):([ 0-9]{4,}):([0-9]+):(.*)$")));
    std::ostringstream expectedId;
    expectedId << std::setw(4) << GetCurrentThreadId();
    EXPECT_EQ(m[2].str(), expectedId.str());
    EXPECT_EQ(m[4].str(), "wide \xc3\xa9t\xc3\xa9 \xe2\x82\xac 42");
    // The processor word: a 16-bit number, blank-padded lower-case hexadecimal.
    EXPECT_LE(std::stoul(m[1].str(), nullptr, 16), 0xffffu);
}
