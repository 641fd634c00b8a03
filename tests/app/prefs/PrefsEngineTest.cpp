// The preferences dialog against the real engine in the test's process, playing on the
// shared JACK dummy server, with the MIDI ports of a JACK MIDI peer: a buffer size and
// MIDI devices chosen by injected clicks reach the engine in the Part's order with audio
// stopped meanwhile and running again afterwards; a port that vanished after the listing
// cannot be enabled and ends unchecked with a message.
#include <gtest/gtest.h>
#include <kx/TestHooks.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "AudioTestSupport.h"
#include "EngineMidiSupport.h"
#include "PeerProcess.h"
#include "PrefsDriver.h"
#include "app/windows/PrefsTemplate.h"

using namespace prefstest;
using namespace korvex::samplerapp;
using korvex::audiotest::arg;
using korvex::audiotest::engineLogMessages;
using korvex::audiotest::op;

namespace {

// The process id keeps the port names of test processes running at the same time on the shared
// server apart.
const std::string kClient = "kxprefs" + std::to_string(getpid());

// The engine's opcode lines that change something, in the log's order, from line `from`.
std::vector<std::string> changeLines(size_t from)
{
    // Opcodes that merely list or read are left out, so the sequences the tests expect hold
    // nothing but the dialog's changes and the audio stop and start around them.
    static const std::set<std::string> kChanging = {
        "KE_ENGINE_AUDIO_STOP", "KE_ENGINE_AUDIO_START", "KE_ENGINE_AUDIODEVICE_SET", "KE_ENGINE_AUDIODEVICE_SETTINGS",
        "KE_ENGINE_AUDIODEVICE_OUTPUTSTEREOPAIR_SET", "KE_ENGINE_MIDIDEVICE_ENABLE", "KE_ENGINE_RECORDING_STOP"};
    const std::vector<std::string> messages = engineLogMessages();
    std::vector<std::string> out;
    for (size_t i = from; i < messages.size(); ++i) {
        if (kChanging.count(messages[i]) != 0)
            out.push_back(messages[i]);
    }
    return out;
}

bool playing()
{
    // Starts at 0, so an opcode that fails or leaves the value alone counts as not playing.
    uint8_t value = 0;
    return op(KE_ENGINE_AUDIO_ISPLAYING, arg(&value)) == KE_RESULT_DONE && value == 1;
}

std::vector<int32_t> usedMidi(int32_t direction)
{
    korvex::EngineDeviceIdList ids;
    op(KE_ENGINE_MIDIDEVICE_GETUSED, arg(&ids), 0, direction);
    // Sorted so that two readings can be compared as a whole, whatever order the engine reports
    // the ids in.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The id and line of the peer's port in the engine's list of that direction; -1 without.
std::pair<int32_t, int> peerPort(int32_t direction, const std::string& port)
{
    const std::vector<MIDIDeviceRecord> records = korvex::miditest::listMidiDevices(direction);
    for (size_t i = 0; i < records.size(); ++i) {
        const std::string name = records[i].name;
        // Compares just the beginning of the name, so anything the engine appends after the port
        // is accepted. The position in the engine's list doubles as the line to tick, which holds
        // as long as the dialog lists the ports in the same order.
        if (name.rfind(kClient + ":" + port, 0) == 0)
            return {records[i].id, static_cast<int>(i)};
    }
    return {-1, -1};
}

// One peer and one running engine serve the whole suite, so each test has to leave audio playing
// for the next; SetUp checks this before anything else is done.
class PrefsEngine : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Its ports are listed when the engine starts.
        peer = new PeerProcess({kClient, "--out", "keys", "--out", "gone", "--in", "synth"});
        // The engine is initialized after the peer reports ready; a port registered later would be
        // missing from the engine's list and peerPort would return -1.
        ASSERT_TRUE(peer->ready());
        ASSERT_EQ(op(KE_ENGINE_INITIALIZE), KE_RESULT_DONE);
        ASSERT_TRUE(korvex::test::chooseJackSystemDevice(256));
        ASSERT_EQ(op(KE_ENGINE_AUDIO_START), KE_RESULT_DONE);
    }
    static void TearDownTestSuite()
    {
        op(KE_ENGINE_AUDIO_STOP);
        op(KE_ENGINE_SHUTDOWN);
        // The peer goes last, after the engine has shut down and no longer uses its ports.
        delete peer;
        peer = nullptr;
    }
    void SetUp() override
    {
        owner = makeOwner();
        ASSERT_TRUE(playing());
        // Marks the end of the log so far, so changeLines(logFrom) leaves out the suite's setup
        // and earlier tests.
        logFrom = engineLogMessages().size();
    }
    void TearDown() override { DestroyWindow(owner); }

    static inline PeerProcess* peer = nullptr;
    HWND owner = nullptr;
    size_t logFrom = 0;
};

TEST_F(PrefsEngine, ABufferSizeChosenIsSetWithAudioStoppedAndRestarted)
{
    int index = -1;
    std::vector<std::wstring> sizes;
    bool playingWhileOpen = true;
    std::vector<UserScript::Step> steps = {onPrefs([&](HWND dlg) {
        playingWhileOpen = playing();
        sizes = comboEntries(dlg, kPrefsBufferSize);
        // If "512" is not offered, index equals the number of entries. The next step then keeps
        // returning false, and the script ends unfinished instead of clicking a line that does not
        // exist.
        index = static_cast<int>(std::find(sizes.begin(), sizes.end(), L"512") - sizes.begin());
        return true;
    })};
    // choose() would copy the index while the steps are being built, when it is still -1. These
    // lambdas hold it by reference and read it after the first step has set it.
    steps.push_back(onPrefs([&](HWND dlg) {
        return index < static_cast<int>(sizes.size()) && dropCombo(dlg, kPrefsBufferSize);
    }));
    steps.push_back(onPrefs([&](HWND dlg) { return pickDropped(dlg, kPrefsBufferSize, index); }));
    steps.push_back(clickOk());
    ASSERT_TRUE(runPrefs(owner, steps));
    // The value was taken inside the dialog's modal loop, so it shows that audio is stopped when
    // the dialog opens, not just around the change.
    EXPECT_FALSE(playingWhileOpen);
    ASSERT_NE(std::find(sizes.begin(), sizes.end(), L"512"), sizes.end());

    int32_t rate = 0;
    int32_t size = 0;
    ASSERT_EQ(op(KE_ENGINE_AUDIODEVICE_SETTINGS_GET, arg(&rate), arg(&size)), KE_RESULT_DONE);
    EXPECT_EQ(rate, 48000);
    EXPECT_EQ(size, 512);
    EXPECT_TRUE(playing());
    // One settings call between stop and start: a new buffer size sends neither a device nor a
    // recording stop.
    EXPECT_EQ(changeLines(logFrom), (std::vector<std::string>{"KE_ENGINE_AUDIO_STOP", "KE_ENGINE_AUDIODEVICE_SETTINGS",
                                                             "KE_ENGINE_AUDIO_START"}));

    // And back, for the tests after this one.
    ASSERT_EQ(op(KE_ENGINE_AUDIO_STOP), KE_RESULT_DONE);
    // The suite was set up with 256 and this test leaves 512; audio is stopped around the call and
    // started again because SetUp of the next test requires it to play.
    ASSERT_EQ(op(KE_ENGINE_AUDIODEVICE_SETTINGS, 0, 0, 48000, 256), KE_RESULT_DONE);
    ASSERT_EQ(op(KE_ENGINE_AUDIO_START), KE_RESULT_DONE);
}

TEST_F(PrefsEngine, TickedPortsAreEnabledAndClearedOnesDisabled)
{
    // The id identifies the port towards the engine, the line is where the dialog shows it; the
    // clicks need the line, the checks of used devices need the id.
    const auto [keys, keysLine] = peerPort(0, "keys");
    const auto [synth, synthLine] = peerPort(1, "synth");
    ASSERT_GE(keys, 0);
    ASSERT_GE(synth, 0);
    const std::vector<int32_t> inputsBefore = usedMidi(0);
    // The tick toggles, so the port has to start out unused for the first click to enable it.
    ASSERT_EQ(std::count(inputsBefore.begin(), inputsBefore.end(), keys), 0);

    std::vector<bool> checks;
    ASSERT_TRUE(runPrefs(owner, {tick(kPrefsMidiInputs, keysLine), tick(kPrefsMidiOutputs, synthLine),
                                 onPrefs([&](HWND dlg) {
                                     // Read before OK is clicked, since the lists are gone once
                                     // the dialog closes.
                                     checks = {listChecks(dlg, kPrefsMidiInputs)[static_cast<size_t>(keysLine)],
                                               listChecks(dlg, kPrefsMidiOutputs)[static_cast<size_t>(synthLine)]};
                                     return true;
                                 }),
                                 clickOk()}));
    EXPECT_EQ(checks, (std::vector<bool>{true, true}));
    const std::vector<int32_t> inputs = usedMidi(0);
    const std::vector<int32_t> outputs = usedMidi(1);
    EXPECT_EQ(std::count(inputs.begin(), inputs.end(), keys), 1);
    EXPECT_EQ(std::count(outputs.begin(), outputs.end(), synth), 1);
    EXPECT_TRUE(playing());

    // Shown checked at the next opening; clearing both disables them.
    const size_t secondFrom = engineLogMessages().size();
    ASSERT_TRUE(runPrefs(owner, {onPrefs([&](HWND dlg) {
                                     checks = {listChecks(dlg, kPrefsMidiInputs)[static_cast<size_t>(keysLine)],
                                               listChecks(dlg, kPrefsMidiOutputs)[static_cast<size_t>(synthLine)]};
                                     return true;
                                 }),
                                 tick(kPrefsMidiInputs, keysLine), tick(kPrefsMidiOutputs, synthLine), clickOk()}));
    EXPECT_EQ(checks, (std::vector<bool>{true, true}));
    // The inputs must be back to exactly what they were, so no other input may have been switched
    // along the way.
    EXPECT_EQ(usedMidi(0), inputsBefore);
    const std::vector<int32_t> outputsAfter = usedMidi(1);
    EXPECT_EQ(std::count(outputsAfter.begin(), outputsAfter.end(), synth), 0);
    const std::vector<std::string> sequence = {"KE_ENGINE_AUDIO_STOP", "KE_ENGINE_MIDIDEVICE_ENABLE",
                                               "KE_ENGINE_MIDIDEVICE_ENABLE", "KE_ENGINE_AUDIO_START"};
    // Counted from the start of the test the log holds both openings, eight lines; from secondFrom
    // it holds the second one alone. Enabling and disabling log the same opcode name, so the two
    // halves are equal.
    EXPECT_EQ(changeLines(logFrom), [&] {
        std::vector<std::string> both = sequence;
        both.insert(both.end(), sequence.begin(), sequence.end());
        return both;
    }());
    EXPECT_EQ(changeLines(secondFrom), sequence);
}

TEST_F(PrefsEngine, APortThatVanishedEndsUncheckedWithAMessage)
{
    // Looked up before the port is removed, because the test needs the id and line it had in the
    // engine's list.
    const auto [gone, goneLine] = peerPort(0, "gone");
    ASSERT_GE(gone, 0);
    ASSERT_TRUE(peer->command("remove gone"));

    std::vector<bool> checks;
    int clicked = 0;
    // The refusal's message box is active right after the tick, so the reading step waits until
    // the box has been clicked away and sees the final check state.
    ASSERT_TRUE(runPrefs(owner, {tick(kPrefsMidiInputs, goneLine), onPrefs([&](HWND dlg) {
                                     checks = listChecks(dlg, kPrefsMidiInputs);
                                     return true;
                                 }),
                                 clickOk()},
                         &clicked));
    // Stops the test before the index below could run past the end of a shorter list.
    ASSERT_GT(checks.size(), static_cast<size_t>(goneLine));
    EXPECT_FALSE(checks[static_cast<size_t>(goneLine)]);
    EXPECT_EQ(clicked, 1);
    EXPECT_EQ(lastBox(), L"Zuna Standalone|This MIDI device is currently unavailable");
    const std::vector<int32_t> inputs = usedMidi(0);
    EXPECT_EQ(std::count(inputs.begin(), inputs.end(), gone), 0);
    // Counted over the whole log of the process, so no earlier test may have caused this message
    // either.
    EXPECT_EQ(korvex::audiotest::countMessage(engineLogMessages(), "MIDIDevice can't be loaded!, choose another"), 1);
    // One enable, no disable after it.
    EXPECT_EQ(changeLines(logFrom), (std::vector<std::string>{"KE_ENGINE_AUDIO_STOP", "KE_ENGINE_MIDIDEVICE_ENABLE",
                                                             "KE_ENGINE_AUDIO_START"}));
    EXPECT_TRUE(playing());
}

}  // namespace
