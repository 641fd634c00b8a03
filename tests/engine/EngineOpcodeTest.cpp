// engineOpcode in the test's own process: name lines, null pointers, the argument list,
// the initialise refusal and the status poll's callback and idle ticks.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include <KorvexEngine.h>

#include "EngineLog.h"
#include "EngineOp.h"
#include "engine/Context.h"
#include "engine/EngineManager.h"
#include "engine/Instance.h"
#include "engine/NonGUIIdleGenerator.h"

using namespace korvex;
using namespace korvex::test;

namespace {

using korvex::test::arg;

bool isNeverHandled(int32_t opcode)
{
    const std::pair<int32_t, int32_t> ranges[] = {{264, 264}, {266, 279}, {291, 299}, {308, 319},
                                                  {321, 329}, {335, 336}, {339, 353}, {357, 505},
                                                  {513, 529}};
    if (opcode < 260 || opcode > 534)
        return true;
    for (const auto& [first, last] : ranges)
        if (opcode >= first && opcode <= last)
            return true;
    return false;
}

// Every test starts and ends without an engine manager.
class EngineOpcodes : public ::testing::Test {
protected:
    void TearDown() override { op(KE_ENGINE_SHUTDOWN); }
};

TEST_F(EngineOpcodes, NamedOpcodesWriteTheirNameFirstAndNullPointersAreRefused)
{
    struct Case {
        int32_t opcode;
        const char* name;
        int32_t resultWithNull;
    };
    // Each sent with every pointer argument null.
    const Case cases[] = {
        {KE_ENGINE_VERSION, "KE_ENGINE_VERSION", KE_RESULT_FAILED},
        {KE_ENGINE_APP_ARGUMENTS_SET, "KE_ENGINE_APP_ARGUMENTS_SET", KE_RESULT_FAILED},
        {KE_ENGINE_APP_ARGUMENTS_GET, "KE_ENGINE_APP_ARGUMENTS_GET", KE_RESULT_FAILED},
        {KE_ENGINE_INITIALIZE, "KE_ENGINE_INITIALIZE", KE_RESULT_DONE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(op(c.opcode), c.resultWithNull) << c.name;
        const std::vector<std::string> messages = engineLogMessages();
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(countMessage(messages, c.name), 1) << c.name << " writes its name line once";
    }
    const std::vector<std::string> messages = engineLogMessages();
    EXPECT_GT(lastIndexOf(messages, "KE_ENGINE_INITIALIZE OK"), lastIndexOf(messages, "KE_ENGINE_INITIALIZE"));
    EXPECT_EQ(op(KE_ENGINE_STATUS_POLL), KE_RESULT_UNHANDLED);
    EXPECT_EQ(countMessage(engineLogMessages(), "KE_ENGINE_STATUS_POLL"), 0) << "the poll is silent";
}

TEST_F(EngineOpcodes, FirstCallOpensTheLogAndUnhandledOpcodesAnswer3Silently)
{
    EXPECT_EQ(op(400), KE_RESULT_UNHANDLED);
    const std::vector<std::string> opening = engineLogMessages();
    ASSERT_EQ(opening.size(), 2u) << "the opening lines and nothing from the dispatcher";
    EXPECT_NE(opening[0].find(" opened on: "), std::string::npos);

    // The numbers that no opcode group will ever handle.
    for (int32_t opcode = -2; opcode < 1100; ++opcode) {
        if (!isNeverHandled(opcode))
            continue;
        ASSERT_EQ(op(opcode, 1, 1, 1), KE_RESULT_UNHANDLED) << opcode;
    }
    EXPECT_EQ(op(INT32_MIN), KE_RESULT_UNHANDLED);
    EXPECT_EQ(op(INT32_MAX), KE_RESULT_UNHANDLED);
    EXPECT_EQ(engineLogMessages().size(), 2u);
}

TEST_F(EngineOpcodes, VersionTextBeforeAndAfterInitialise)
{
    char version[16] = "xxxxxxxxxxxxxxx";
    ASSERT_EQ(op(KE_ENGINE_VERSION, arg(version)), KE_RESULT_DONE);
    EXPECT_STREQ(version, "v1.027");
    EXPECT_EQ(version[7], 'x') << "seven bytes, terminator included";
    ASSERT_EQ(op(KE_ENGINE_INITIALIZE), KE_RESULT_DONE);
    char again[7] = {};
    ASSERT_EQ(op(KE_ENGINE_VERSION, arg(again)), KE_RESULT_DONE);
    EXPECT_STREQ(again, "v1.027");
}

TEST_F(EngineOpcodes, ArgumentListRoundTripsAndEndsWithTheManager)
{
    EngineArgumentList got{"stale"};
    ASSERT_EQ(op(KE_ENGINE_APP_ARGUMENTS_GET, arg(&got)), KE_RESULT_DONE);
    EXPECT_TRUE(got.empty()) << "a fresh manager holds no arguments";

    const EngineArgumentList sent{"/opt/zef/zef-usb", "preset name.zuna", "\xc3\xa9t\xc3\xa9", ""};
    ASSERT_EQ(op(KE_ENGINE_APP_ARGUMENTS_SET, arg(&sent)), KE_RESULT_DONE);
    ASSERT_EQ(op(KE_ENGINE_APP_ARGUMENTS_GET, arg(&got)), KE_RESULT_DONE);
    EXPECT_EQ(got, sent);

    op(KE_ENGINE_SHUTDOWN);
    ASSERT_EQ(op(KE_ENGINE_APP_ARGUMENTS_GET, arg(&got)), KE_RESULT_DONE);
    EXPECT_TRUE(got.empty()) << "the list does not survive a shutdown";
}

int32_t countingCallback(int32_t code, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, float value,
                         void* userData)
{
    static_cast<std::vector<std::pair<int32_t, float>>*>(userData)->push_back({code, value});
    return 0;
}

// The last KE_ENGINE_INITIALIZE line is followed by the refusal and not by "OK".
void expectRefusedAfterItsNameLine()
{
    const std::vector<std::string> messages = engineLogMessages();
    const int name = lastIndexOf(messages, "KE_ENGINE_INITIALIZE");
    EXPECT_GT(lastIndexOf(messages, "KE_ENGINE_VERSION : ALREADY INIT??"), name);
    EXPECT_LT(lastIndexOf(messages, "KE_ENGINE_INITIALIZE OK"), name);
}

TEST_F(EngineOpcodes, ASecondInitialiseIsRefusedWithOrWithoutACallback)
{
    ASSERT_EQ(op(KE_ENGINE_INITIALIZE), KE_RESULT_DONE);
    Instance* first = EngineManager::getInstance()->getEngineInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(op(KE_ENGINE_INITIALIZE), KE_RESULT_FAILED);
    expectRefusedAfterItsNameLine();
    EXPECT_EQ(EngineManager::getInstance()->getEngineInstance(), first);
    EXPECT_EQ(countPrefix(engineLogMessages(), "Instance::init() 0x"), 2) << "one instance, made once";
    op(KE_ENGINE_SHUTDOWN);

    std::vector<std::pair<int32_t, float>> calls;
    ASSERT_EQ(engineOpcode(KE_ENGINE_INITIALIZE, reinterpret_cast<intptr_t>(&countingCallback),
                           arg(&calls), 0, 0, 0, 0.0f),
              KE_RESULT_DONE);
    EXPECT_EQ(op(KE_ENGINE_INITIALIZE), KE_RESULT_FAILED);
    expectRefusedAfterItsNameLine();
}

class CountingIdle : public GUIIdleListener, public NonGUIIdleListener {
public:
    void onIdle(double elapsedMs) override { gui.push_back(elapsedMs); }
    void onIdle() override { ++nonGui; }
    std::vector<double> gui;
    int nonGui = 0;
};

TEST_F(EngineOpcodes, StatusPollReportsToTheCallbackAndTicksTheIdleGenerators)
{
    EXPECT_EQ(op(KE_ENGINE_STATUS_POLL), KE_RESULT_UNHANDLED) << "harmless before initialising";

    std::vector<std::pair<int32_t, float>> calls;
    ASSERT_EQ(engineOpcode(KE_ENGINE_INITIALIZE, reinterpret_cast<intptr_t>(&countingCallback),
                           arg(&calls), 0, 0, 0, 0.0f),
              KE_RESULT_DONE);
    Instance* instance = EngineManager::getInstance()->getEngineInstance();
    CountingIdle idle;
    instance->addGUIIdleListener(&idle);
    instance->addNonGUIIdleListener(&idle);

    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_EQ(op(KE_ENGINE_STATUS_POLL), KE_RESULT_UNHANDLED);
    ASSERT_EQ(idle.gui.size(), 1u);
    EXPECT_GE(idle.gui[0], 1000.0 / 60.0 - 1e-9);
    EXPECT_LT(idle.gui[0], 2000.0 / 60.0);
    EXPECT_EQ(idle.nonGui, 1);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().first, KE_HOST_DISK_LOAD) << "not recording: the disk load code";
    EXPECT_EQ(calls.back().second, 0.0f);

    EXPECT_EQ(op(KE_ENGINE_STATUS_POLL), KE_RESULT_UNHANDLED);
    EXPECT_EQ(idle.gui.size(), 1u) << "GUI ticks are paced to 60 per second";
    EXPECT_EQ(idle.nonGui, 2) << "non-GUI ticks come with every poll";

    instance->removeGUIIdleListener(&idle);
    instance->removeNonGUIIdleListener(&idle);
    const size_t before = calls.size();
    op(KE_ENGINE_SHUTDOWN);
    EXPECT_EQ(op(KE_ENGINE_INITIALIZE), KE_RESULT_DONE);
    op(KE_ENGINE_STATUS_POLL);
    EXPECT_EQ(calls.size(), before) << "the callback is forgotten at shutdown";
}

TEST_F(EngineOpcodes, ShutdownWithoutInitialiseEndsTheLog)
{
    EXPECT_EQ(op(KE_ENGINE_SHUTDOWN), KE_RESULT_DONE);
    const std::string log = readEngineLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), '@');
}

}  // namespace
