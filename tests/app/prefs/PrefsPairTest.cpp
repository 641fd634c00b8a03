// The preferences dialog against the real engine on a JACK dummy server of its own with
// four playback ports: the device offers two stereo pairs, and the pair chosen by an
// injected click is the one the engine plays on once audio runs again.
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "PrefsDriver.h"
#include "app/windows/PrefsTemplate.h"

using namespace prefstest;
using namespace korvex::samplerapp;
using korvex::audiotest::arg;
using korvex::audiotest::op;

namespace {

bool playing()
{
    // Starts at 0, so an opcode that fails or writes nothing counts as not playing.
    uint8_t value = 0;
    return op(KE_ENGINE_AUDIO_ISPLAYING, arg(&value)) == KE_RESULT_DONE && value == 1;
}

TEST(PrefsPair, TheSecondPairOfAFourOutputDeviceIsChosenWithAudioStoppedAndRestarted)
{
    ASSERT_EQ(op(KE_ENGINE_INITIALIZE), KE_RESULT_DONE);
    // Stays -1 when no JACK device is listed, which ends the test before a device is set.
    int32_t jack = -1;
    for (const AudioDeviceRecord& r : korvex::audiotest::listDevices()) {
        if (r.hostApi == KE_HOSTAPI_JACK) {
            jack = r.id;
            EXPECT_EQ(r.maxOutputChannels, 4);
        }
    }
    ASSERT_GE(jack, 0);
    ASSERT_EQ(op(KE_ENGINE_AUDIODEVICE_SET, 0, 0, jack), KE_RESULT_DONE);
    ASSERT_EQ(op(KE_ENGINE_AUDIODEVICE_SETTINGS, 0, 0, 48000, 256), KE_RESULT_DONE);
    ASSERT_EQ(op(KE_ENGINE_AUDIO_START), KE_RESULT_DONE);
    // Taken after the setup's own device, settings and start calls, so the log read below begins
    // with what the dialog sends.
    const size_t logFrom = korvex::audiotest::engineLogMessages().size();

    HWND owner = makeOwner();
    std::vector<std::wstring> pairs;
    std::wstring shown;
    // The first step reads the pairs before the second entry is chosen, so shown is the selection
    // the dialog opened with. The vector type is spelled out because a bare braced list cannot be
    // an operand of +.
    ASSERT_TRUE(runPrefs(owner, std::vector<UserScript::Step>{onPrefs([&](HWND dlg) {
                                    pairs = comboEntries(dlg, kPrefsStereoPair);
                                    shown = comboSelection(dlg, kPrefsStereoPair);
                                    return true;
                                })} + choose(kPrefsStereoPair, 1) +
                                    std::vector<UserScript::Step>{clickOk()}));
    DestroyWindow(owner);
    // Four outputs make two pairs. Entry 1, "3-4", is the one chosen, and the engine counts pairs
    // from 0 as well, so it reports pair 1 below.
    EXPECT_EQ(pairs, (std::vector<std::wstring>{L"1-2", L"3-4"}));
    EXPECT_EQ(shown, L"1-2");

    std::vector<std::string> changes;
    // Copied before the test asks for the pair itself, so that reading does not appear among the
    // dialog's calls.
    const std::vector<std::string> messages = korvex::audiotest::engineLogMessages();
    for (size_t i = logFrom; i < messages.size(); ++i) {
        // The prefix also lets the listing and reading opcodes through, unlike a filter on changes
        // alone.
        if (messages[i] == "KE_ENGINE_AUDIO_STOP" || messages[i] == "KE_ENGINE_AUDIO_START" ||
            messages[i].rfind("KE_ENGINE_AUDIODEVICE_", 0) == 0)
            changes.push_back(messages[i]);
    }
    int32_t pair = -1;
    ASSERT_EQ(op(KE_ENGINE_AUDIODEVICE_OUTPUTSTEREOPAIR_GET, arg(&pair)), KE_RESULT_DONE);
    EXPECT_EQ(pair, 1);
    EXPECT_TRUE(playing());
    // Listing and reading the device's state, the pair set, audio started again.
    const std::vector<std::string> expected = {
        "KE_ENGINE_AUDIO_STOP",
        "KE_ENGINE_AUDIODEVICE_LIST", "KE_ENGINE_AUDIODEVICE_GET", "KE_ENGINE_AUDIODEVICE_LIST",
        "KE_ENGINE_AUDIODEVICE_LIST", "KE_ENGINE_AUDIODEVICE_GET", "KE_ENGINE_AUDIODEVICE_LIST",
        "KE_ENGINE_AUDIODEVICE_OUTPUTSTEREOPAIR_GET",
        "KE_ENGINE_AUDIODEVICE_SAMPLERATE_LIST", "KE_ENGINE_AUDIODEVICE_SETTINGS_GET",
        "KE_ENGINE_AUDIODEVICE_SAMPLERATE_LIST",
        "KE_ENGINE_AUDIODEVICE_BUFFERSIZE_LIST", "KE_ENGINE_AUDIODEVICE_SETTINGS_GET",
        "KE_ENGINE_AUDIODEVICE_BUFFERSIZE_LIST",
        "KE_ENGINE_AUDIODEVICE_OUTPUTSTEREOPAIR_SET",
        "KE_ENGINE_AUDIODEVICE_GET", "KE_ENGINE_AUDIO_START"};
    // An exact match: one reading more, fewer or in another place fails here even if the pair ends
    // up right.
    EXPECT_EQ(changes, expected);

    op(KE_ENGINE_AUDIO_STOP);
    op(KE_ENGINE_SHUTDOWN);
}

}  // namespace
