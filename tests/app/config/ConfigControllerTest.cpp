// The configuration window in the whole engine, with the simulated controller (zef-sim)
// on the shared JACK server: the engine plays the JACK device with the controller's two
// MIDI ports, the instrument's main window is shown, and the window is opened from its
// Tools menu by injected input. It shows the controller's set-up; its controls, buttons
// and .syx files change the controller; closing and reopening it keeps one window; and
// shutting the engine down with it open leaves no window, view or timer behind.
#include <gtest/gtest.h>

#include <kx/TestHooks.h>
#include <kx/WindowTestAPI.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <KorvexEngine.h>

#include "ConfigTestSupport.h"
#include "JackDevices.h"
#include "MainWindowSupport.h"
#include "MidiPeer.h"
#include "ReferencePicture.h"
#include "SimProcess.h"
#include "runtime/TextConversion.h"

using namespace korvex;
using namespace korvex::configtest;
using namespace zefconfiguration;
namespace mw = korvex::mainwindowtest;
using zefsimtest::Bytes;

namespace {

Bytes hexBytes(const std::string& text)
{
    Bytes bytes;
    for (size_t at = 0; at + 2 <= text.size(); at += 3)
        bytes.push_back(static_cast<uint8_t>(std::stoul(text.substr(at, 2), nullptr, 16)));
    return bytes;
}

Bytes dumpOf(uint8_t block, const Bytes& values)
{
    Bytes dump(values.size() + 8, 0);
    const uint8_t head[] = {0xF0, 0x47, 0x7F, 0x6D, block, 0x00, static_cast<uint8_t>(values.size())};
    std::copy(std::begin(head), std::end(head), dump.begin());
    std::copy(values.begin(), values.end(), dump.begin() + 7);
    dump.back() = 0xF7;
    return dump;
}

std::vector<Bytes> nrpn(int number, uint8_t value)
{
    return {{0xB0, 0x63, static_cast<uint8_t>(number >> 4)},
            {0xB0, 0x62, static_cast<uint8_t>(number & 0x0F)},
            {0xB0, 0x06, value}};
}

// The id of the listed device of that host kind, or whose name holds the text.
template <typename Record>
int32_t findDevice(const std::vector<Record>& records, bool (*fits)(const Record&, const std::string&),
                   const std::string& text)
{
    for (const Record& record : records)
        if (fits(record, text))
            return record.id;
    return -1;
}

// The controller's set-up as the test puts it before the window first opens: none of
// it is the factory's.
const Bytes kOwnSensor = {0x10, 0x40, 0x40, 0x40, 0x07, 0x7F};
constexpr uint8_t kOwnProgram = 0x21;
constexpr uint8_t kOwnVolume = 0x05;

class ConfigurationWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setUpToolkit();
        sim = new zefsimtest::SimProcess();
        peer = new zefsimtest::MidiPeer();
        ASSERT_TRUE(sim->start({"--client-name", zefsimtest::uniqueClientName("zc"), "--firmware", "12.34"}));
        simInput = sim->readyValue("input");
        simOutput = sim->readyValue("output");
        ASSERT_TRUE(peer->open(zefsimtest::uniqueClientName("zcpeer")));
        ASSERT_TRUE(peer->connect(simInput, simOutput));
        for (const auto& [number, value] : {std::pair<int, uint8_t>{0, kOwnSensor[0]}, {33, kOwnProgram}, {42, kOwnVolume}})
            peer->send(nrpn(number, value));
        ASSERT_TRUE(runUntil([] { return hexBytes(state("controller"))[10] == kOwnVolume; }));

        ASSERT_EQ(mw::op(KE_ENGINE_INITIALIZE), KE_RESULT_DONE);
        chooseJackDevice();
        enableControllerPorts();
        ASSERT_EQ(mw::op(KE_ENGINE_AUDIO_START), KE_RESULT_DONE);
        ASSERT_EQ(mw::op(KE_ENGINE_INSTRUMENT_ADD), KE_RESULT_UNHANDLED);
        ASSERT_EQ(mw::op(KE_ENGINE_CUSTOM_MODULE_ADD), KE_RESULT_UNHANDLED);
        mainWindow = mw::showMainWindow();
        ASSERT_NE(mainWindow, nullptr);
        ready = true;
    }

    static void TearDownTestSuite()
    {
        if (mw::mainWindow() != nullptr || !configurationWindows().empty()) {
            mw::closeMainWindows();
            mw::op(KE_ENGINE_AUDIO_STOP);
            mw::op(KE_ENGINE_SHUTDOWN);
            mw::settle();
        }
        delete peer;
        peer = nullptr;
        if (sim != nullptr) {
            sim->command("quit");
            sim->wait(5000);
        }
        delete sim;
        sim = nullptr;
    }

    void SetUp() override { ASSERT_TRUE(ready) << "the engine session did not start"; }

    static std::string state(const std::string& key) { return sim->state()[key]; }

    static void chooseJackDevice()
    {
        ASSERT_TRUE(korvex::test::chooseJackSystemDevice()) << "the JACK server is an audio device";
    }

    // The controller's output is the engine's input, its input the engine's output.
    static void enableControllerPorts()
    {
        for (int32_t direction : {0, 1}) {
            int32_t count = 0;
            ASSERT_EQ(mw::op(KE_ENGINE_MIDIDEVICE_LIST, 0, mw::arg(&count), 0, direction), KE_RESULT_DONE);
            std::vector<MIDIDeviceRecord> records(static_cast<size_t>(count));
            ASSERT_EQ(mw::op(KE_ENGINE_MIDIDEVICE_LIST, mw::arg(records.data()), mw::arg(&count), count, direction),
                      KE_RESULT_DONE);
            const int32_t id = findDevice<MIDIDeviceRecord>(
                records,
                [](const MIDIDeviceRecord& r, const std::string& port) {
                    return std::string(r.name).find(port) != std::string::npos;
                },
                direction == 0 ? simOutput : simInput);
            ASSERT_GE(id, 0);
            ASSERT_EQ(mw::op(KE_ENGINE_MIDIDEVICE_ENABLE, 0, 0, id, 0), KE_RESULT_DONE);
        }
    }

    // Tools > Zef Configuration, by injected input; the configuration window.
    HWND openFromTheMenu()
    {
        EXPECT_TRUE(mw::menuCommand(mainWindow, 1, 1));
        HWND window = configurationWindow();
        EXPECT_NE(window, nullptr);
        EXPECT_TRUE(window != nullptr && IsWindowVisible(window));
        return window;
    }

    // Runs the loop until the controller holds the bytes.
    static bool controllerHolds(const std::string& key, const Bytes& bytes)
    {
        return runUntil([&] { return hexBytes(state(key)) == bytes; });
    }

    // A click on a file button of the view, with the file dialog answered by typing path.
    static bool chooseThroughTheView(HWND view, Spot button, const std::wstring& path)
    {
        UserScript script({mw::choose(path)});
        if (!kxInjectClick(view, button.x, button.y))
            return false;
        const bool done = mw::run(script);
        kxSetMessageBoxAnswer(IDOK);
        return done;
    }

    // A file of the test's own, which no earlier run left behind.
    std::string testFile(const std::string& name)
    {
        const std::string path = env("KX_TEST_HOME") + "/" + name;
        std::filesystem::remove(path);
        std::filesystem::remove(path + ".syx");
        return path;
    }

    static inline zefsimtest::SimProcess* sim = nullptr;
    static inline zefsimtest::MidiPeer* peer = nullptr;
    static inline std::string simInput;
    static inline std::string simOutput;
    static inline HWND mainWindow = nullptr;
    static inline bool ready = false;
};

}  // namespace

// Look at tests/app/config/reference/configuration-view.png: firmware 12.34, breath gain
// 13 %, program 33 and volume 5, the rest the factory's.
TEST_F(ConfigurationWindowTest, OpenedFromTheToolsMenuItShowsTheControllersSetup)
{
    ASSERT_TRUE(configurationWindows().empty()) << "nothing before the first command";
    EXPECT_EQ(state("identityRequests"), "0");
    HWND window = openFromTheMenu();
    ASSERT_NE(window, nullptr);
    HWND view = viewOf(window);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(runUntil([] { return std::stoi(state("dumpRequests")) >= 2; })) << "the window asked the controller";
    // The answers come within a few blocks, and the view shows them at its next tick.
    kxRunFor(500);

    std::string why;
    const bool matches = runUntil(
        [&] { return matchesReferencePicture(view, "tests/app/config/reference", "configuration-view.png", 24, why); });
    EXPECT_TRUE(matches) << why;
}

TEST_F(ConfigurationWindowTest, MovingItsControlsChangesTheController)
{
    HWND window = openFromTheMenu();
    HWND view = viewOf(window);
    ASSERT_NE(view, nullptr);
    // What the controller holds now is what the window shows, once its answers are in.
    Bytes controller = hexBytes(state("controller"));
    Bytes sensor = hexBytes(state("sensor"));
    kxRunFor(300);

    ASSERT_TRUE(wheel(view, kProgram, 2));
    controller[1] = static_cast<uint8_t>(controller[1] + 2);
    EXPECT_TRUE(controllerHolds("controller", controller)) << state("controller");

    // 20 pixels up from the breath gain's place, on its 128 steps.
    ASSERT_TRUE(drag(view, kBreathGain, -20));
    sensor[0] = static_cast<uint8_t>(std::lround((sensor[0] / 127.0 + 20 / 200.0) * 127));
    EXPECT_TRUE(controllerHolds("sensor", sensor)) << state("sensor");

    // Defaults: the controller default file.
    ASSERT_TRUE(click(view, kControllerDefaults));
    std::ifstream file(env("KX_DATA_DIR") + "/ControllerSetupDefaults.syx", std::ios::binary);
    const Bytes defaults((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_EQ(defaults.size(), 19u);
    EXPECT_TRUE(controllerHolds("controller", Bytes(defaults.begin() + 7, defaults.end() - 1))) << state("controller");
    EXPECT_EQ(state("rejected"), "0") << state("lastRejected");
}

TEST_F(ConfigurationWindowTest, SysExFilesAreSavedAndLoadedThroughItsFileDialogs)
{
    HWND view = viewOf(openFromTheMenu());
    ASSERT_NE(view, nullptr);
    kxRunFor(300);
    const Bytes sensor = hexBytes(state("sensor"));
    const Bytes controller = hexBytes(state("controller"));

    const std::string saved = testFile("sensor-setup");
    ASSERT_TRUE(chooseThroughTheView(view, kSensorSave, toWide(saved)));
    std::ifstream in(saved + ".syx", std::ios::binary);
    EXPECT_EQ(Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), dumpOf(0, sensor));

    // The sensor file sent as it is.
    const Bytes otherSensor = {0x11, 0x12, 0x13, 0x14, 0x05, 0x16};
    const std::string sensorFile = testFile("other-sensor.syx");
    const Bytes sensorDump = dumpOf(0, otherSensor);
    std::ofstream(sensorFile, std::ios::binary).write(reinterpret_cast<const char*>(sensorDump.data()), sensorDump.size());
    ASSERT_TRUE(chooseThroughTheView(view, kSensorLoad, toWide(sensorFile)));
    EXPECT_TRUE(controllerHolds("sensor", otherSensor)) << state("sensor");

    // The performance file gives parameters 32 to 34; the rest stays.
    const Bytes other = {0x00, 0x41, 0x42, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B};
    const std::string controllerFile = testFile("other-controller.syx");
    const Bytes controllerDump = dumpOf(2, other);
    std::ofstream(controllerFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(controllerDump.data()), controllerDump.size());
    ASSERT_TRUE(chooseThroughTheView(view, kPerformanceLoad, toWide(controllerFile)));
    Bytes expected = controller;
    std::copy(other.begin(), other.begin() + 3, expected.begin());
    EXPECT_TRUE(controllerHolds("controller", expected)) << state("controller");
}

TEST_F(ConfigurationWindowTest, ClosingHidesItAndTheMenuShowsTheSameWindowAgain)
{
    HWND window = openFromTheMenu();
    HWND view = viewOf(window);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        PostMessageW(window, WM_CLOSE, 0, 0);
        mw::settle();
        ASSERT_TRUE(IsWindow(window));
        EXPECT_FALSE(IsWindowVisible(window));
        const int asked = std::stoi(state("dumpRequests"));
        EXPECT_EQ(openFromTheMenu(), window);
        EXPECT_EQ(viewOf(window), view) << "the same view";
        EXPECT_EQ(configurationWindows().size(), 1u);
        EXPECT_TRUE(runUntil([&] { return std::stoi(state("dumpRequests")) >= asked + 2; })) << "asked again";
    }
}

// Last: the program's own order at its end. The main window goes (its loop ends), then
// the engine shuts down with the configuration window open.
TEST_F(ConfigurationWindowTest, ShuttingDownWithItOpenLeavesNothingBehind)
{
    HWND window = openFromTheMenu();
    HWND view = viewOf(window);
    ASSERT_NE(view, nullptr);
    mw::closeMainWindows();
    ASSERT_TRUE(IsWindowVisible(window));
    mw::op(KE_ENGINE_AUDIO_STOP);
    mw::op(KE_ENGINE_SHUTDOWN);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(IsWindow(view));
    EXPECT_TRUE(configurationWindows().empty());
    // A tick left running would reach the objects that went.
    kxRunFor(300);
    mw::settle();
}
