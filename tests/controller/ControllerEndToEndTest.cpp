// The controller module in the whole engine against the simulated controller (zef-sim) on
// the test JACK server: engineOpcode initialises the engine, plays the JACK device, enables
// the controller's two MIDI ports and adds the module (320); the test then acts as the
// configuration window does, on the application thread, while the audio thread services
// the controller. A JACK peer listens on the engine's MIDI output to see the bytes sent.
#include <gtest/gtest.h>

#include <jack/jack.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <KorvexEngine.h>

#include "EngineOp.h"
#include "JackDevices.h"
#include "MidiPeer.h"
#include "SimProcess.h"
#include "engine/EngineManager.h"
#include "engine/graph/GraphManager.h"
#include "engine/graph/ZefModule.h"
#include "runtime/TextConversion.h"

using namespace korvex;
using zefsimtest::Bytes;

namespace {

using korvex::test::op;
using korvex::test::arg;

// The configuration window: a flag; it remembers the model it was made for.
class Window : public ConfigurationView {
public:
    explicit Window(Zuna::Model* model) : model(model) {}
    void show(bool visible) override { shown = visible; }
    bool isShown() override { return shown; }
    Zuna::Model* model;
    std::atomic<bool> shown{true};
};

Window* window = nullptr;

ConfigurationView* makeWindow(const std::wstring&, Zuna::Model* model)
{
    window = new Window(model);
    return window;
}

// A view of the library: the last values the model handed it.
class TableView : public Zuna::View {
public:
    void onModelValue(int32_t) override {}
    void onModelParameters(const Zuna::ParameterRange&, const float* values, int32_t count) override
    {
        this->values.assign(values, values + count);
    }
    void onModelMessage(int32_t, int32_t, int32_t) override {}
    std::vector<float> values;
};

// "40 40 07" -> bytes.
Bytes hexBytes(const std::string& text)
{
    Bytes bytes;
    for (size_t at = 0; at + 2 <= text.size(); at += 3)
        bytes.push_back(static_cast<uint8_t>(std::stoul(text.substr(at, 2), nullptr, 16)));
    return bytes;
}

Bytes dumpOf(uint8_t block, const Bytes& values)
{
    Bytes dump;
    dump.reserve(values.size() + 8);
    for (uint8_t byte : {uint8_t(0xF0), uint8_t(0x47), uint8_t(0x7F), uint8_t(0x6D), block, uint8_t(0x00),
                         static_cast<uint8_t>(values.size())})
        dump.push_back(byte);
    for (uint8_t value : values)
        dump.push_back(value);
    dump.push_back(0xF7);
    return dump;
}

Bytes readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool eventually(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

std::vector<Bytes> nrpn(int32_t number, uint8_t value, uint8_t channel = 0)
{
    const uint8_t status = static_cast<uint8_t>(0xB0 | channel);
    return {{status, 0x63, static_cast<uint8_t>(number >> 4)},
            {status, 0x62, static_cast<uint8_t>(number & 0x0F)},
            {status, 0x06, value}};
}

// One engine session for the whole program, as the product has one per process (the
// MIDI device factory keeps the ports of the first enumeration until the process ends).
// The tests share the controller and the session; each starts from the state the one
// before it left, and reads the controller's state rather than assuming it.
class ControllerEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Short, so that the port names stay within the 31 bytes of a MIDI port name.
        clientName = zefsimtest::uniqueClientName("zf");
        sim = new zefsimtest::SimProcess();
        peer = new zefsimtest::MidiPeer();
        ASSERT_TRUE(sim->start({"--client-name", clientName, "--firmware", "12.34"})) << "zef-sim did not start";
        simInput = sim->readyValue("input");
        simOutput = sim->readyValue("output");
        factory = sim->state();
        ASSERT_TRUE(peer->open(zefsimtest::uniqueClientName("zfpeer")));

        ASSERT_EQ(op(KE_ENGINE_INITIALIZE), KE_RESULT_DONE);
        chooseJackDevice();
        enableControllerPorts();
        ASSERT_EQ(op(KE_ENGINE_AUDIO_START), KE_RESULT_DONE);
        ZefModule::setViewMaker(makeWindow);
        window = nullptr;
        EXPECT_EQ(op(KE_ENGINE_CUSTOM_MODULE_ADD), KE_RESULT_UNHANDLED);
        listenToTheEngine();
        ready = true;
    }

    static void TearDownTestSuite()
    {
        op(KE_ENGINE_AUDIO_STOP);
        op(KE_ENGINE_SHUTDOWN);
        ZefModule::setViewMaker(nullptr);
        window = nullptr;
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

    void TearDown() override
    {
        if (module() != nullptr)
            module()->removeView(&view);
    }

    static void chooseJackDevice()
    {
        ASSERT_TRUE(korvex::test::chooseJackSystemDevice()) << "the JACK server is an audio device";
    }

    // The simulated controller's output is our input, its input our output.
    static void enableControllerPorts()
    {
        for (int32_t direction : {0, 1}) {
            int32_t count = 0;
            ASSERT_EQ(op(KE_ENGINE_MIDIDEVICE_LIST, 0, arg(&count), 0, direction), KE_RESULT_DONE);
            std::vector<MIDIDeviceRecord> records(static_cast<size_t>(count));
            ASSERT_EQ(op(KE_ENGINE_MIDIDEVICE_LIST, arg(records.data()), arg(&count), count, direction),
                      KE_RESULT_DONE);
            const std::string wanted = direction == 0 ? simOutput : simInput;
            int32_t id = -1;
            std::string listed;
            for (const MIDIDeviceRecord& record : records) {
                listed += std::string(" [") + record.name + "]";
                if (std::string(record.name).find(wanted) != std::string::npos)
                    id = record.id;
            }
            ASSERT_GE(id, 0) << wanted << " is not among" << listed;
            ASSERT_EQ(op(KE_ENGINE_MIDIDEVICE_ENABLE, 0, 0, id, 0), KE_RESULT_DONE);
        }
    }

    // Connects the peer's input to every port that feeds the controller's input: the
    // engine's MIDI output.
    static void listenToTheEngine()
    {
        jack_client_t* client = peer->client();
        jack_port_t* input = jack_port_by_name(client, simInput.c_str());
        ASSERT_NE(input, nullptr);
        const char** feeding = jack_port_get_all_connections(client, input);
        ASSERT_NE(feeding, nullptr) << "the engine's output is connected to the controller";
        const std::string ours = std::string(jack_get_client_name(client)) + ":in";
        for (const char** name = feeding; *name != nullptr; ++name)
            EXPECT_EQ(jack_connect(client, *name, ours.c_str()), 0);
        jack_free(feeding);
        ASSERT_TRUE(eventually([&] { return jack_port_connected(jack_port_by_name(client, ours.c_str())) > 0; }));
    }

    // Connects the peer's output to the port given and waits for the connection.
    void talkTo(const std::string& port)
    {
        jack_client_t* client = peer->client();
        const std::string ours = std::string(jack_get_client_name(client)) + ":out";
        ASSERT_EQ(jack_connect(client, ours.c_str(), port.c_str()), 0) << port;
        ASSERT_TRUE(eventually([&] { return jack_port_connected(jack_port_by_name(client, ours.c_str())) > 0; }));
    }

    // The engine's MIDI input: the port the controller's output feeds.
    std::string engineInput()
    {
        jack_client_t* client = peer->client();
        const char** fed = jack_port_get_all_connections(client, jack_port_by_name(client, simOutput.c_str()));
        std::string name = fed != nullptr && fed[0] != nullptr ? fed[0] : "";
        jack_free(fed);
        return name;
    }

    static ZefModule* module() { return dynamic_cast<ZefModule*>(window != nullptr ? window->model : nullptr); }

    void show() { ASSERT_TRUE(EngineManager::getInstance()->getGraph()->showCustomModuleUI(0, nullptr)); }

    std::vector<float> table()
    {
        module()->notifyViews();
        return view.values;
    }

    void set(int32_t number, float value) { module()->setParameter({0, uint16_t(number)}, value); }
    void command(const char* name, const std::string& value)
    {
        module()->onCTRLCommand(0, name, toWide(value).c_str(), 0);
    }

    std::string state(const std::string& key) { return sim->state()[key]; }

    // The table's bytes of a block as the controller would hold them.
    Bytes tableBytes(int32_t first, int32_t count)
    {
        const std::vector<float> values = table();
        Bytes bytes;
        for (int32_t i = 0; i < count; ++i)
            bytes.push_back(ZefModule::encodeParameter(first + i, values[size_t(first + i)]));
        return bytes;
    }

    // Shows the window and waits until both set-ups and the firmware are in the table.
    // The table holds what the controller answered to this refresh. An answer to an
    // earlier refresh may still be on its way and would overwrite a matching table with
    // older values; it left the controller before this refresh's requests reached it, so
    // once the controller has counted them and its answers had time to arrive, nothing
    // older is left to come.
    void showAndWaitForTheAnswers()
    {
        const int requestsBefore = std::stoi(state("dumpRequests"));
        show();
        ASSERT_NE(module(), nullptr);
        module()->addView(&view);
        ASSERT_TRUE(eventually([&] { return std::stoi(state("dumpRequests")) >= requestsBefore + 2; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(eventually([&] { return std::abs(table()[48] - 12.34f) < 1e-4; })) << "firmware reported";
        ASSERT_TRUE(eventually([&] {
            return tableBytes(0, 6) == hexBytes(state("sensor")) &&
                   tableBytes(32, 11) == hexBytes(state("controller"));
        }));
    }

    std::string testFile(const std::string& name)
    {
        const char* home = std::getenv("KX_TEST_HOME");
        const std::string folder = std::string(home != nullptr ? home : "/tmp") + "/" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(folder);
        return folder + "/" + name;
    }

    static inline zefsimtest::SimProcess* sim = nullptr;
    static inline zefsimtest::MidiPeer* peer = nullptr;
    static inline std::string clientName;
    static inline std::string simInput;
    static inline std::string simOutput;
    static inline std::map<std::string, std::string> factory;
    static inline bool ready = false;
    TableView view;
};

TEST_F(ControllerEndToEnd, ShowingTheWindowAsksTheControllerAndItsAnswersFillTheTable)
{
    if (window != nullptr)
        GTEST_SKIP() << "only the window's first showing starts from a controller nobody asked";
    // Nothing is exchanged before the window is shown.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(peer->take().empty());
    EXPECT_EQ(state("identityRequests"), "0");

    show();
    const std::vector<zefsimtest::MidiPeer::Message> received = peer->waitFor(12);
    ASSERT_GE(received.size(), 12u);
    const std::vector<Bytes> expected = {
        nrpn(20, 32)[0], nrpn(20, 32)[1], nrpn(20, 32)[2], {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7},
        nrpn(20, 32)[0], nrpn(20, 32)[1], nrpn(20, 32)[2], {0xF0, 0x47, 0x7F, 0x6D, 0x42, 0x00, 0x00, 0xF7},
        nrpn(20, 32)[0], nrpn(20, 32)[1], nrpn(20, 32)[2], {0xF0, 0x47, 0x7F, 0x6D, 0x40, 0x00, 0x00, 0xF7}};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(received[i].bytes, expected[i]) << "message " << i;

    module()->addView(&view);
    ASSERT_TRUE(eventually([&] { return std::abs(table()[48] - 12.34f) < 1e-4; })) << "firmware in parameter 48";
    ASSERT_TRUE(eventually([&] { return tableBytes(0, 6) == hexBytes(factory["sensor"]); }));
    EXPECT_EQ(tableBytes(32, 11), hexBytes(factory["controller"]));
    EXPECT_EQ(state("identityRequests"), "1");
    EXPECT_EQ(state("dumpRequests"), "2");
    // After the answers were parsed the mode goes back to 0.4.
    EXPECT_TRUE(eventually([&] { return state("mode") == "16"; }));

    EXPECT_EQ(state("rejected"), "0") << state("lastRejected");

    // A second module is refused by the graph; the first goes on.
    EXPECT_EQ(op(KE_ENGINE_CUSTOM_MODULE_ADD), KE_RESULT_UNHANDLED);
    EXPECT_TRUE(module()->isUIShown());
}

// More System Exclusive than one block's take holds piles up while the window is hidden:
// the input is drained, and the controller's next answers still reach the table.
TEST_F(ControllerEndToEnd, AnInputThatHeldTooMuchIsDrainedAndAnswersGetThrough)
{
    showAndWaitForTheAnswers();
    window->show(false);
    const std::string input = engineInput();
    ASSERT_FALSE(input.empty());
    talkTo(input);
    talkTo(simInput);

    // The controller changes behind the module's back, and 600 bytes of another maker's
    // messages wait in the engine's input.
    peer->send(nrpn(33, 0x33));
    ASSERT_TRUE(eventually([&] { return hexBytes(state("controller"))[1] == 0x33; }));
    std::vector<Bytes> foreign(20, Bytes(30, 0x01));
    for (Bytes& message : foreign) {
        message.front() = 0xF0;
        message[1] = 0x41;
        message.back() = 0xF7;
    }
    peer->send(foreign);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    show();
    EXPECT_TRUE(eventually([&] { return tableBytes(32, 11) == hexBytes(state("controller")); }))
        << "table " << int(tableBytes(32, 11)[1]) << ", controller " << state("controller");
}

TEST_F(ControllerEndToEnd, ParameterChangesAndResetsChangeTheController)
{
    showAndWaitForTheAnswers();
    const std::string dumpsBefore = state("dumpRequests");

    set(33, 5.0f);
    set(1, 0.5f);
    set(4, 1.0f);
    ASSERT_TRUE(eventually([&] { return hexBytes(state("controller"))[1] == 5; }));
    ASSERT_TRUE(eventually([&] { return hexBytes(state("sensor"))[1] == 0x40 && hexBytes(state("sensor"))[4] == 15; }));

    // 47: the controller default file, then the module asks again.
    set(47, 1.0f);
    const Bytes controllerDefaults = readFile(std::string(std::getenv("KX_DATA_DIR")) + "/ControllerSetupDefaults.syx");
    ASSERT_EQ(controllerDefaults.size(), 19u);
    ASSERT_TRUE(eventually([&] {
        return hexBytes(state("controller")) == Bytes(controllerDefaults.begin() + 7, controllerDefaults.end() - 1);
    }));
    EXPECT_TRUE(eventually([&] { return std::stoi(state("dumpRequests")) >= std::stoi(dumpsBefore) + 2; }));
    EXPECT_TRUE(eventually([&] { return tableBytes(32, 11) == hexBytes(state("controller")); }));

    // 15: both defaults.
    set(33, 9.0f);
    set(2, 0.1f);
    ASSERT_TRUE(eventually([&] { return hexBytes(state("controller"))[1] == 9; }));
    set(15, 1.0f);
    const Bytes sensorDefaults = readFile(std::string(std::getenv("KX_DATA_DIR")) + "/SensorSetupDefaults.syx");
    ASSERT_TRUE(eventually([&] {
        return hexBytes(state("sensor")) == Bytes(sensorDefaults.begin() + 7, sensorDefaults.end() - 1) &&
               hexBytes(state("controller"))[1] == controllerDefaults[8];
    }));

    // While the window is hidden, changes wait; shown again, they go out. (Once the
    // answers to the last refresh are in: an answer parsed before a queued change is sent
    // replaces the value the change sends.)
    ASSERT_TRUE(eventually([&] {
        return tableBytes(0, 6) == hexBytes(state("sensor")) && tableBytes(32, 11) == hexBytes(state("controller"));
    }));
    window->show(false);
    set(34, 77.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_NE(hexBytes(state("controller"))[2], 77);
    show();
    EXPECT_TRUE(eventually([&] { return hexBytes(state("controller"))[2] == 77; }))
        << "controller=" << state("controller") << " last=" << state("lastParameter")
        << " rejected=" << state("rejected") << " " << state("lastRejected");
}

TEST_F(ControllerEndToEnd, SavedFilesHoldTheControllerSetupAndLoadedFilesChangeIt)
{
    showAndWaitForTheAnswers();
    const Bytes sensor = hexBytes(state("sensor"));
    const Bytes controller = hexBytes(state("controller"));

    command("save:sen", testFile("sensor"));
    command("save:per", testFile("first"));
    command("save:con", testFile("second.syx"));
    EXPECT_EQ(readFile(testFile("sensor.syx")), dumpOf(0, sensor));
    EXPECT_EQ(readFile(testFile("first.syx")), dumpOf(2, controller));
    EXPECT_EQ(readFile(testFile("second.syx")), dumpOf(2, controller));
    EXPECT_EQ(readFile(testFile("sensor.syx")).size(), 14u);
    EXPECT_EQ(readFile(testFile("first.syx")).size(), 19u);

    // load:per takes 32 to 34 from the file, the rest from the table.
    const Bytes other = {0x03, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A};
    writeFile(testFile("other.syx"), dumpOf(2, other));
    command("load:per", testFile("other.syx"));
    Bytes expected = controller;
    std::copy(other.begin(), other.begin() + 3, expected.begin());
    ASSERT_TRUE(eventually([&] { return hexBytes(state("controller")) == expected; }));
    EXPECT_TRUE(eventually([&] { return tableBytes(32, 11) == expected; })) << "asked again after the load";

    // load:con takes 35 to 42 from the file, 32 to 34 from the table.
    command("load:con", testFile("first.syx"));
    Bytes back = expected;
    std::copy(controller.begin() + 3, controller.end(), back.begin() + 3);
    ASSERT_TRUE(eventually([&] { return hexBytes(state("controller")) == back; }));

    // load:sen sends the sensor file as it is.
    const Bytes sensorValues = {0x11, 0x12, 0x13, 0x14, 0x05, 0x16};
    writeFile(testFile("sensor2.syx"), dumpOf(0, sensorValues));
    command("load:sen", testFile("sensor2.syx"));
    ASSERT_TRUE(eventually([&] { return hexBytes(state("sensor")) == sensorValues; }));

    // A malformed file changes nothing on the controller.
    const std::string applied = state("dumpsApplied");
    Bytes bad = dumpOf(0, sensor);
    bad[6] = 0xFF;
    writeFile(testFile("bad.syx"), bad);
    command("load:sen", testFile("bad.syx"));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(state("dumpsApplied"), applied);
    EXPECT_EQ(hexBytes(state("sensor")), sensorValues);
    EXPECT_EQ(state("rejected"), "0");
}

}  // namespace
