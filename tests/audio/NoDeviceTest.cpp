// The engine on a machine without any audio device (no sound card, no JACK server): the
// lists are empty, the device opcodes answer their refusals, nothing crashes and the
// libraries' probing leaves no raw text in the log.
#include "AudioTestSupport.h"
#include "engine/devices/DeviceManager.h"

using namespace korvex;
using namespace korvex::audiotest;

namespace {

using NoDevice = EngineSession;

TEST_F(NoDevice, ListsNothingAndRefusesWhatNeedsADevice)
{
    int32_t count = -1;
    EXPECT_EQ(op(KE_ENGINE_AUDIODEVICE_LIST, 0, arg(&count)), KE_RESULT_DONE);
    EXPECT_EQ(count, 0);
    AudioDeviceRecord records[4];
    std::memset(records, 0x5a, sizeof(records));
    int32_t written = -1;
    EXPECT_EQ(op(KE_ENGINE_AUDIODEVICE_LIST, arg(records), arg(&written), 4), KE_RESULT_DONE);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(records[0].id, 0x5a5a5a5a) << "nothing written";

    struct Case {
        int32_t opcode;
        intptr_t a3;
        int32_t result;
    };
    int32_t value = 0;
    const Case cases[] = {
        {KE_ENGINE_AUDIODEVICE_SET, 0, KE_RESULT_FAILED},
        {KE_ENGINE_AUDIODEVICE_SHOWPANEL, 0, KE_RESULT_FAILED},
        {KE_ENGINE_AUDIODEVICE_SAMPLERATE_LIST, 0, KE_RESULT_FAILED},
        {KE_ENGINE_AUDIODEVICE_BUFFERSIZE_LIST, 0, KE_RESULT_FAILED},
        {KE_ENGINE_AUDIODEVICE_OUTPUTSTEREOPAIR_SET, 0, KE_RESULT_UNHANDLED},
        {KE_ENGINE_AUDIODEVICE_LATENCY_GET, 0, KE_RESULT_FAILED},
        {KE_ENGINE_AUDIODEVICE_OUTPUTSTEREOPAIR_GET, 0, KE_RESULT_FAILED},
        {KE_ENGINE_AUDIO_START, 0, KE_RESULT_AUDIO_REFUSED},
        {KE_ENGINE_AUDIO_STOP, 0, KE_RESULT_AUDIO_REFUSED},
    };
    for (const Case& c : cases)
        EXPECT_EQ(op(c.opcode, arg(&value), arg(&value), c.a3), c.result) << c.opcode;

    int32_t device = 5;
    EXPECT_EQ(op(KE_ENGINE_AUDIODEVICE_GET, arg(&device)), KE_RESULT_DONE);
    EXPECT_EQ(device, -1);
    uint8_t playing = 0xee;
    EXPECT_EQ(op(KE_ENGINE_AUDIO_ISPLAYING, arg(&playing)), KE_RESULT_DONE);
    EXPECT_EQ(playing, 0);
    EXPECT_EQ(op(KE_ENGINE_AUDIO_ISPLAYING), KE_RESULT_FAILED);

    // Without a device the settings are taken as given (an unsupported rate becomes 44100).
    int32_t rate = 0;
    int32_t size = 0;
    EXPECT_EQ(op(KE_ENGINE_AUDIODEVICE_SETTINGS, 0, 0, 96000, 128), KE_RESULT_DONE);
    EXPECT_EQ(op(KE_ENGINE_AUDIODEVICE_SETTINGS_GET, arg(&rate), arg(&size)), KE_RESULT_DONE);
    EXPECT_EQ(rate, 96000);
    EXPECT_EQ(size, 128);
    EXPECT_EQ(op(KE_ENGINE_AUDIODEVICE_SETTINGS, 0, 0, 12345, 256), KE_RESULT_DONE);
    EXPECT_EQ(op(KE_ENGINE_AUDIODEVICE_SETTINGS_GET, arg(&rate), arg(&size)), KE_RESULT_DONE);
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(op(KE_ENGINE_AUDIODEVICE_SETTINGS_GET, arg(&rate)), KE_RESULT_FAILED);
}

TEST_F(NoDevice, ProbingLeavesOnlyLogLines)
{
    const std::vector<std::string> lines = engineLogLines();
    const std::vector<std::string> messages = engineLogMessages();
    EXPECT_EQ(countMessage(messages, "Found 0 :"), 1);
    EXPECT_EQ(countMessage(messages, "Passed Pa_Initialize()"), 1);
    // An absent backend is expected: its probe leaves not even a routed line.
    EXPECT_EQ(countContaining(messages, "ALSA: "), 0);
    EXPECT_EQ(countContaining(messages, "JACK: "), 0);
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("ALSA lib"), std::string::npos) << line;
        EXPECT_EQ(line.find("Cannot connect to server"), std::string::npos) << line;
        EXPECT_EQ(line.find("JackShm"), std::string::npos) << line;
    }
}

TEST_F(NoDevice, NamesMidiPortsUniquelyPerDirection)
{
    DeviceManager* devices = DeviceManager::getInstance();
    devices->enumerateMIDIDevices({
        {100, "Zef USB", "Windows", false, true, true},
        {101, "In", "Windows", true, false, true},
        {102, "In", "Windows", true, false, true},
        {103, "In", "Windows", true, false, false},
        {104, "Zef USB", "Yalde", true, false, true},
    });
    struct Expected {
        int32_t id;
        const char* displayName;
        int32_t direction;
        bool working;
    };
    const Expected expected[] = {
        {100, "Zef USB(out)", 1, true},
        {101, "In(in)", 0, true},
        {102, "In_1(in)", 0, true},
        {103, "In_2(in)", 0, false},
        {104, "Zef USB(in)", 0, true},
    };
    for (const Expected& e : expected) {
        const MIDIDeviceInfo* info = devices->getMIDIDeviceInfo(e.id);
        ASSERT_NE(info, nullptr) << e.id;
        EXPECT_EQ(info->displayName, e.displayName);
        EXPECT_EQ(info->direction, e.direction);
        EXPECT_EQ(info->working, e.working);
        EXPECT_EQ(info->portId, e.id);
        EXPECT_TRUE(info->available);
    }
    EXPECT_EQ(devices->getMIDIDeviceInfo(99), nullptr);
    const std::vector<std::string> messages = engineLogMessages();
    EXPECT_EQ(countMessage(messages, "MIDI_0 interf:*Windows* Zef USB(out)"), 1);
    EXPECT_EQ(countMessage(messages, "MIDI_4 interf:*Yalde* Zef USB(in)"), 1);

    // Only the device manager's own lines: a library or backend thread may still write a
    // late line of its own into the same file meanwhile.
    const int before = countContaining(engineLogMessages(), "DeviceManager");
    devices->releaseMIDIDevice(engineInstance(), 99);
    EXPECT_EQ(countContaining(engineLogMessages(), "DeviceManager"), before) << "an unknown port writes nothing";
    devices->markMIDIDeviceInUse(engineInstance(), 101);
    EXPECT_FALSE(devices->getMIDIDeviceInfo(101)->available);
    devices->releaseMIDIDevice(engineInstance(), 101);
    EXPECT_TRUE(devices->getMIDIDeviceInfo(101)->available);
    EXPECT_EQ(countMessage(engineLogMessages(), "DeviceManager : In(in) was deallocated"), 1);
}

}  // namespace
