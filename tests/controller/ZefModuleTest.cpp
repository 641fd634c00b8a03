// The controller module's window, its queued requests and its per-block service; the
// model's view list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ModuleFixture.h"
#include "runtime/Registry.h"
#include "runtime/TextConversion.h"

using namespace korvex;
using namespace korvex::test;

namespace {

const Bytes kIdentityRequest = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
const Bytes kControllerRequest = {0xF0, 0x47, 0x7F, 0x6D, 0x42, 0x00, 0x00, 0xF7};
const Bytes kSensorRequest = {0xF0, 0x47, 0x7F, 0x6D, 0x40, 0x00, 0x00, 0xF7};
const Bytes kBuiltInSensorSetup = {0xF0, 0x47, 0x7F, 0x6D, 0x00, 0x00, 0x06, 0x40, 0x40, 0x40, 0x40, 0x07, 0x7F, 0xF7};
const Bytes kBuiltInControllerSetup = {0xF0, 0x47, 0x7F, 0x6D, 0x02, 0x00, 0x0B, 0x00, 0x00, 0x40, 0x78,
                                       0x02, 0x7F, 0x00, 0x7F, 0x00, 0x7F, 0x7F, 0xF7};

std::vector<Bytes> concat(std::initializer_list<std::vector<Bytes>> parts)
{
    std::vector<Bytes> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Mode 0.6 before each request: identity, controller set-up, sensor set-up.
std::vector<Bytes> refreshSequence(uint8_t channel = 0)
{
    return concat({nrpn(20, 32, channel), {kIdentityRequest}, nrpn(20, 32, channel), {kControllerRequest},
                   nrpn(20, 32, channel), {kSensorRequest}});
}

using ControllerWindow = ControllerModule;

TEST_F(ControllerWindow, ShowingMakesTheWindowOnceAndAsksTheController)
{
    EXPECT_FALSE(module->isUIShown());
    flagViews().made.clear();
    ASSERT_TRUE(module->showUI(nullptr));
    ASSERT_EQ(flagViews().made.size(), 1u);
    FlagView* window = flagViews().made.front();
    EXPECT_EQ(window->descriptionFile, toWide(dataFolder) + L"/GUI/ZefConfiguration.xml");
    EXPECT_EQ(window->model, static_cast<Zuna::Model*>(module.get()));
    EXPECT_TRUE(module->isUIShown());

    service();
    EXPECT_EQ(out().sent, refreshSequence());
    EXPECT_EQ((std::vector<uint32_t>(out().frameOffsets.begin(), out().frameOffsets.begin() + 3)),
              (std::vector<uint32_t>{0, 1, 2}));
    out().sent.clear();
    service();
    EXPECT_TRUE(out().sent.empty()) << "a refresh is sent once";

    // Hidden by its close box, shown again: the same window, and a new refresh.
    window->show(false);
    EXPECT_FALSE(module->isUIShown());
    ASSERT_TRUE(module->showUI(nullptr));
    EXPECT_EQ(flagViews().made.size(), 1u);
    EXPECT_TRUE(module->isUIShown());
    service();
    EXPECT_EQ(out().sent, refreshSequence());

    const int deletedBefore = flagViews().deleted;
    module.reset();
    EXPECT_EQ(flagViews().deleted, deletedBefore + 1);
}

TEST_F(ControllerWindow, WithoutAWindowMakerNothingIsShown)
{
    ZefModule::setViewMaker(nullptr);
    LogCapture log;
    EXPECT_TRUE(module->showUI(nullptr));
    EXPECT_FALSE(module->isUIShown());
    EXPECT_EQ(log.count("ZefModule::showUI in"), 1);
    EXPECT_EQ(log.count("ZefModule::showUI out"), 1);
}

TEST_F(ControllerWindow, EveryOutputGetsTheRefresh)
{
    auto second = makeFakeOutput(5);
    outputs.push_back(second.get());
    module->showUI(nullptr);
    service();
    EXPECT_EQ(out().sent, refreshSequence());
    EXPECT_EQ(fakePort(second.get()).sent, refreshSequence());
}

TEST_F(ControllerWindow, AnswersAreTakenOnlyWhileTheControllerCanHearUs)
{
    const Bytes reply = {0xF0, 0x47, 0x03, 0x6D, 0x00, 0x00, 0x01, 0x7F, 0xF7};
    in().answers.push_back(reply);
    service();  // nothing sent yet: the input is not polled
    EXPECT_EQ(in().takes, 0);

    showAndRefresh();  // the requests went out
    service();
    EXPECT_EQ(in().takes, 1);
    EXPECT_FLOAT_EQ(parameter(0), 1.0f);
    // Received and parsed: the mode goes back to 0.4, on the dump's channel.
    EXPECT_EQ(out().sent, nrpn(20, 16, 3));

    // A refused System Exclusive send stops the polling until a send succeeds.
    out().refuseSysex = true;
    module->showUI(nullptr);
    service();
    EXPECT_EQ(in().takes, 2);
    out().sent.clear();
    in().answers.push_back(reply);
    service();
    EXPECT_EQ(in().takes, 2);
    out().refuseSysex = false;
    module->showUI(nullptr);
    service();
    service();
    EXPECT_EQ(in().takes, 3);
}

TEST_F(ControllerWindow, AnInputThatCouldNotBeTakenIsLogged)
{
    showAndRefresh();
    in().answers.push_back(Bytes(600, 0x01));
    LogCapture log;
    service();
    EXPECT_EQ(log.count("getSysEx on vec[0] returned false and writtenSize = 600"), 1);
    EXPECT_TRUE(out().sent.empty());
}

using ControllerParameters = ControllerModule;

TEST_F(ControllerParameters, AChangeIsSentAsThreeControllerMessages)
{
    showAndRefresh();
    set(4, 0.5f);
    set(33, 7.9f);
    EXPECT_TRUE(out().sent.empty());
    service();
    EXPECT_EQ(out().sent, concat({nrpn(4, 8), nrpn(33, 7)}));
    EXPECT_FLOAT_EQ(parameter(4), 0.5f);
    out().sent.clear();
    service();
    EXPECT_TRUE(out().sent.empty()) << "the queue is emptied";
}

TEST_F(ControllerParameters, NumbersFrom256OnAreSentWhole)
{
    showAndRefresh();
    set(300, 1.0f);   // 0x12C: high part 18, low part 12
    set(2047, 0.5f);  // low four bits 15: a reset request of no known block
    set(2048, 1.0f);  // beyond the table: ignored
    service();
    EXPECT_EQ(out().sent, nrpn(300, 127));
    EXPECT_FLOAT_EQ(parameter(300), 1.0f);
    service();  // the refresh that follows the reset request of 2047

    // 271 is a reset request of no known block, not one of block 0: nothing is sent but the
    // refresh that follows every reset.
    out().sent.clear();
    set(271, 1.0f);
    service();
    EXPECT_TRUE(out().sent.empty());
    service();
    EXPECT_EQ(out().sent, refreshSequence());
}

TEST_F(ControllerParameters, DataBytesAreClampedAndTheChannelIsMasked)
{
    showAndRefresh();
    set(1, 2.5f);
    set(36, -3.0f);
    set(32, 20.0f);  // channel 20 is no channel: the low four bits are kept
    set(2, 0.5f);
    service();
    EXPECT_EQ(out().sent, concat({nrpn(1, 127), nrpn(36, 0), nrpn(32, 20), nrpn(2, 64, 4)}));
}

TEST_F(ControllerParameters, ResetOfBlockTwoSendsTheDefaultFileAndAsksAgain)
{
    Bytes defaults = kBuiltInControllerSetup;
    defaults[7 + 2] = 0x22;  // distinct from the built-in default
    writeFile(dataFolder + "/ControllerSetupDefaults.syx", defaults);
    showAndRefresh();
    set(47, 1.0f);
    service();
    EXPECT_EQ(out().sent, std::vector<Bytes>{defaults});
    out().sent.clear();
    service();
    EXPECT_EQ(out().sent, refreshSequence());
}

TEST_F(ControllerParameters, ResetOfBlockZeroSendsBothDefaultsSensorFirst)
{
    showAndRefresh();
    set(15, 1.0f);  // no default files: the built-in set-ups
    service();
    EXPECT_EQ(out().sent, (std::vector<Bytes>{kBuiltInSensorSetup, kBuiltInControllerSetup}));
    out().sent.clear();
    service();
    EXPECT_EQ(out().sent, refreshSequence()) << "then the controller is asked again";
}

TEST_F(ControllerParameters, AMalformedDefaultFileGivesWayToTheBuiltInSetup)
{
    Bytes broken = kBuiltInSensorSetup;
    broken[6] = 0x7F;
    writeFile(dataFolder + "/SensorSetupDefaults.syx", broken);
    writeFile(dataFolder + "/ControllerSetupDefaults.syx", Bytes(70, 0xF0));
    showAndRefresh();
    LogCapture log;
    set(15, 1.0f);
    EXPECT_EQ(log.count("bad SENSOR_SETUP_PARAMETERS file"), 1);
    service();
    EXPECT_EQ(out().sent, (std::vector<Bytes>{kBuiltInSensorSetup, kBuiltInControllerSetup}));
}

using ControllerSetup = ControllerModule;

TEST_F(ControllerSetup, ViewsGetTheWholeTableAndAreListedOnce)
{
    CopyingView second;
    module->addView(&second);
    module->addView(&second);
    set(48, 2.5f);
    module->notifyViews();
    EXPECT_EQ(second.calls, 1);
    ASSERT_EQ(second.values.size(), 2048u);
    EXPECT_FLOAT_EQ(second.values[48], 2.5f);
    EXPECT_EQ(second.lastRange.first, 0);
    EXPECT_EQ(second.lastRange.last, 0xFFFF);

    CopyingView stranger;
    module->removeView(&stranger);
    module->removeView(&second);
    module->notifyViews();
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(view.calls, 2);
}

// Initialises a module against the registry folder given, with base_dir set to value
// when it is not null.
void initializeWithBaseDir(const std::string& registryFolder, const std::wstring* value)
{
    std::filesystem::create_directories(registryFolder);
    setenv("KX_REGISTRY_DIR", registryFolder.c_str(), 1);
    if (value != nullptr && !writeRegistryString(L"Software\\Ovak\\Zef USB", L"base_dir", *value, 1))
        std::_Exit(99);
    ZefModule module;
    module.initialize(nullptr, nullptr);
    std::_Exit(0);
}

// A base_dir that is missing, or longer than a path can be, is no data installation: the
// message, then the process ends with a failure code.
TEST(ControllerInstallation, WithoutBaseDirTheProcessEndsAfterTheMessage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* testHome = std::getenv("KX_TEST_HOME");
    const std::string home = testHome != nullptr ? testHome : "/tmp";
    const std::wstring overlong(400, L'x');
    const struct {
        const char* what;
        std::string registry;
        const std::wstring* value;
    } cases[] = {
        {"missing", home + "/empty-registry", nullptr},
        {"overlong", home + "/overlong-registry", &overlong},
    };
    for (const auto& c : cases) {
        EXPECT_EXIT(initializeWithBaseDir(c.registry, c.value), ::testing::ExitedWithCode(1),
                    "\\[message box\\] Ovak Zef USB: Cannot find data installation, please re-install")
            << c.what;
    }
}

}  // namespace
