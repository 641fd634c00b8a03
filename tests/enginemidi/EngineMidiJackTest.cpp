// MIDI devices end to end on the shared JACK dummy server: JACK MIDI clients of their own
// (kx-jack-midi-peer) are listed by KE_ENGINE_MIDIDEVICE_LIST, enabled, and play into the
// instrument slot's event list while the engine plays on the JACK audio device; the engine
// sends back to them. Other test programs may add ports to the server meanwhile, so ports
// are found by name.
//
// One engine session serves every test: the MIDI device factory lists the ports of the
// process's first initialisation, so the peers start before it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "AudioTestSupport.h"
#include "EngineMidiSupport.h"
#include "PeerProcess.h"
#include "engine/Instance.h"
#include "engine/devices/DeviceManager.h"
#include "engine/graph/GraphManager.h"

using namespace korvex;
using namespace korvex::miditest;
using korvex::audiotest::countContaining;
using korvex::audiotest::engineLogMessages;

namespace {

std::string hex(const std::vector<uint8_t>& bytes)
{
    std::string text;
    char one[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(one, sizeof(one), i != 0 ? " %02x" : "%02x", bytes[i]);
        text += one;
    }
    return text;
}

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class EngineMidiJack : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const std::string pid = std::to_string(getpid());
        // 29 bytes: "NAME:p1" and "NAME:p2" are both cut to "NAME:p" (31 bytes).
        twinClient = "kxe" + pid + "-";
        twinClient += std::string(29 - twinClient.size(), 't');
        twins = new PeerProcess({twinClient, "--out", "p1", "--out", "p2", "--in", "q1", "--in", "q2"});
        mainClient = "kxe" + pid + "-main";
        peer = new PeerProcess({mainClient, "--out", "o", "--in", "i"});
        ASSERT_TRUE(twins->ready());
        ASSERT_TRUE(peer->ready());

        ASSERT_EQ(op(KE_ENGINE_INITIALIZE), KE_RESULT_DONE);
        ASSERT_TRUE(chooseJackSystemDevice(256));
        Instance* instance = EngineManager::getInstance()->getEngineInstance();
        GraphManager* graph = GraphManager::getInstance();
        instrument = new RecordingInstrument(1 << 14);
        instrument->initialize(instance, instance->getDSPInfo());
        ASSERT_TRUE(graph->addInstrument(0, instrument));
        service = new ServiceModule();
        service->initialize(instance, instance->getDSPInfo());
        ASSERT_TRUE(graph->addCustomModule(0, service));
    }

    static void TearDownTestSuite()
    {
        op(KE_ENGINE_SHUTDOWN);  // the graph deletes the instrument and the service module
        delete peer;
        delete twins;
        peer = twins = nullptr;
    }

    void TearDown() override
    {
        uint8_t playing = 0;
        op(KE_ENGINE_AUDIO_ISPLAYING, arg(&playing));
        if (playing != 0)
            op(KE_ENGINE_AUDIO_STOP);
    }

    static int32_t inputId(const std::string& name) { return midiDeviceId(listMidiDevices(0), name); }
    static int32_t outputId(const std::string& name) { return midiDeviceId(listMidiDevices(1), name); }

    static bool waitForBlocks(uint64_t count)
    {
        const uint64_t first = instrument->blocks();
        return waitUntil([&] { return instrument->blocks() >= first + count; });
    }

    static inline std::string twinClient;
    static inline std::string mainClient;
    static inline PeerProcess* twins = nullptr;
    static inline PeerProcess* peer = nullptr;
    static inline RecordingInstrument* instrument = nullptr;
    static inline ServiceModule* service = nullptr;
};

TEST_F(EngineMidiJack, ListsThePeersPortsAsInputsAndOutputsWithUniqueNames)
{
    const std::vector<MIDIDeviceRecord> inputs = listMidiDevices(0);
    const std::vector<MIDIDeviceRecord> outputs = listMidiDevices(1);
    const std::vector<MIDIDeviceRecord> all = listMidiDevices(2);

    const std::string twin = twinClient + ":p";
    const std::string twinOut = twinClient + ":q";
    EXPECT_GE(midiDeviceId(inputs, twin + "(in)"), 0);
    EXPECT_GE(midiDeviceId(inputs, twin + "_1(in)"), 0);
    EXPECT_GE(midiDeviceId(outputs, twinOut + "(out)"), 0);
    EXPECT_GE(midiDeviceId(outputs, twinOut + "_1(out)"), 0);
    EXPECT_GE(midiDeviceId(inputs, mainClient + ":o(in)"), 0);
    EXPECT_GE(midiDeviceId(outputs, mainClient + ":i(out)"), 0);
    EXPECT_EQ(midiDeviceId(outputs, twin + "(in)"), -1) << "inputs are not listed as outputs";

    for (const MIDIDeviceRecord& record : inputs)
        EXPECT_TRUE(endsWith(record.name, "(in)")) << record.name;
    for (const MIDIDeviceRecord& record : outputs)
        EXPECT_TRUE(endsWith(record.name, "(out)")) << record.name;
    // Every output id comes before every input id, and "all" lists the outputs first.
    ASSERT_EQ(all.size(), inputs.size() + outputs.size());
    for (size_t i = 0; i < outputs.size(); ++i)
        EXPECT_EQ(all[i].id, outputs[i].id);
    for (const MIDIDeviceRecord& output : outputs)
        for (const MIDIDeviceRecord& input : inputs)
            EXPECT_LT(output.id, input.id);
    EXPECT_TRUE(listMidiDevices(3).empty());
    EXPECT_TRUE(listMidiDevices(-1).empty());

    // The list protocol: no place for the count, and a fill without one.
    EXPECT_EQ(op(KE_ENGINE_MIDIDEVICE_LIST, 0, 0, 0, 2), KE_RESULT_FAILED);
    MIDIDeviceRecord record{};
    std::memset(&record, 0x5a, sizeof(record));
    EXPECT_EQ(op(KE_ENGINE_MIDIDEVICE_LIST, arg(&record), 0, 1, 1), KE_RESULT_FAILED);
    EXPECT_EQ(record.id, outputs.front().id);
    EXPECT_STREQ(record.name, outputs.front().name);

    const std::string line = "interf:*Windows* " + mainClient + ":o(in)";
    EXPECT_EQ(countContaining(engineLogMessages(), line), 1);
}

TEST_F(EngineMidiJack, EnableGetAndDisableFollowTheGraph)
{
    const int32_t in = inputId(twinClient + ":p(in)");
    const int32_t out = outputId(twinClient + ":q(out)");
    ASSERT_GE(in, 0);
    ASSERT_GE(out, 0);
    int32_t got = 7;
    EXPECT_EQ(op(KE_ENGINE_MIDIDEVICE_GET, arg(&got), 0, in), KE_RESULT_DONE);
    EXPECT_EQ(got, -1);
    EXPECT_EQ(op(KE_ENGINE_MIDIDEVICE_GET, 0, 0, in), KE_RESULT_FAILED);

    EXPECT_EQ(op(KE_ENGINE_MIDIDEVICE_ENABLE, 0, 0, in, 1), KE_RESULT_DONE);
    EXPECT_EQ(op(KE_ENGINE_MIDIDEVICE_ENABLE, 0, 0, out, 0), KE_RESULT_DONE) << "0 enables too";
    EXPECT_EQ(op(KE_ENGINE_MIDIDEVICE_ENABLE, 0, 0, in, 1), KE_RESULT_FAILED) << "already in use";
    EXPECT_EQ(op(KE_ENGINE_MIDIDEVICE_GET, arg(&got), 0, in), KE_RESULT_DONE);
    EXPECT_EQ(got, in);
    EXPECT_FALSE(DeviceManager::getInstance()->getMIDIDeviceInfo(in)->available);

    EngineDeviceIdList used;
    EXPECT_EQ(op(KE_ENGINE_MIDIDEVICE_GETUSED, arg(&used), 0, 0), KE_RESULT_DONE);
    EXPECT_EQ(used, EngineDeviceIdList{in});
    used.clear();
    EXPECT_EQ(op(KE_ENGINE_MIDIDEVICE_GETUSED, arg(&used), 0, 2), KE_RESULT_DONE);
    EXPECT_EQ(used, (EngineDeviceIdList{in, out}));
    EXPECT_EQ(op(KE_ENGINE_MIDIDEVICE_GETUSED, 0, 0, 2), KE_RESULT_FAILED);

    EXPECT_EQ(op(KE_ENGINE_MIDIDEVICE_ENABLE, 0, 0, in, -1), KE_RESULT_DONE);
    EXPECT_EQ(op(KE_ENGINE_MIDIDEVICE_ENABLE, 0, 0, out, -1), KE_RESULT_DONE);
    EXPECT_EQ(op(KE_ENGINE_MIDIDEVICE_ENABLE, 0, 0, out, -1), KE_RESULT_DONE) << "not there: still 0";
    EXPECT_EQ(op(KE_ENGINE_MIDIDEVICE_GET, arg(&got), 0, in), KE_RESULT_DONE);
    EXPECT_EQ(got, -1);
    EXPECT_TRUE(DeviceManager::getInstance()->getMIDIDeviceInfo(in)->available) << "the record is free again";
    EXPECT_EQ(op(KE_ENGINE_MIDIDEVICE_ENABLE, 0, 0, 99999, 1), KE_RESULT_FAILED) << "no such device";
}

TEST_F(EngineMidiJack, PeerMessagesReachTheInstrumentInSendOrderAndTheEngineAnswers)
{
    const int32_t in = inputId(mainClient + ":o(in)");
    const int32_t out = outputId(mainClient + ":i(out)");
    ASSERT_EQ(op(KE_ENGINE_MIDIDEVICE_ENABLE, 0, 0, in, 1), KE_RESULT_DONE);
    ASSERT_EQ(op(KE_ENGINE_MIDIDEVICE_ENABLE, 0, 0, out, 1), KE_RESULT_DONE);
    ASSERT_EQ(op(KE_ENGINE_AUDIO_START), KE_RESULT_DONE);
    ASSERT_TRUE(waitForBlocks(4));

    const size_t first = instrument->count();
    // Note on, breath, pitch bend and note off one by one, then the three kinds again in
    // one event of the peer, which reach the same block unless a block ends among them.
    const char* commands[] = {"send o 90 40 7f", "send o b0 02 40", "send o e0 00 40", "send o 80 40 00",
                              "send o 90 41 7f b0 02 41 e0 01 40"};
    const size_t sentBy[7] = {0, 1, 2, 3, 4, 4, 4};
    uint64_t blockOfCommand[5];
    for (size_t c = 0; c < 5; ++c) {
        blockOfCommand[c] = instrument->blocks();
        ASSERT_TRUE(peer->command(commands[c]));
    }
    ASSERT_TRUE(instrument->waitForCount(first + 7));
    const std::vector<ReceivedEvent> got = instrument->since(first);
    ASSERT_EQ(got.size(), 7u);
    const uint8_t expected[7][3] = {{0x90, 0x40, 0x7f}, {0xb0, 0x02, 0x40}, {0xe0, 0x00, 0x40}, {0x80, 0x40, 0x00},
                                    {0x90, 0x41, 0x7f}, {0xb0, 0x02, 0x41}, {0xe0, 0x01, 0x40}};
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        const MIDIEvent& e = got[i].event;
        EXPECT_EQ(e.status, expected[i][0]);
        EXPECT_EQ(e.data1, expected[i][1]);
        EXPECT_EQ(e.data2, expected[i][2]);
        EXPECT_EQ(e.spare, 0);
        EXPECT_EQ(e.value, 0.0f);
        EXPECT_LT(e.frameOffset, got[i].frames);
        // In one of the blocks that follow its command (the peer sends in its next cycle;
        // the bound leaves room for a loaded machine).
        EXPECT_GE(got[i].block, blockOfCommand[sentBy[i]]);
        EXPECT_LT(got[i].block, blockOfCommand[sentBy[i]] + 100);
        if (i > 0) {
            EXPECT_GE(got[i].block, got[i - 1].block);
            EXPECT_GE(e.timeStamp, got[i - 1].event.timeStamp);
            if (got[i].block == got[i - 1].block) {
                EXPECT_GT(e.frameOffset, got[i - 1].event.frameOffset);
            }
        }
    }

    // A System Exclusive message of 300 bytes arrives whole.
    service->forgetReceived();
    ASSERT_TRUE(peer->command("sysex o 300"));
    ASSERT_TRUE(waitUntil([] { return service->receivedLength() >= 300; }));
    EXPECT_EQ(service->received(), peerSysex(300));

    // A message cut short by a status byte is not kept, and its buffer comes back for
    // the next answer.
    service->forgetReceived();
    const size_t beforeCut = instrument->count();
    ASSERT_TRUE(peer->command("send o f0 01 02 90 41 7f"));
    ASSERT_TRUE(instrument->waitForCount(beforeCut + 1));
    EXPECT_EQ(instrument->since(beforeCut)[0].event.data1, 0x41);
    ASSERT_TRUE(peer->command("sysex o 20"));
    ASSERT_TRUE(waitUntil([] { return service->receivedLength() >= 20; }));
    EXPECT_EQ(service->received(), peerSysex(20));
    EXPECT_EQ(countContaining(engineLogMessages(), "MIM_LONGERROR"), 1);

    // What the engine sends on the block thread reaches the peer.
    const std::vector<uint8_t> answer = peerSysex(200);
    ASSERT_TRUE(service->send(out, {shortEvent(0x90, 0x3c, 0x64), shortEvent(0xb0, 0x07, 0x11)}, answer));
    EXPECT_TRUE(service->sysexSent());
    EXPECT_EQ(peer->nextReceived("i"), "90 3c 64");
    EXPECT_EQ(peer->nextReceived("i"), "b0 07 11");
    EXPECT_EQ(peer->nextReceived("i"), hex(answer));

    ASSERT_EQ(op(KE_ENGINE_AUDIO_STOP), KE_RESULT_DONE);
    // A block larger than the output's buffer is refused before anything is copied.
    std::vector<uint8_t> huge(MIDIDevice::kSysexOutSize + 10, 0x01);
    huge.front() = 0xF0;
    MIDIDevice* output = GraphManager::getInstance()->getMIDIDevice(out);
    ASSERT_NE(output, nullptr);
    EXPECT_FALSE(output->putSysex(huge.data(), MIDIDevice::kSysexOutSize));
    EXPECT_FALSE(output->putSysex(huge.data(), static_cast<uint32_t>(huge.size())));

    // The output's buffer holds the 200-byte answer; with 65530 bytes used, a block of 10
    // starts the buffer over and still goes out whole.
    const std::string resetting = "resetting MIDIDevice sysex offset";
    const int resets = countContaining(engineLogMessages(), resetting);
    const std::vector<uint8_t> filler = peerSysex(65330);
    EXPECT_TRUE(output->putSysex(filler.data(), static_cast<uint32_t>(filler.size())));
    EXPECT_EQ(countContaining(engineLogMessages(), resetting), resets);
    const std::vector<uint8_t> ten = peerSysex(10);
    EXPECT_TRUE(output->putSysex(ten.data(), static_cast<uint32_t>(ten.size())));
    EXPECT_EQ(countContaining(engineLogMessages(), resetting), resets + 1);
    // The stop's reset messages and the long block's pieces come first.
    std::string received;
    for (int i = 0; i < 200 && received != hex(ten); ++i) {
        received = peer->nextReceived("i");
        if (received.empty())
            break;
    }
    EXPECT_EQ(received, hex(ten));

    EXPECT_EQ(op(KE_ENGINE_MIDIDEVICE_ENABLE, 0, 0, in, -1), KE_RESULT_DONE);
    EXPECT_EQ(op(KE_ENGINE_MIDIDEVICE_ENABLE, 0, 0, out, -1), KE_RESULT_DONE);
}

TEST_F(EngineMidiJack, WhileOfflineLiveInputIsDropped)
{
    const int32_t in = inputId(mainClient + ":o(in)");
    ASSERT_EQ(op(KE_ENGINE_MIDIDEVICE_ENABLE, 0, 0, in, 1), KE_RESULT_DONE);
    ASSERT_EQ(op(KE_ENGINE_OFFLINE_SET, 0, 0, 1), KE_RESULT_DONE);
    ASSERT_EQ(op(KE_ENGINE_AUDIO_START), KE_RESULT_DONE);
    ASSERT_TRUE(waitForBlocks(100));
    const size_t first = instrument->count();
    ASSERT_TRUE(peer->command("send o 90 50 60"));
    ASSERT_TRUE(peer->command("send o 80 50 00"));
    ASSERT_TRUE(peer->command("sleep 100"));
    ASSERT_TRUE(waitForBlocks(100));
    EXPECT_EQ(instrument->count(), first) << "no live event while offline";
    ASSERT_EQ(op(KE_ENGINE_AUDIO_STOP), KE_RESULT_DONE);
    ASSERT_EQ(op(KE_ENGINE_OFFLINE_SET, 0, 0, 0), KE_RESULT_DONE);

    // Back in real time: the messages of the offline run never come; new ones do.
    ASSERT_EQ(op(KE_ENGINE_AUDIO_START), KE_RESULT_DONE);
    ASSERT_TRUE(waitForBlocks(10));
    ASSERT_TRUE(peer->command("send o 90 51 61"));
    ASSERT_TRUE(instrument->waitForCount(first + 1));
    const std::vector<ReceivedEvent> got = instrument->since(first);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].event.data1, 0x51);
    EXPECT_EQ(op(KE_ENGINE_MIDIDEVICE_ENABLE, 0, 0, in, -1), KE_RESULT_DONE);
}

// Ids index the snapshot of the enumeration: a port that has gone since is not opened,
// and its id never opens another port.
TEST_F(EngineMidiJack, AVanishedPortFailsToOpenAndNoOtherPortTakesItsId)
{
    const int32_t first = inputId(twinClient + ":p(in)");
    const int32_t second = inputId(twinClient + ":p_1(in)");
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    ASSERT_TRUE(twins->command("remove p2"));

    const int32_t results[2] = {op(KE_ENGINE_MIDIDEVICE_ENABLE, 0, 0, first, 1),
                                op(KE_ENGINE_MIDIDEVICE_ENABLE, 0, 0, second, 1)};
    const int opened = results[0] == KE_RESULT_DONE ? 0 : 1;
    EXPECT_EQ(results[opened], KE_RESULT_DONE);
    EXPECT_EQ(results[1 - opened], KE_RESULT_MIDI_INIT_FAILED);
    EXPECT_EQ(countContaining(engineLogMessages(), "MIDIDevice can't be loaded!, choose another"), 1);
    const int32_t gone = opened == 0 ? second : first;
    EXPECT_TRUE(DeviceManager::getInstance()->getMIDIDeviceInfo(gone)->available);
    int32_t got = 0;
    EXPECT_EQ(op(KE_ENGINE_MIDIDEVICE_GET, arg(&got), 0, gone), KE_RESULT_DONE);
    EXPECT_EQ(got, -1);

    // The one that opened is p1.
    ASSERT_EQ(op(KE_ENGINE_AUDIO_START), KE_RESULT_DONE);
    ASSERT_TRUE(waitForBlocks(4));
    const size_t before = instrument->count();
    ASSERT_TRUE(twins->command("send p1 90 11 22"));
    ASSERT_TRUE(instrument->waitForCount(before + 1));
    EXPECT_EQ(instrument->since(before)[0].event.data1, 0x11);
    EXPECT_EQ(op(KE_ENGINE_MIDIDEVICE_ENABLE, 0, 0, opened == 0 ? first : second, -1), KE_RESULT_DONE);
}

}  // namespace
