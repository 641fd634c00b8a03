// KorvexEngine.so as an outside host sees it: loaded with dlopen by a host written in C
// (CHost.c) that knows nothing but the library file and <KorvexEngine.h>.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include <KorvexEngine.h>

#include "CHost.h"
#include "EngineLog.h"
#include "ExportedSymbols.h"

using namespace korvex::test;

namespace {

std::string libraryPath()
{
    const char* bin = std::getenv("KX_BIN_DIR");
    return std::string(bin != nullptr ? bin : ".") + "/KorvexEngine.so";
}

class EngineLibrary : public ::testing::Test {
protected:
    static void SetUpTestSuite() { loaded = cHostLoad(libraryPath().c_str()) == 0; }
    void SetUp() override { ASSERT_TRUE(loaded) << libraryPath() << ": " << cHostLoadError(); }
    // Every test leaves the engine shut down, so the next one starts a new manager.
    void TearDown() override
    {
        if (loaded)
            cHostCall(KE_ENGINE_SHUTDOWN, 0, 0, 0);
    }
    static inline bool loaded = false;
};

TEST_F(EngineLibrary, ExportsOnlyEngineOpcodeAndTheControllerDriverApi)
{
    ASSERT_NE(cHostSymbol("engineOpcode"), nullptr);
    bool listed = false;
    const std::set<std::string> exported = exportedSymbols(libraryPath(), listed);
    ASSERT_TRUE(listed) << "nm -D " << libraryPath();
    // engineOpcode and the controller driver API over the controller's own MIDI driver.
    const std::set<std::string> expected = {
        "engineOpcode", "InitAPI", "FreeAPI", "YldMidiOutGetNumDevs", "YldMidiInGetNumDevs",
        "YldMidiOutGetDevCaps", "YldMidiInGetDevCaps", "YldMidiInOpen", "YldMidiOutOpen",
        "YldMidiInClose", "YldMidiOutClose", "YldMidiInReset", "YldMidiInStart", "YldMidiInStop",
        "YldMidiOutReset", "YldMidiOutShortMsg", "YldMidiSetIoPair", "YldMidiGetIoPairInput",
        "YldMidiMidMessage", "YldMidiModMessage", "YldMidiGetAPIVersion"};
    EXPECT_EQ(exported, expected);
}

TEST_F(EngineLibrary, VersionAndSilentAnswersForUnhandledOpcodes)
{
    char version[8] = {};
    ASSERT_EQ(cHostVersion(version), KE_RESULT_DONE);
    EXPECT_STREQ(version, "v1.027");
    EXPECT_EQ(cHostVersion(nullptr), KE_RESULT_FAILED) << "null buffer";
    const size_t lines = engineLogMessages().size();

    struct Range {
        int32_t first, last;
    };
    for (Range r : {Range{-100, 259}, Range{264, 264}, Range{266, 279}, Range{291, 299},
                    Range{308, 319}, Range{321, 329}, Range{335, 336}, Range{339, 353},
                    Range{357, 505}, Range{513, 529}, Range{535, 2000}})
        EXPECT_EQ(cHostCountAnswers(r.first, r.last, KE_RESULT_UNHANDLED), r.last - r.first + 1)
            << r.first << " to " << r.last;
    EXPECT_EQ(engineLogMessages().size(), lines) << "unhandled opcodes write no line";
}

TEST_F(EngineLibrary, ArgumentListRoundTrip)
{
    const korvex::EngineArgumentList sent{"zef-usb", "--preset", "/tmp/a b.zuna"};
    korvex::EngineArgumentList got;
    ASSERT_EQ(cHostCall(KE_ENGINE_APP_ARGUMENTS_SET, reinterpret_cast<intptr_t>(&sent), 0, 0),
              KE_RESULT_DONE);
    ASSERT_EQ(cHostCall(KE_ENGINE_APP_ARGUMENTS_GET, reinterpret_cast<intptr_t>(&got), 0, 0),
              KE_RESULT_DONE);
    EXPECT_EQ(got, sent);
    EXPECT_EQ(cHostCall(KE_ENGINE_APP_ARGUMENTS_SET, 0, 0, 0), KE_RESULT_FAILED);
    EXPECT_EQ(cHostCall(KE_ENGINE_APP_ARGUMENTS_GET, 0, 0, 0), KE_RESULT_FAILED);
}

TEST_F(EngineLibrary, InitialiseThenStatusPollReportsToTheHostCallback)
{
    ASSERT_EQ(cHostInitializeWithCallback(), KE_RESULT_DONE);
    EXPECT_EQ(cHostCall(KE_ENGINE_STATUS_POLL, 0, 0, 0), KE_RESULT_UNHANDLED);
    EXPECT_EQ(cHostCall(KE_ENGINE_STATUS_POLL, 0, 0, 0), KE_RESULT_UNHANDLED);
    EXPECT_EQ(cHostCallbackCalls(KE_HOST_DISK_LOAD), 2);
    EXPECT_EQ(cHostLastValue(KE_HOST_DISK_LOAD), 0.0f);
    EXPECT_EQ(cHostInitializeWithCallback(), KE_RESULT_FAILED);
    const std::vector<std::string> messages = engineLogMessages();
    EXPECT_GT(lastIndexOf(messages, "KE_ENGINE_VERSION : ALREADY INIT??"),
              lastIndexOf(messages, "KE_ENGINE_INITIALIZE"));
}

TEST_F(EngineLibrary, ShutdownEndsTheLogWithTheMarkAndTheNextCallOpensANewOne)
{
    ASSERT_EQ(cHostCall(KE_ENGINE_INITIALIZE, 0, 0, 0), KE_RESULT_DONE);
    ASSERT_EQ(cHostCall(KE_ENGINE_SHUTDOWN, 0, 0, 0), KE_RESULT_DONE);
    const std::string closed = readEngineLog();
    ASSERT_FALSE(closed.empty());
    EXPECT_EQ(closed.back(), '@');
    const std::vector<std::string> last = engineLogMessages();
    ASSERT_GE(last.size(), 3u);
    EXPECT_NE(last[last.size() - 2].find(" closed on: "), std::string::npos);
    EXPECT_NE(closed.find("KE_ENGINE_SHUTDOWN\r\n"), std::string::npos);

    char version[8] = {};
    ASSERT_EQ(cHostVersion(version), KE_RESULT_DONE);
    const std::vector<std::string> reopened = engineLogMessages();
    ASSERT_EQ(reopened.size(), 3u) << "a new log: opening lines and the version's name line";
    EXPECT_NE(reopened[0].find(" opened on: "), std::string::npos);
    EXPECT_EQ(reopened[2], "KE_ENGINE_VERSION");
    for (const auto& entry : std::filesystem::directory_iterator(engineLogFolder()))
        EXPECT_EQ(entry.path().filename().string().find("Zef USB Standalone.log_"), std::string::npos)
            << "a log that ended with the mark is not copied aside";
}

}  // namespace
