// The program zef-usb started as its user starts it, headless, on the test JACK server
// with the simulated controller (zef-sim) plugged in: the start sequence with an empty, a
// stored and a damaged preferences key, the exit sequence and what it stores, and the
// listing guards around a device enumeration that hangs.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ProgramLog.h"
#include "ProgramRun.h"
#include "ProgramTestSupport.h"
#include "SimProcess.h"
#include "runtime/TextConversion.h"

using namespace apptest;

namespace {

const std::vector<int> kExitSequence = {282, 287, 290, 512, 301, 262};
const char* const kFoundLine = "found a driver whose name matches the ZUNA product: ";
const char* const kRateFallbackLine =
    "KE_ENGINE_AUDIODEVICE_SETTINGS, current device does NOT support 44100Hz, reverting to 48000";

std::wstring wide(const std::string& text) { return korvex::toWide(text); }

// The start sequence up to the main window: 332 shows it and ends with the default
// preset's look at the arguments (534).
std::vector<int> startSequence(const ProgramStart& start) { return opcodesBetween(start.messages, 533, 534); }

// Every start, whatever its preferences: the main window is shown, the terminate signal
// closes it, the exit sequence runs and the program ends with 0; it said it runs
// headless.
void expectCleanEnd(const ProgramStart& start)
{
    EXPECT_TRUE(start.windowShown) << start.output;
    EXPECT_EQ(start.exitCode, 0) << start.output;
    EXPECT_EQ(opcodesBetween(start.messages, 282, 262), kExitSequence);
    EXPECT_NE(start.output.find("running headless as the sound source"), std::string::npos) << start.output;
}

std::vector<std::string> foundPorts(const ProgramStart& start)
{
    std::vector<std::string> ports;
    for (const std::string& message : start.messages)
        if (message.rfind(kFoundLine, 0) == 0)
            ports.push_back(message.substr(std::string(kFoundLine).size()));
    return ports;
}

// Every value the exit writes, as text, to compare two runs.
std::map<std::wstring, std::wstring> storedChoice()
{
    std::map<std::wstring, std::wstring> values;
    for (const wchar_t* name : {L"audiodevice", L"mididevice00", L"mididevice01"})
        values[name] = storedString(name).value_or(L"(absent)");
    for (const wchar_t* name :
         {L"audiodeviceapi", L"audiodevicestereopair", L"nbmididevice", L"samplerate", L"buffersize"}) {
        const auto value = storedDWORD(name);
        values[name] = value ? std::to_wstring(*value) : L"(absent)";
    }
    return values;
}

class ProgramStartTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sim = new zefsimtest::SimProcess();
        clientName = zefsimtest::uniqueClientName("zf");
        if (!sim->start({"--client-name", clientName})) {
            delete sim;
            sim = nullptr;
        }
    }

    static void TearDownTestSuite()
    {
        if (sim != nullptr) {
            sim->command("quit");
            sim->wait(5000);
        }
        delete sim;
        sim = nullptr;
    }

    void SetUp() override
    {
        if (hasSoundCard())
            GTEST_SKIP() << "this machine has a sound card: a first start takes its device, not the JACK server";
        ASSERT_NE(sim, nullptr) << "zef-sim did not start";
        forgetProgramState();
    }

    // The controller's two ports as the engine names them, from a first start.
    static const std::vector<std::string>& controllerPorts()
    {
        static std::vector<std::string> ports;
        if (ports.empty()) {
            forgetProgramState();
            ports = foundPorts(startProgram());
            forgetProgramState();
        }
        return ports;
    }

    static inline zefsimtest::SimProcess* sim = nullptr;
    static inline std::string clientName;
};

TEST_F(ProgramStartTest, FirstStartChoosesTheJackDeviceAndTheControllersPortsAndStoresThem)
{
    const ProgramStart start = startProgram();

    EXPECT_EQ(startSequence(start),
              (std::vector<int>{533, 261, 280, 280, 281, 286, 288, 509, 509, 511, 511, 300, 330, 320, 332, 534}));
    // The stored-nothing rate of 44100 Hz is refused by the 48 kHz server: 286 falls back.
    const auto settings = std::find(start.messages.begin(), start.messages.end(), "KE_ENGINE_AUDIODEVICE_SETTINGS");
    const auto pair = std::find(settings, start.messages.end(), "KE_ENGINE_AUDIODEVICE_OUTPUTSTEREOPAIR_SET");
    EXPECT_NE(std::find(settings, pair, kRateFallbackLine), pair);
    // Both of the controller's ports, and nothing else, matched the product name.
    const std::vector<std::string> ports = foundPorts(start);
    ASSERT_EQ(ports.size(), 2u);
    for (const std::string& port : ports)
        EXPECT_NE(port.find(clientName), std::string::npos) << port;
    expectCleanEnd(start);

    EXPECT_EQ(storedString(L"audiodevice"), L"system");
    EXPECT_EQ(storedDWORD(L"audiodeviceapi"), 5u);   // JACK
    EXPECT_EQ(storedDWORD(L"samplerate"), 48000u);
    EXPECT_EQ(storedDWORD(L"buffersize"), 512u);
    EXPECT_EQ(storedDWORD(L"audiodevicestereopair"), 0u);
    EXPECT_EQ(storedDWORD(L"nbmididevice"), 2u);
    const std::set<std::wstring> storedPorts = {storedString(L"mididevice00").value_or(L""),
                                                storedString(L"mididevice01").value_or(L"")};
    EXPECT_EQ(storedPorts, (std::set<std::wstring>{wide(ports[0]), wide(ports[1])}));
    EXPECT_EQ(storedString(L"listingaudiodevices"), std::nullopt);
    EXPECT_EQ(storedString(L"listingmididevices"), std::nullopt);
}

TEST_F(ProgramStartTest, SecondStartRestoresTheStoredChoice)
{
    startProgram();
    const auto stored = storedChoice();
    ASSERT_EQ(stored.at(L"nbmididevice"), L"2");

    const ProgramStart second = startProgram();
    // The stored buffer size is the one a start falls back to: the device's sizes (285)
    // are not asked for.
    EXPECT_EQ(startSequence(second),
              (std::vector<int>{533, 261, 280, 280, 281, 286, 288, 509, 509, 511, 511, 300, 330, 320, 332, 534}));
    EXPECT_TRUE(holds(second.messages, "with 48000, 512"));
    EXPECT_FALSE(holds(second.messages, kRateFallbackLine));
    EXPECT_EQ(countPrefix(second.messages, "Device :"), 0);
    EXPECT_EQ(countPrefix(second.messages, kFoundLine), 0);
    EXPECT_EQ(countPrefix(second.messages, "cannot set midi device:"), 0);
    expectCleanEnd(second);
    EXPECT_EQ(storedChoice(), stored);
}

TEST_F(ProgramStartTest, StaleOrDamagedPreferencesStartCleanly)
{
    const std::vector<std::string>& ports = controllerPorts();
    ASSERT_EQ(ports.size(), 2u);
    struct Case {
        const char* what;
        std::function<void()> store;
        std::vector<std::string> lines;   // logged
        int enables;                      // MIDI devices enabled
        uint32_t bufferSize;              // used and stored at exit
    };
    const std::vector<Case> cases = {
        {"stored audio device gone",
         [] {
             storeString(L"audiodevice", L"Gone Device");
             storeDWORD(L"audiodeviceapi", 5);
         },
         {"Device :Gone Device is gone from this system, using default"}, 2, 512},
        // The name alone does not choose a device: the host API must be the stored one too.
        {"device of that name under another host API",
         [] {
             storeString(L"audiodevice", L"system");
             storeDWORD(L"audiodeviceapi", 4);
         },
         {"Device :system is gone from this system, using default"}, 2, 512},
        {"stored MIDI port gone",
         [&] {
             storeDWORD(L"nbmididevice", 2);
             storeString(L"mididevice00", L"Gone Port");
             storeString(L"mididevice01", wide(ports[1]));
         },
         {"Device :Gone Port is gone from this system, using default"}, 2, 512},
        // Capped by the ports listed; names that are not there enable nothing.
        {"huge MIDI count with one name", [&] {
             storeDWORD(L"nbmididevice", 0x7FFFFFFF);
             storeString(L"mididevice00", wide(ports[0]));
         }, {}, 1, 512},
        {"MIDI count read as negative", [] { storeDWORD(L"nbmididevice", 0xFFFFFFFF); }, {}, 0, 512},
        {"MIDI count of 0", [] { storeDWORD(L"nbmididevice", 0); }, {}, 0, 512},
        {"buffer size the device does not offer", [] { storeDWORD(L"buffersize", 12345); }, {"with 48000, 512"}, 2,
         512},
        {"buffer size the device offers", [] { storeDWORD(L"buffersize", 256); }, {"with 48000, 256"}, 2, 256},
        {"impossible sample rate", [] { storeDWORD(L"samplerate", 0xFFFFFFFF); },
         {"KE_ENGINE_AUDIODEVICE_SETTINGS, current device does NOT support -1Hz, reverting to 48000"}, 2, 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        forgetProgramState();
        c.store();
        const ProgramStart start = startProgram();
        for (const std::string& line : c.lines)
            EXPECT_TRUE(holds(start.messages, line)) << line;
        EXPECT_EQ(countPrefix(start.messages, "KE_ENGINE_MIDIDEVICE_ENABLE"), c.enables);
        EXPECT_EQ(countPrefix(start.messages, "cannot set midi device:"), 0);
        EXPECT_TRUE(holds(start.messages, "KE_ENGINE_AUDIO_START"));
        expectCleanEnd(start);
        EXPECT_EQ(storedDWORD(L"buffersize"), c.bufferSize);
    }
}

// The devices of an earlier session are mostly unplugged now: the stored names outnumber
// the ports listed, and the controller's port that is still there comes last. It is
// enabled again and kept at exit; each gone name stands for the first listed port.
TEST_F(ProgramStartTest, StoredPortBehindMoreGoneNamesThanPortsIsStillEnabled)
{
    const std::vector<std::string>& ports = controllerPorts();
    ASSERT_EQ(ports.size(), 2u);
    constexpr uint32_t kGone = 11;
    storeDWORD(L"nbmididevice", kGone + 1);
    for (uint32_t i = 0; i < kGone; ++i)
        storeString((i < 10 ? L"mididevice0" : L"mididevice") + std::to_wstring(i),
                    L"Gone Port " + std::to_wstring(i));
    storeString(L"mididevice11", wide(ports[1]));

    const ProgramStart start = startProgram();
    EXPECT_EQ(countPrefix(start.messages, "Device :Gone Port "), static_cast<int>(kGone));
    EXPECT_EQ(countPrefix(start.messages, "KE_ENGINE_MIDIDEVICE_ENABLE"), static_cast<int>(kGone + 1));
    expectCleanEnd(start);
    // The first listed port, for the gone names, and the port that is still there.
    const std::set<std::wstring> stored = {storedString(L"mididevice00").value_or(L""),
                                           storedString(L"mididevice01").value_or(L"")};
    EXPECT_EQ(storedDWORD(L"nbmididevice"), 2u);
    EXPECT_EQ(stored.count(wide(ports[1])), 1u);
    EXPECT_EQ(stored.size(), 2u);
}

// A JACK server of this test's own, stopped so that the engine's device enumeration hangs
// in it, as a driver that hangs inside the listing.
class StoppedJackServer {
public:
    StoppedJackServer() : _name("kxhang-" + std::to_string(getpid())), _pidFile(testHome() + "/hang-jack.pid")
    {
        if (std::system(command("start").c_str()) != 0)
            return;
        std::ifstream file(_pidFile);
        file >> _pid;
        if (_pid > 0)
            kill(_pid, SIGSTOP);
    }
    ~StoppedJackServer()
    {
        if (_pid > 0)
            kill(_pid, SIGCONT);
        [[maybe_unused]] const int stopped = std::system(command("stop").c_str());
    }
    bool running() const { return _pid > 0; }
    const std::string& name() const { return _name; }

private:
    std::string command(const char* what) const
    {
        return std::string(std::getenv("KX_SOURCE_DIR")) + "/tools/jack-server.sh " + what + " " + _name + " " +
               _pidFile + " >/dev/null";
    }
    std::string _name;
    std::string _pidFile;
    pid_t _pid = -1;
};

TEST_F(ProgramStartTest, ListingGuardsOutliveAStartThatHangsInTheEnumeration)
{
    {
        StoppedJackServer server;
        ASSERT_TRUE(server.running());
        ProgramRun hung;
        ASSERT_TRUE(hung.start(programPath(), {}, {{"DISPLAY", std::nullopt}, {"JACK_DEFAULT_SERVER", server.name()}},
                               testHome() + "/hung-output.txt"));
        ASSERT_TRUE(eventually([] { return holds(logMessages(dataHome()), "KE_ENGINE_INITIALIZE"); }, 10000));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_TRUE(hung.running());
        ASSERT_FALSE(holds(logMessages(dataHome()), "KE_ENGINE_INITIALIZE OK")) << "the enumeration did not hang";
        // Inside the enumeration both guards are already there.
        EXPECT_EQ(storedString(L"listingaudiodevices"), L"listing");
        EXPECT_EQ(storedString(L"listingmididevices"), L"listing");
        hung.signal(SIGKILL);
        hung.wait(5000);
    }

    const ProgramStart next = startProgram();
    EXPECT_TRUE(holds(next.messages, "Last audio devices listing failed or is not finished yet!"));
    EXPECT_TRUE(holds(next.messages, "Last MIDI devices listing failed or is not finished yet!"));
    // The headless message boxes say what they showed on standard error.
    EXPECT_NE(next.output.find("Please update your drivers or try removing some audio devices."), std::string::npos);
    EXPECT_NE(next.output.find("Please update your drivers or try removing some MIDI devices."), std::string::npos);
    expectCleanEnd(next);
    EXPECT_EQ(storedString(L"listingaudiodevices"), std::nullopt);
    EXPECT_EQ(storedString(L"listingmididevices"), std::nullopt);

    const ProgramStart after = startProgram();
    EXPECT_EQ(countPrefix(after.messages, "Last "), 0);
    EXPECT_EQ(after.output.find("[message box]"), std::string::npos) << after.output;
}

}  // namespace
