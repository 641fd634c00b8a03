// End-to-end tests of zef-sim, the simulated controller: the program runs as its own
// process on the shared dummy JACK server; the test talks MIDI to it through a JACK
// client of its own and reads its state through its control commands.

#include "MidiPeer.h"
#include "SimProcess.h"

#include <gtest/gtest.h>

#include <jack/jack.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace zefsimtest {
namespace {

namespace fs = std::filesystem;

const Bytes kIdentityRequest{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
const Bytes kSensorDumpRequest{0xF0, 0x47, 0x7F, 0x6D, 0x40, 0x00, 0x00, 0xF7};
const Bytes kControllerDumpRequest{0xF0, 0x47, 0x7F, 0x6D, 0x42, 0x00, 0x00, 0xF7};
const Bytes kFactorySensorFile{0xF0, 0x47, 0x7F, 0x6D, 0x00, 0x00, 0x06, 0x40,
                               0x40, 0x40, 0x40, 0x07, 0x7F, 0xF7};
const Bytes kFactoryControllerFile{0xF0, 0x47, 0x7F, 0x6D, 0x02, 0x00, 0x0B, 0x00, 0x00, 0x40,
                                   0x78, 0x02, 0x7F, 0x00, 0x7F, 0x00, 0x7F, 0x7F, 0xF7};
const char* const kFactorySensor = "40 40 40 40 07 7F";
const char* const kFactoryController = "00 00 40 78 02 7F 00 7F 00 7F 7F";

std::string hex(const Bytes& bytes)
{
    std::string text;
    char digits[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
        text += (i ? " " : "") + std::string(digits);
    }
    return text;
}

// The three controller messages of one parameter change, as separate events.
std::vector<Bytes> parameterChange(int channel, int number, int value)
{
    const uint8_t status = uint8_t(0xB0 | channel);
    return {{status, 0x63, uint8_t(number >> 4)},
            {status, 0x62, uint8_t(number & 0x0F)},
            {status, 0x06, uint8_t(value)}};
}

Bytes withDevice(Bytes dump, uint8_t device)
{
    dump[2] = device;
    return dump;
}

std::string scratchPath(const std::string& name)
{
    const char* home = std::getenv("KX_TEST_HOME");
    const fs::path dir = fs::path(home ? home : "/tmp") / "zefsim";
    fs::create_directories(dir);
    return (dir / (std::to_string(getpid()) + "-" + name)).string();
}

std::string writeScript(const std::string& name, const std::string& text)
{
    const std::string path = scratchPath(name);
    std::ofstream(path) << text;
    return path;
}

Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::map<std::string, std::string> readStateFile(const std::string& path)
{
    std::map<std::string, std::string> values;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

unsigned count(const std::map<std::string, std::string>& state, const std::string& key)
{
    const auto found = state.find(key);
    return found == state.end() ? 0u : unsigned(std::stoul(found->second));
}

// A simulated controller and a peer wired to it.
class Wired {
public:
    bool start(const std::vector<std::string>& extra = {})
    {
        std::vector<std::string> arguments{"--client-name", uniqueClientName("zst")};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return sim.start(arguments) && peer.open(uniqueClientName("zsp")) &&
               peer.connect(sim.readyValue("input"), sim.readyValue("output"));
    }

    // Sends and waits until the state satisfies the condition; returns that state (or
    // the last one seen when it never did).
    std::map<std::string, std::string>
    sendAndWait(const std::vector<Bytes>& events,
                const std::function<bool(const std::map<std::string, std::string>&)>& done)
    {
        peer.send(events);
        std::map<std::string, std::string> state;
        for (int i = 0; i < 300; ++i) {
            state = sim.state();
            if (done(state))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return state;
    }

    // Sends, expects the given counter to grow, and returns the state once the
    // controller has taken everything sent (an identity request behind the events
    // serves as the marker: the controller reads its input in order).
    std::map<std::string, std::string> sendAndCount(const std::vector<Bytes>& events,
                                                    const std::string& counter)
    {
        const unsigned before = count(sim.state(), counter);
        sendAndWait(events, [&](const auto& s) { return count(s, counter) > before; });
        sync();
        auto state = sim.state();
        EXPECT_GT(count(state, counter), before) << counter;
        return state;
    }

    void sync() { EXPECT_EQ(ask(kIdentityRequest).size(), 35u); }

    // Sends one request and returns the single reply (empty when none arrived).
    Bytes ask(const Bytes& request)
    {
        peer.take();
        peer.send(request);
        const auto replies = peer.waitFor(1);
        return replies.empty() ? Bytes() : replies.front().bytes;
    }

    SimProcess sim;
    MidiPeer peer;
};

class ZefSimTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(wired.start({"--firmware", "12.34"})); }
    void TearDown() override
    {
        wired.sim.command("quit");
        EXPECT_EQ(wired.sim.wait(5000), 0);
    }
    Wired wired;
};

TEST_F(ZefSimTest, IdentityRequestGetsThirtyFiveByteReplyWithFirmware)
{
    Bytes expected{0xF0, 0x7E, 0x00, 0x06, 0x02, 0x47, 0x6D, 0x00, 0x01, 0x01, 0x02, 0x03, 0x04};
    expected.resize(34, 0x00);
    expected.push_back(0xF7);
    const Bytes reply = wired.ask(kIdentityRequest);
    ASSERT_EQ(reply.size(), 35u);
    EXPECT_EQ(hex(reply), hex(expected));
    // The host reads the version from bytes 9 to 12: tens, units, tenths, hundredths.
    const float version = reply[9] * 10.0f + reply[10] + reply[11] * 0.1f + reply[12] * 0.01f;
    EXPECT_NEAR(version, 12.34f, 1e-4f);
    EXPECT_EQ(wired.sim.state()["identityRequests"], "1");
}

TEST_F(ZefSimTest, RequestsForAnotherDeviceOrMalformedGetNoReply)
{
    struct Case {
        const char* name;
        Bytes request;
        const char* counter;
    } cases[] = {
        {"identity request for device 5", {0xF0, 0x7E, 0x05, 0x06, 0x01, 0xF7}, "notForMe"},
        {"identity request with a spare byte", {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0x00, 0xF7}, "rejected"},
        {"dump request for block 1", {0xF0, 0x47, 0x7F, 0x6D, 0x41, 0x00, 0x00, 0xF7}, "rejected"},
        {"dump request with a count", {0xF0, 0x47, 0x7F, 0x6D, 0x40, 0x00, 0x01, 0xF7}, "rejected"},
        {"dump request for device 3", {0xF0, 0x47, 0x03, 0x6D, 0x40, 0x00, 0x00, 0xF7}, "notForMe"},
    };
    const Bytes markerReply = withDevice(kFactorySensorFile, 0x00);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const unsigned before = count(wired.sim.state(), c.counter);
        // The controller answers in order: a reply to the bad request would come first.
        wired.peer.take();
        wired.peer.send({c.request, kSensorDumpRequest});
        const auto replies = wired.peer.waitFor(1);
        ASSERT_FALSE(replies.empty());
        EXPECT_EQ(hex(replies.front().bytes), hex(markerReply));
        EXPECT_EQ(count(wired.sim.state(), c.counter), before + 1);
    }
    const auto state = wired.sim.state();
    EXPECT_EQ(state.at("identityRequests"), "0");
    EXPECT_EQ(state.at("dumpRequests"), std::to_string(std::size(cases)));
}

TEST_F(ZefSimTest, DumpRequestsAnswerWithEachBlock)
{
    // The controller's own dumps carry its channel (0) as the device byte.
    EXPECT_EQ(hex(wired.ask(kSensorDumpRequest)), hex(withDevice(kFactorySensorFile, 0x00)));
    EXPECT_EQ(hex(wired.ask(kControllerDumpRequest)), hex(withDevice(kFactoryControllerFile, 0x00)));
    EXPECT_EQ(wired.sim.state()["dumpRequests"], "2");
}

TEST_F(ZefSimTest, ParameterChangesChangeTheSetUps)
{
    struct Case {
        int number;
        int value;
        const char* key;
        const char* expected;
    } cases[] = {
        {0, 0x00, "sensor", "00 40 40 40 07 7F"},
        {5, 0x12, "sensor", "00 40 40 40 07 12"},
        {4, 0x0F, "sensor", "00 40 40 40 0F 12"},
        {20, 32, "mode", "32"},
        {20, 16, "mode", "16"},
        {34, 0x01, "controller", "00 00 01 78 02 7F 00 7F 00 7F 7F"},
        {38, 119, "controller", "00 00 01 78 02 7F 77 7F 00 7F 7F"},
        {42, 0x00, "controller", "00 00 01 78 02 7F 77 7F 00 7F 00"},
    };
    unsigned changes = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("parameter " + std::to_string(c.number));
        const auto state = wired.sendAndCount(parameterChange(0, c.number, c.value), "parameterChanges");
        EXPECT_EQ(state.at(c.key), c.expected);
        EXPECT_EQ(state.at("lastParameter"),
                  std::to_string(c.number) + " " + std::to_string(c.value) + " 0");
        EXPECT_EQ(count(state, "parameterChanges"), ++changes);
    }
    // What the controller now reports is what it was sent.
    EXPECT_EQ(hex(wired.ask(kSensorDumpRequest)), "F0 47 00 6D 00 00 06 00 40 40 40 0F 12 F7");
    EXPECT_EQ(hex(wired.ask(kControllerDumpRequest)),
              "F0 47 00 6D 02 00 0B 00 00 01 78 02 7F 77 7F 00 7F 00 F7");
    EXPECT_EQ(wired.sim.state()["rejected"], "0");
}

TEST_F(ZefSimTest, ChannelParameterMovesTheDeviceByte)
{
    auto state = wired.sendAndCount(parameterChange(0, 32, 5), "parameterChanges");
    EXPECT_EQ(state.at("channel"), "5");
    EXPECT_EQ(wired.ask(kIdentityRequest).at(2), 0x05);
    const Bytes dump = wired.ask(kControllerDumpRequest);
    ASSERT_EQ(dump.size(), 19u);
    EXPECT_EQ(dump[2], 0x05);
    EXPECT_EQ(dump[7], 0x05);
    // Requests addressed to the channel are answered, to another one not.
    EXPECT_EQ(wired.ask({0xF0, 0x47, 0x05, 0x6D, 0x40, 0x00, 0x00, 0xF7}).size(), 14u);
    wired.peer.take();
    wired.peer.send({{0xF0, 0x47, 0x00, 0x6D, 0x40, 0x00, 0x00, 0xF7}, kIdentityRequest});
    const auto replies = wired.peer.waitFor(1);
    ASSERT_FALSE(replies.empty());
    EXPECT_EQ(replies.front().bytes.size(), 35u); // the identity reply, no dump before it
    EXPECT_EQ(wired.sim.state()["notForMe"], "1");

    // Parameter changes are taken on every channel (the host may still use the old one).
    state = wired.sendAndCount(parameterChange(3, 1, 0x11), "parameterChanges");
    EXPECT_EQ(state.at("sensor"), "40 11 40 40 07 7F");
    EXPECT_EQ(state.at("lastParameter"), "1 17 3");

    // A value that is no channel is kept in the set-up but does not move the channel.
    state = wired.sendAndCount(parameterChange(5, 32, 20), "parameterChanges");
    EXPECT_EQ(state.at("controller").substr(0, 2), "14");
    EXPECT_EQ(state.at("channel"), "5");
}

TEST_F(ZefSimTest, MalformedParameterChangesLeaveTheStateAlone)
{
    struct Case {
        const char* name;
        std::vector<Bytes> events;
        const char* counter;
        const char* lastRejected;
    } cases[] = {
        {"number's low part above 15", {{0xB0, 0x63, 0x00}, {0xB0, 0x62, 0x10}, {0xB0, 0x06, 0x01}},
         "rejected", "parameter number low part above 15"},
        {"value byte with its top bit set", {{0xB1, 0x63, 0x00}, {0xB1, 0x62, 0x01}, {0xB1, 0x06, 0xC0}},
         "rejected", "incomplete message"},
        {"status B0 | 7F (a channel that is no channel)",
         {{0xFF, 0x63, 0x00}, {0xFF, 0x62, 0x01}, {0xFF, 0x06, 0x10}}, "rejected",
         "data byte without status"},
        {"value without a number", {{0xB7, 0x06, 0x10}}, "rejected", "value without parameter number"},
        {"value after a registered number", {{0xB2, 0x63, 0x00}, {0xB2, 0x62, 0x01}, {0xB2, 0x65, 0x00},
                                             {0xB2, 0x64, 0x00}, {0xB2, 0x06, 0x10}},
         "rejected", "value without parameter number"},
        {"parameter 300 (beyond 8 bits)", parameterChange(0, 300, 0x10), "unknownParameters", "none"},
        {"parameter 44 (300 cut to 8 bits)", parameterChange(0, 300 & 0xFF, 0x10), "unknownParameters",
         "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto state = wired.sendAndCount(c.events, c.counter);
        EXPECT_EQ(state.at("sensor"), kFactorySensor);
        EXPECT_EQ(state.at("controller"), kFactoryController);
        EXPECT_EQ(state.at("channel"), "0");
        EXPECT_EQ(state.at("parameterChanges"), "0");
        if (std::string(c.counter) == "rejected") {
            EXPECT_EQ(state.at("lastRejected"), c.lastRejected);
        }
    }
    EXPECT_EQ(wired.sim.state()["lastParameter"], "44 16 0");
}

TEST_F(ZefSimTest, SetUpDumpsChangeTheState)
{
    const Bytes controller{0xF0, 0x47, 0x7F, 0x6D, 0x02, 0x00, 0x0B, 0x01, 0x02, 0x03, 0x04,
                           0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0xF7};
    auto state = wired.sendAndCount({controller}, "dumpsApplied");
    EXPECT_EQ(state.at("controller"), "01 02 03 04 05 06 07 08 09 0A 0B");
    EXPECT_EQ(state.at("channel"), "1");

    // Only the first part of the controller set-up (parameters 32 to 34), from device 1.
    const Bytes firstPart{0xF0, 0x47, 0x01, 0x6D, 0x02, 0x00, 0x03, 0x00, 0x10, 0x20, 0xF7};
    state = wired.sendAndCount({firstPart}, "dumpsApplied");
    EXPECT_EQ(state.at("controller"), "00 10 20 04 05 06 07 08 09 0A 0B");
    EXPECT_EQ(state.at("channel"), "0");

    // Both set-ups in one send, as a file holding two dumps would go out.
    Bytes both{0xF0, 0x47, 0x7F, 0x6D, 0x00, 0x00, 0x06, 0x11, 0x12, 0x13, 0x14, 0x05, 0x16, 0xF7};
    both.insert(both.end(), kFactoryControllerFile.begin(), kFactoryControllerFile.end());
    state = wired.sendAndWait({both}, [](const auto& s) { return count(s, "dumpsApplied") >= 4; });
    EXPECT_EQ(state.at("sensor"), "11 12 13 14 05 16");
    EXPECT_EQ(state.at("controller"), kFactoryController);

    // A dump split over two events, a real-time byte inside it.
    state = wired.sendAndCount({{0xF0, 0x47, 0x7F, 0x6D, 0x00, 0x00, 0x06, 0x21, 0xF8, 0x22},
                                {0x23, 0x24, 0x25, 0x26, 0xF7}},
                               "dumpsApplied");
    EXPECT_EQ(state.at("sensor"), "21 22 23 24 25 26");
    EXPECT_EQ(hex(wired.ask(kSensorDumpRequest)), "F0 47 00 6D 00 00 06 21 22 23 24 25 26 F7");
    EXPECT_EQ(wired.sim.state()["rejected"], "0");
}

TEST_F(ZefSimTest, BadDumpsAreRefusedWhole)
{
    struct Case {
        const char* name;
        std::vector<Bytes> events;
        const char* counter;
    } cases[] = {
        {"count 6 with 5 values", {{0xF0, 0x47, 0x7F, 0x6D, 0x00, 0x00, 0x06, 1, 2, 3, 4, 5, 0xF7}}, "rejected"},
        {"7 values for the sensor block",
         {{0xF0, 0x47, 0x7F, 0x6D, 0x00, 0x00, 0x07, 1, 2, 3, 4, 5, 6, 7, 0xF7}}, "rejected"},
        {"no values", {{0xF0, 0x47, 0x7F, 0x6D, 0x02, 0x00, 0x00, 0xF7}}, "rejected"},
        {"block 1", {{0xF0, 0x47, 0x7F, 0x6D, 0x01, 0x00, 0x02, 1, 2, 0xF7}}, "rejected"},
        {"value 0x80", {{0xF0, 0x47, 0x7F, 0x6D, 0x00, 0x00, 0x06, 1, 2, 0x80, 4, 5, 6, 0xF7}}, "rejected"},
        {"no end, then another message",
         {{0xF0, 0x47, 0x7F, 0x6D, 0x00, 0x00, 0x06, 1, 2, 3, 4, 5, 6}, {0x90, 0x40, 0x00}}, "rejected"},
        {"another command tag", {{0xF0, 0x47, 0x7F, 0x6E, 0x00, 0x00, 0x06, 1, 2, 3, 4, 5, 6, 0xF7}}, "rejected"},
        {"device 3", {{0xF0, 0x47, 0x03, 0x6D, 0x00, 0x00, 0x06, 1, 2, 3, 4, 5, 6, 0xF7}}, "notForMe"},
        {"another maker", {{0xF0, 0x41, 0x7F, 0x6D, 0x00, 0x00, 0x06, 1, 2, 3, 4, 5, 6, 0xF7}}, "notForMe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto state = wired.sendAndCount(c.events, c.counter);
        EXPECT_EQ(state.at("sensor"), kFactorySensor);
        EXPECT_EQ(state.at("controller"), kFactoryController);
        EXPECT_EQ(state.at("dumpsApplied"), "0");
    }
    // Longer than any message the controller takes.
    Bytes tooLong{0xF0, 0x47, 0x7F, 0x6D, 0x00, 0x00, 0x06};
    tooLong.resize(600, 0x01);
    tooLong.push_back(0xF7);
    const auto state = wired.sendAndCount({tooLong}, "rejected");
    EXPECT_EQ(state.at("lastRejected"), "System Exclusive message too long");
    EXPECT_EQ(state.at("sensor"), kFactorySensor);
    // Nothing above stopped it from answering.
    EXPECT_EQ(wired.ask(kSensorDumpRequest).size(), 14u);
}

TEST_F(ZefSimTest, PhrasePlaysNotesAndBreathInOrderAndOnTime)
{
    const std::string script = writeScript("phrase.txt",
                                           "# a short phrase\n"
                                           "0 breath 0\n"
                                           "10 on 60 90\n"
                                           "10 breath 0 100 100 20   # a curve\n"
                                           "150 off 60\n"
                                           "150 on 62\n"
                                           "300 breath 100 0 50 25\n"
                                           "360 off 62\n");
    const struct {
        int ms;
        Bytes bytes;
    } expected[] = {
        {0, {0xB0, 2, 0}},   {10, {0x90, 60, 90}}, {10, {0xB0, 2, 0}},   {30, {0xB0, 2, 20}},
        {50, {0xB0, 2, 40}}, {70, {0xB0, 2, 60}},  {90, {0xB0, 2, 80}},  {110, {0xB0, 2, 100}},
        {150, {0x80, 60, 0}}, {150, {0x90, 62, 100}}, {300, {0xB0, 2, 100}}, {325, {0xB0, 2, 50}},
        {350, {0xB0, 2, 0}}, {360, {0x80, 62, 0}},
    };
    const auto reply = wired.sim.command("play " + script);
    ASSERT_FALSE(reply.empty());
    EXPECT_EQ(reply.back(), "ok 14 events");
    EXPECT_EQ(wired.sim.command("play " + script).back(), "error a phrase is still playing");

    const auto received = wired.peer.waitFor(std::size(expected), 5000);
    ASSERT_EQ(received.size(), std::size(expected));
    const double framesPerMs = jack_get_sample_rate(wired.peer.client()) / 1000.0;
    const double period = jack_get_buffer_size(wired.peer.client());
    size_t exactGaps = 0;
    for (size_t i = 0; i < received.size(); ++i) {
        SCOPED_TRACE("event " + std::to_string(i));
        EXPECT_EQ(hex(received[i].bytes), hex(expected[i].bytes));
        if (i == 0)
            continue;
        // Each gap to the event before is exact to the frame; a late block of a loaded
        // server may stretch one gap, never by more than a period.
        const double gap = double(int32_t(received[i].frame - received[i - 1].frame));
        const double wanted = (expected[i].ms - expected[i - 1].ms) * framesPerMs;
        EXPECT_NEAR(gap, wanted, period);
        exactGaps += std::abs(gap - wanted) <= 1.0 ? 1 : 0;
    }
    EXPECT_GE(exactGaps, received.size() - 2);
    for (int i = 0; i < 100 && wired.sim.state()["playing"] != "0"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto state = wired.sim.state();
    EXPECT_EQ(state.at("playing"), "0");
    EXPECT_EQ(state.at("phrasesPlayed"), "1");
}

TEST_F(ZefSimTest, PhraseGoesOutOnTheControllersChannel)
{
    wired.sendAndCount(parameterChange(0, 32, 9), "parameterChanges");
    wired.peer.take();
    const std::string script = writeScript("channel.txt", "0 breath 64\n5 on 70 1\n20 off 70\n");
    EXPECT_EQ(wired.sim.command("play " + script).back(), "ok 3 events");
    const auto received = wired.peer.waitFor(3);
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(hex(received[0].bytes), "B9 02 40");
    EXPECT_EQ(hex(received[1].bytes), "99 46 01");
    EXPECT_EQ(hex(received[2].bytes), "89 46 00");
}

TEST_F(ZefSimTest, BadCommandsAndScriptsAreAnsweredWithErrors)
{
    struct Case {
        const char* name;
        std::string command;
        const char* reply;
    } cases[] = {
        {"unknown command", "bogus", "error unknown command bogus"},
        {"play without a file", "play", "error play needs a script file"},
        {"missing file", "play /nonexistent/phrase.txt", "error cannot open /nonexistent/phrase.txt"},
        {"note out of range", "play " + writeScript("bad1.txt", "0 on 60\n5 on 200\n"),
         "error line 2: note must be 0 to 127"},
        {"unknown event", "play " + writeScript("bad2.txt", "0 blow 3\n"), "error line 1: unknown event \"blow\""},
        {"negative time", "play " + writeScript("bad3.txt", "-5 on 60\n"),
         "error line 1: time must be a number of milliseconds from 0 to 3600000"},
        {"curve without duration", "play " + writeScript("bad4.txt", "0 breath 0 100\n"),
         "error line 1: breath curve needs <from> <to> <duration> [<step>]"},
        {"only comments", "play " + writeScript("bad5.txt", "# nothing\n\n"), "error the script has no events"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reply = wired.sim.command(c.command);
        ASSERT_FALSE(reply.empty());
        EXPECT_EQ(reply.back(), c.reply);
    }
    EXPECT_EQ(wired.sim.state()["playing"], "0");
}

TEST(ZefSimPorts, PortNamesCarryTheProductName)
{
    // The host's first-run search: "-" and "_" read as blanks, then "Zef USB" anywhere
    // in the name as listed (full or short name, cut to 31 bytes).
    auto matches = [](std::string name) {
        name = name.substr(0, 31);
        for (char& c : name)
            if (c == '-' || c == '_')
                c = ' ';
        return name.find("Zef USB") != std::string::npos;
    };
    MidiPeer lister;
    ASSERT_TRUE(lister.open(uniqueClientName("zsl")));
    for (const bool defaultName : {true, false}) {
        SCOPED_TRACE(defaultName ? "default client name" : "own client name");
        SimProcess sim;
        std::vector<std::string> arguments;
        if (!defaultName)
            arguments = {"--client-name", uniqueClientName("zst")};
        ASSERT_TRUE(sim.start(arguments));
        const std::string client = sim.readyValue("client");
        if (defaultName) {
            EXPECT_EQ(client.rfind("Zef USB", 0), 0u) << client;
        }
        const char** ports = jack_get_ports(lister.client(), ("^" + client + ":").c_str(),
                                            JACK_DEFAULT_MIDI_TYPE, 0);
        ASSERT_NE(ports, nullptr);
        int inputs = 0, outputs = 0;
        for (const char** port = ports; *port; ++port) {
            jack_port_t* handle = jack_port_by_name(lister.client(), *port);
            ASSERT_NE(handle, nullptr);
            const int flags = jack_port_flags(handle);
            inputs += (flags & JackPortIsInput) ? 1 : 0;
            outputs += (flags & JackPortIsOutput) ? 1 : 0;
            EXPECT_TRUE(flags & JackPortIsPhysical) << *port;
            EXPECT_TRUE(matches(*port)) << *port;
            EXPECT_TRUE(matches(jack_port_short_name(handle))) << *port;
        }
        jack_free(ports);
        EXPECT_EQ(inputs, 1);
        EXPECT_EQ(outputs, 1);
        sim.closeInput(); // the end of its input ends it
        EXPECT_EQ(sim.wait(5000), 0);
    }
}

TEST(ZefSimFirmware, FirmwareOptionSetsTheReplysVersionDigits)
{
    const struct {
        const char* text;
        Bytes digits;
    } valid[] = {{"12.34", {1, 2, 3, 4}}, {"1.2", {0, 1, 2, 0}}, {"7", {0, 7, 0, 0}}, {"0.05", {0, 0, 0, 5}},
                 {"99.99", {9, 9, 9, 9}}};
    for (const auto& c : valid) {
        SCOPED_TRACE(c.text);
        Wired wired;
        ASSERT_TRUE(wired.start({"--firmware", c.text}));
        const Bytes reply = wired.ask(kIdentityRequest);
        ASSERT_EQ(reply.size(), 35u);
        EXPECT_EQ(hex(Bytes(reply.begin() + 9, reply.begin() + 13)), hex(c.digits));
        wired.sim.command("quit");
        EXPECT_EQ(wired.sim.wait(5000), 0);
    }
    for (const char* text : {"100", "1.234", "abc", "-1", "1.", ".5", ""}) {
        SCOPED_TRACE(text);
        SimProcess sim;
        ASSERT_TRUE(sim.start({"--firmware", text}, false));
        EXPECT_EQ(sim.wait(5000), 2);
    }
}

TEST(ZefSimStateFile, StateIsWrittenOnSignalAndAtTheEnd)
{
    const std::string path = scratchPath("state.txt");
    fs::remove(path);
    Wired wired;
    ASSERT_TRUE(wired.start({"--state-file", path, "--print-state", "--no-control"}));

    wired.sim.signal(SIGUSR1);
    std::vector<std::string> printed;
    while (auto line = wired.sim.readLine(3000)) {
        printed.push_back(*line);
        if (*line == "end of state")
            break;
    }
    ASSERT_FALSE(printed.empty());
    EXPECT_EQ(printed.back(), "end of state");
    auto saved = readStateFile(path);
    EXPECT_EQ(saved["sensor"], kFactorySensor);
    EXPECT_EQ(saved["identityRequests"], "0");
    EXPECT_EQ(saved["client"], wired.sim.readyValue("client"));

    // The end of standard input does not end it with --no-control; a dump still works.
    wired.sim.closeInput();
    EXPECT_EQ(wired.ask(kIdentityRequest).size(), 35u);
    wired.peer.send(parameterChange(0, 2, 0x33));
    EXPECT_EQ(wired.ask(kIdentityRequest).size(), 35u); // taken in order: the change is in
    wired.sim.signal(SIGTERM);
    EXPECT_EQ(wired.sim.wait(5000), 0);
    saved = readStateFile(path);
    EXPECT_EQ(saved["identityRequests"], "2");
    EXPECT_EQ(saved["sensor"], "40 40 33 40 07 7F");
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST(ZefSimPlayOption, StartupPhraseWaitsForAConnection)
{
    const std::string script = writeScript("startup.txt", "0 breath 10\n0 on 64 80\n40 breath 90\n80 off 64\n");
    SimProcess sim;
    ASSERT_TRUE(sim.start({"--client-name", uniqueClientName("zst"), "--play", script}));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(sim.state()["playing"], "1");
    MidiPeer peer;
    ASSERT_TRUE(peer.open(uniqueClientName("zsp")));
    ASSERT_TRUE(peer.connect(sim.readyValue("input"), sim.readyValue("output")));
    const auto received = peer.waitFor(4);
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(hex(received[0].bytes), "B0 02 0A");
    EXPECT_EQ(hex(received[1].bytes), "90 40 50");
    EXPECT_EQ(hex(received[2].bytes), "B0 02 5A");
    EXPECT_EQ(hex(received[3].bytes), "80 40 00");
    sim.command("quit");
    EXPECT_EQ(sim.wait(5000), 0);

    // A script that does not parse ends the program before it joins the server.
    SimProcess bad;
    ASSERT_TRUE(bad.start({"--play", writeScript("startup-bad.txt", "0 on\n")}, false));
    EXPECT_EQ(bad.wait(5000), 2);
}

TEST(ZefSimDefaults, DefaultSetUpFilesHaveTheDumpLayout)
{
    const char* dataDir = std::getenv("KX_DATA_DIR");
    ASSERT_NE(dataDir, nullptr);
    const struct {
        const char* file;
        uint8_t block;
        size_t values;
        const Bytes& expected;
    } files[] = {{"SensorSetupDefaults.syx", 0x00, 6, kFactorySensorFile},
                 {"ControllerSetupDefaults.syx", 0x02, 11, kFactoryControllerFile}};

    const std::string written = scratchPath("defaults");
    fs::create_directories(written);
    SimProcess writer;
    ASSERT_TRUE(writer.start({"--write-defaults", written}, false));
    ASSERT_EQ(writer.wait(5000), 0);

    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        const Bytes bytes = readFile(std::string(dataDir) + "/" + f.file);
        ASSERT_EQ(bytes.size(), f.values + 8);
        EXPECT_EQ(hex(Bytes(bytes.begin(), bytes.begin() + 7)),
                  hex({0xF0, 0x47, 0x7F, 0x6D, f.block, 0x00, uint8_t(f.values)}));
        EXPECT_EQ(bytes.back(), 0xF7);
        for (size_t i = 1; i + 1 < bytes.size(); ++i)
            EXPECT_LT(bytes[i], 0x80) << "byte " << i;
        EXPECT_EQ(hex(bytes), hex(f.expected));
        EXPECT_EQ(hex(readFile(written + "/" + f.file)), hex(bytes));
    }

    // Sent as they are (as a reset sends them), the files put a changed controller back
    // to its factory set-up.
    Wired wired;
    ASSERT_TRUE(wired.start());
    wired.sendAndCount(parameterChange(0, 3, 0x01), "parameterChanges");
    wired.sendAndCount(parameterChange(0, 33, 0x02), "parameterChanges");
    const auto state = wired.sendAndWait(
        {readFile(std::string(dataDir) + "/" + files[0].file), readFile(std::string(dataDir) + "/" + files[1].file)},
        [](const auto& s) { return count(s, "dumpsApplied") >= 2; });
    EXPECT_EQ(state.at("sensor"), kFactorySensor);
    EXPECT_EQ(state.at("controller"), kFactoryController);
    wired.sim.command("quit");
    EXPECT_EQ(wired.sim.wait(5000), 0);
}

} // namespace
} // namespace zefsimtest
