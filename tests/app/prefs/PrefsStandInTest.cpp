// The preferences dialog against a recording stand-in for the engine: what it shows of
// the engine's devices and choice, the opcodes each change sends and their order, audio
// stopped while it is open and started again when it closes, and the refusals it reports.
#include <gtest/gtest.h>
#include <kx/TestHooks.h>

#include "FakeEngine.h"
#include "PrefsDriver.h"
#include "app/windows/EngineAccess.h"
#include "app/windows/PrefsTemplate.h"

using namespace prefstest;
using namespace korvex::samplerapp;

namespace {

using Calls = std::vector<EngineCall>;
using Lines = std::vector<std::wstring>;

// Calls compare by opcode and both arguments; an argument that an opcode does not use is expected
// as 0.
const EngineCall kStop{KE_ENGINE_AUDIO_STOP, 0, 0};
const EngineCall kStart{KE_ENGINE_AUDIO_START, 0, 0};
// Expected before a settings call that changes the rate, and absent when the rate stays, as with a
// new buffer size alone.
const EngineCall kEndTake{KE_ENGINE_RECORDING_STOP, 0, 0};
EngineCall setDevice(int id) { return {KE_ENGINE_AUDIODEVICE_SET, id, 0}; }
EngineCall settings(int rate, int size) { return {KE_ENGINE_AUDIODEVICE_SETTINGS, rate, size}; }
// Pairs count from 0, so 1 stands for outputs 3 and 4.
EngineCall setPair(int k) { return {KE_ENGINE_AUDIODEVICE_OUTPUTSTEREOPAIR_SET, k, 0}; }
// The id comes first, then how: 1 enables the device and -1 disables it.
EngineCall enable(int id, int how) { return {KE_ENGINE_MIDIDEVICE_ENABLE, id, how}; }

const wchar_t kMidiRefused[] = L"Zuna Standalone|This MIDI device is currently unavailable";

class PrefsStandIn : public ::testing::Test {
protected:
    void SetUp() override
    {
        owner = makeOwner();
        engine.audio = {{0, KE_HOSTAPI_ALSA, "Card 8ch", 8, {44100, 48000, 96000}, {128, 256, 512, 1024}},
                        {1, KE_HOSTAPI_ALSA, "Three", 3, {48000}, {256, 512}},
                        {2, KE_HOSTAPI_JACK, "system", 2, {48000}, {256, 1024}}};
        // Outputs first, then inputs, as the engine numbers them.
        engine.midi = {{0, "Zef USB Out", false}, {1, "Through", false}, {2, "Zef USB In", true},
                       {3, "Keyboard", true}};
        // One set holds ids of both directions: output 0 and input 2 start out checked.
        engine.used = {0, 2};
        engine.device = 0;
        engine.rate = 44100;
        engine.bufferSize = 512;
        engine.pair = 1;
        // The record of the last start is kept outside the fixture and outlives a test, so one
        // that ended with a failed start would otherwise change what the next dialog does on
        // closing.
        lastStartWas(true);
        engine.playing = true;
    }
    void TearDown() override { DestroyWindow(owner); }

    // Makes the windows' record of the last audio start say ok or failed.
    void lastStartWas(bool ok)
    {
        // The record is set by a real startAudio() call, so the state it depends on is saved,
        // replaced for the call and put back; afterwards the record is all that differs for the
        // test.
        const int32_t device = engine.device;
        const bool playing = engine.playing;
        const int32_t result = engine.startResult;
        // The start is made with the first listed device even if the test has none in use; with an
        // empty list it stays -1.
        engine.device = engine.audio.empty() ? -1 : engine.audio.front().id;
        engine.playing = false;
        engine.startResult = ok ? KE_RESULT_DONE : KE_RESULT_AUDIO_REFUSED;
        startAudio();
        engine.device = device;
        engine.playing = playing;
        engine.startResult = result;
        // Drops the calls made here, so changes() begins with what the dialog sends.
        engine.forget();
    }

    // A step that notes what the dialog shows.
    UserScript::Step look(std::function<void(HWND)> note)
    {
        // Returning true lets the script go on at once, so note runs a single time, on the dialog
        // as the steps before left it.
        return onPrefs([note](HWND dlg) {
            note(dlg);
            return true;
        });
    }

    HWND owner = nullptr;
    FakeEngine engine;
};

TEST_F(PrefsStandIn, ShowsTheEnginesChoiceWithAudioStoppedAndStartsItAgainOnClose)
{
    for (bool byOk : {true, false}) {
        SCOPED_TRACE(byOk ? "OK" : "close request");
        engine.playing = true;
        // Without this the second pass would also see the first one's stop and start, four calls
        // instead of two.
        engine.forget();
        // Starts with the value that fails the check below, so a step that never ran cannot pass
        // for a stopped engine.
        bool playingWhileOpen = true;
        Lines apis, devices, pairs, rates, sizes, inputs, outputs, selected;
        std::vector<bool> inputChecks, outputChecks;
        ASSERT_TRUE(runPrefs(owner, {look([&](HWND dlg) {
                                         playingWhileOpen = engine.playing;
                                         apis = comboEntries(dlg, kPrefsHostApi);
                                         devices = comboEntries(dlg, kPrefsAudioDevice);
                                         pairs = comboEntries(dlg, kPrefsStereoPair);
                                         rates = comboEntries(dlg, kPrefsSampleRate);
                                         sizes = comboEntries(dlg, kPrefsBufferSize);
                                         for (int id : {kPrefsHostApi, kPrefsAudioDevice, kPrefsStereoPair,
                                                        kPrefsSampleRate, kPrefsBufferSize})
                                             selected.push_back(comboSelection(dlg, id));
                                         inputs = listLines(dlg, kPrefsMidiInputs);
                                         outputs = listLines(dlg, kPrefsMidiOutputs);
                                         inputChecks = listChecks(dlg, kPrefsMidiInputs);
                                         outputChecks = listChecks(dlg, kPrefsMidiOutputs);
                                     }),
                                     byOk ? clickOk() : closeRequest()}));
        EXPECT_FALSE(playingWhileOpen);
        EXPECT_EQ(apis, (Lines{L"ALSA", L"JACK"}));
        // Device 0 belongs to ALSA, so the list holds the two ALSA devices; "system" belongs to
        // JACK and is left out.
        EXPECT_EQ(devices, (Lines{L"Card 8ch", L"Three"}));
        EXPECT_EQ(pairs, (Lines{L"1-2", L"3-4", L"5-6", L"7-8"}));
        EXPECT_EQ(rates, (Lines{L"44100 Hz", L"48000 Hz", L"96000 Hz"}));
        EXPECT_EQ(sizes, (Lines{L"128", L"256", L"512", L"1024"}));
        // The pair in use is 1, shown as "3-4"; the other entries are the device, rate and size
        // set in SetUp.
        EXPECT_EQ(selected, (Lines{L"ALSA", L"Card 8ch", L"3-4", L"44100 Hz", L"512"}));
        EXPECT_EQ(inputs, (Lines{L"Zef USB In", L"Keyboard"}));
        EXPECT_EQ(outputs, (Lines{L"Zef USB Out", L"Through"}));
        // The input lines are ids 2 and 3, the output lines ids 0 and 1. With 0 and 2 in use, the
        // first line of each list is checked.
        EXPECT_EQ(inputChecks, (std::vector<bool>{true, false}));
        EXPECT_EQ(outputChecks, (std::vector<bool>{true, false}));
        // Showing the choice changes nothing; closing starts audio again.
        EXPECT_EQ(engine.changes(), (Calls{kStop, kStart})) << describe(engine.changes());
        EXPECT_TRUE(engine.playing);
    }
}

TEST_F(PrefsStandIn, AudioStoppedOnPurposeStaysStopped)
{
    // SetUp recorded a successful start, so an engine that is not playing now was stopped by
    // choice; the dialog then sends neither stop nor start.
    engine.playing = false;
    ASSERT_TRUE(runPrefs(owner, {clickOk()}));
    EXPECT_EQ(engine.changes(), Calls{}) << describe(engine.changes());
    EXPECT_FALSE(engine.playing);
}

TEST_F(PrefsStandIn, NamesEachHostApiInAscendingOrderWithTheCurrentOneSelected)
{
    // Listed out of order, so the ascending order expected below must come from the dialog. The 7
    // has no name: it still gets an entry, with empty text, between OSS and CORE AUDIO.
    const int32_t apis[] = {KE_HOSTAPI_COREAUDIO, KE_HOSTAPI_OSS, KE_HOSTAPI_MME, KE_HOSTAPI_WASAPI, 7,
                            KE_HOSTAPI_JACK, KE_HOSTAPI_DIRECTSOUND, KE_HOSTAPI_ASIO, KE_HOSTAPI_ALSA};
    engine.audio.clear();
    for (int32_t i = 0; i < 9; ++i)
        engine.audio.push_back({i, apis[i], "device " + std::to_string(i), 2, {48000}, {256}});
    // Device 3 has the fourth API of the array, WASAPI.
    engine.device = 3;
    Lines names;
    std::wstring selected;
    ASSERT_TRUE(runPrefs(owner, {look([&](HWND dlg) {
                                     names = comboEntries(dlg, kPrefsHostApi);
                                     selected = comboSelection(dlg, kPrefsHostApi);
                                 }),
                                 clickOk()}));
    EXPECT_EQ(names, (Lines{L"MME", L"DirectSound", L"ASIO", L"WASAPI", L"ALSA", L"JACK", L"OSS", L"",
                            L"CORE AUDIO"}));
    EXPECT_EQ(selected, L"WASAPI");
}

TEST_F(PrefsStandIn, DevicePairRateAndBufferSizeChangesSendTheirOpcodesInOrder)
{
    Lines threePairs, threeRates, backPairs;
    std::wstring threeSize, backRate;
    // The looks sit between the choices because each new device refills the pair, rate and size
    // lists; after the last choice the lists of "Three" could no longer be read.
    ASSERT_TRUE(runPrefs(owner, choose(kPrefsAudioDevice, 1) +
                                    std::vector<UserScript::Step>{look([&](HWND dlg) {
                                        threePairs = comboEntries(dlg, kPrefsStereoPair);
                                        threeRates = comboEntries(dlg, kPrefsSampleRate);
                                        threeSize = comboSelection(dlg, kPrefsBufferSize);
                                    })} +
                                    choose(kPrefsAudioDevice, 0) +
                                    std::vector<UserScript::Step>{look([&](HWND dlg) {
                                        backPairs = comboEntries(dlg, kPrefsStereoPair);
                                        backRate = comboSelection(dlg, kPrefsSampleRate);
                                    })} +
                                    choose(kPrefsStereoPair, 2) + choose(kPrefsSampleRate, 2) +
                                    choose(kPrefsBufferSize, 0) + std::vector<UserScript::Step>{clickOk()}));
    // Three outputs make one pair; the new device's own lists, with the current values
    // selected where it has them.
    EXPECT_EQ(threePairs, (Lines{L"1-2"}));
    EXPECT_EQ(threeRates, (Lines{L"48000 Hz"}));
    EXPECT_EQ(threeSize, L"512");
    EXPECT_EQ(backPairs, (Lines{L"1-2", L"3-4", L"5-6", L"7-8"}));
    // "Three" does not offer 44100, so the rate moved to 48000. The first device offers that too,
    // and it stays: going back does not bring 44100 back.
    EXPECT_EQ(backRate, L"48000 Hz");
    // A device change sends the settings twice, once for the rate and once for the size, even when
    // both stay the same. Returning to device 0 keeps 48000, so no take is ended there. Rate entry
    // 2 is 96000 and ends the take; size entry 0 is 128 and does not.
    const Calls expected = {kStop,
                            // The device, its rate (a take at the old rate ended first), its buffer size.
                            setDevice(1), kEndTake, settings(48000, 512), settings(48000, 512),
                            setDevice(0), settings(48000, 512), settings(48000, 512),
                            setPair(2),
                            kEndTake, settings(96000, 512),
                            settings(96000, 128),
                            kStart};
    EXPECT_EQ(engine.changes(), expected) << describe(engine.changes());
    EXPECT_EQ(engine.device, 0);
    EXPECT_EQ(engine.rate, 96000);
    EXPECT_EQ(engine.bufferSize, 128);
    EXPECT_EQ(engine.pair, 2);
    EXPECT_TRUE(engine.playing);
}

TEST_F(PrefsStandIn, AnotherHostApiListsItsDevicesAndSendsTheFirstWithItsFirstRateAndSize)
{
    Lines devices;
    std::wstring device;
    ASSERT_TRUE(runPrefs(owner, choose(kPrefsHostApi, 1) + std::vector<UserScript::Step>{look([&](HWND dlg) {
                                                               devices = comboEntries(dlg, kPrefsAudioDevice);
                                                               device = comboSelection(dlg, kPrefsAudioDevice);
                                                           }),
                                                           clickOk()}));
    EXPECT_EQ(devices, (Lines{L"system"}));
    EXPECT_EQ(device, L"system");
    // Entry 1 is JACK, whose first device has id 2. It lacks 44100, so 48000 goes out first, still
    // with the old size 512; 512 is not among its sizes 256 and 1024 either, so the first one,
    // 256, follows.
    const Calls expected = {kStop, setDevice(2), kEndTake, settings(48000, 512), settings(48000, 256), kStart};
    EXPECT_EQ(engine.changes(), expected) << describe(engine.changes());
}

TEST_F(PrefsStandIn, TickingMidiDevicesEnablesAndDisablesThem)
{
    std::vector<bool> inputs, outputs;
    ASSERT_TRUE(runPrefs(owner, {tick(kPrefsMidiInputs, 1), tick(kPrefsMidiInputs, 0), tick(kPrefsMidiOutputs, 1),
                                 look([&](HWND dlg) {
                                     inputs = listChecks(dlg, kPrefsMidiInputs);
                                     outputs = listChecks(dlg, kPrefsMidiOutputs);
                                 }),
                                 clickOk()}));
    const Calls expected = {kStop, enable(3, 1), enable(2, -1), enable(1, 1), kStart};
    EXPECT_EQ(engine.changes(), expected) << describe(engine.changes());
    EXPECT_EQ(inputs, (std::vector<bool>{false, true}));
    EXPECT_EQ(outputs, (std::vector<bool>{true, true}));
    // From 0 and 2 in use, 3 is added, 2 removed and 1 added.
    EXPECT_EQ(engine.used, (std::set<int32_t>{0, 1, 3}));
}

TEST_F(PrefsStandIn, ARefusedEnableEndsUncheckedWithAMessage)
{
    // Not opened (9) and not made at all (1).
    for (int32_t refusal : {KE_RESULT_MIDI_INIT_FAILED, KE_RESULT_FAILED}) {
        SCOPED_TRACE(refusal);
        engine.refusedMidi = {{3, refusal}};
        engine.playing = true;
        engine.forget();
        // The count runs on over both passes and earlier tests, so the difference is what this
        // pass showed.
        const int boxesBefore = kxGetMessageBoxCount();
        std::vector<bool> afterRefusal, afterSecond;
        int clicked = 0;
        // Each look waits for the message box before it to be clicked away, so it reads the line
        // after the refusal has been handled.
        ASSERT_TRUE(runPrefs(owner,
                             {tick(kPrefsMidiInputs, 1),
                              look([&](HWND dlg) { afterRefusal = listChecks(dlg, kPrefsMidiInputs); }),
                              // The line is unchecked for good: a second tick enables again.
                              tick(kPrefsMidiInputs, 1),
                              look([&](HWND dlg) { afterSecond = listChecks(dlg, kPrefsMidiInputs); }), clickOk()},
                             &clicked));
        EXPECT_EQ(afterRefusal, (std::vector<bool>{true, false}));
        EXPECT_EQ(afterSecond, (std::vector<bool>{true, false}));
        // One box per tick, and the script clicked both, so none was left open or closed some
        // other way.
        EXPECT_EQ(kxGetMessageBoxCount() - boxesBefore, 2);
        EXPECT_EQ(clicked, 2);
        EXPECT_EQ(lastBox(), kMidiRefused);
        // Unchecking the line again is no disable of its own.
        const Calls expected = {kStop, enable(3, 1), enable(3, 1), kStart};
        EXPECT_EQ(engine.changes(), expected) << describe(engine.changes());
        // A refused enable leaves the engine's devices as they were.
        EXPECT_EQ(engine.used, (std::set<int32_t>{0, 2}));
    }
}

TEST_F(PrefsStandIn, ARefusedAudioDeviceIsReportedAndAudioIsNotStartedWithoutADevice)
{
    engine.refusedAudio = {1};
    Lines rates;
    ASSERT_TRUE(runPrefs(owner, choose(kPrefsAudioDevice, 1) + std::vector<UserScript::Step>{
                                                                   look([&](HWND dlg) {
                                                                       rates = comboEntries(dlg, kPrefsSampleRate);
                                                                   }),
                                                                   clickOk()}));
    EXPECT_EQ(lastBox(), L"Zuna Standalone|This audio device is currently unavailable");
    // With no device in use after the refusal there is nothing to list rates for, and no settings
    // call is sent.
    EXPECT_EQ(rates, Lines{});
    // Audio was playing when the dialog opened, yet no start follows on closing, since the refused
    // choice left the engine without a device, not with the former one.
    EXPECT_EQ(engine.changes(), (Calls{kStop, setDevice(1)})) << describe(engine.changes());
    EXPECT_EQ(engine.device, -1);
}

TEST_F(PrefsStandIn, AFailedRestartIsReportedAndTheNextCloseStartsAudio)
{
    // Set after SetUp has recorded a good start, so the start sent when this dialog closes is the
    // one that fails.
    engine.startResult = KE_RESULT_AUDIO_REFUSED;
    int clicked = 0;
    ASSERT_TRUE(runPrefs(owner, {clickOk()}, &clicked));
    EXPECT_EQ(clicked, 1);
    EXPECT_EQ(lastBox(), L"Zuna Standalone|Audio could not be started with these settings.\n"
                         L"Please choose other settings in the preferences.");
    EXPECT_FALSE(engine.playing);
    EXPECT_TRUE(lastAudioStartFailed());

    // Audio was not running when the dialog opened, but only because its start failed.
    engine.startResult = KE_RESULT_DONE;
    engine.forget();
    ASSERT_TRUE(runPrefs(owner, {clickOk()}, &clicked));
    EXPECT_EQ(clicked, 0);
    // There is no stop, as nothing was playing when the dialog opened; the recorded failure is
    // what sets this apart from audio stopped on purpose.
    EXPECT_EQ(engine.changes(), Calls{kStart}) << describe(engine.changes());
    EXPECT_TRUE(engine.playing);
}

TEST_F(PrefsStandIn, AfterAFailedStartWithoutADeviceChoosingOneStartsAudio)
{
    engine.device = -1;
    engine.playing = false;
    // Puts the device back to -1 after the failing start, so the dialog opens with a failure on
    // record and no device in use.
    lastStartWas(false);
    ASSERT_TRUE(runPrefs(owner, choose(kPrefsAudioDevice, 1) + std::vector<UserScript::Step>{clickOk()}));
    // No stop, as audio was not running. The rate goes from 44100 to 48000 and ends a take; 512 is
    // offered by the device and stays.
    const Calls expected = {setDevice(1), kEndTake, settings(48000, 512), settings(48000, 512), kStart};
    EXPECT_EQ(engine.changes(), expected) << describe(engine.changes());
    EXPECT_TRUE(engine.playing);
}

// Without a device in use (none set, or the last one refused) the dialog shows none
// chosen, so that any device can be chosen, the first one too.
TEST_F(PrefsStandIn, WithoutADeviceInUseNoneIsShownAndEachCanBeChosen)
{
    engine.refusedAudio = {1};
    // The "?" here and in the list differs from the empty result expected, so a step that never
    // ran cannot pass.
    std::wstring afterRefusal = L"?";
    Lines pairsAfterRefusal{L"?"};
    ASSERT_TRUE(runPrefs(owner, choose(kPrefsAudioDevice, 1) + std::vector<UserScript::Step>{
                                                                   look([&](HWND dlg) {
                                                                       afterRefusal = comboSelection(dlg, kPrefsAudioDevice);
                                                                       pairsAfterRefusal = comboEntries(dlg, kPrefsStereoPair);
                                                                       // Lifted while the dialog is still open, so the
                                                                       // second choice of the same line is accepted. It
                                                                       // counts as a change because the refusal left
                                                                       // nothing selected.
                                                                       engine.refusedAudio.clear();
                                                                   })} +
                                    choose(kPrefsAudioDevice, 1) + std::vector<UserScript::Step>{clickOk()}));
    EXPECT_EQ(afterRefusal, L"");
    EXPECT_EQ(pairsAfterRefusal, Lines{});
    EXPECT_EQ(engine.device, 1) << "the refused device, chosen again, is sent again";
    EXPECT_TRUE(engine.playing);

    // None set, and one the engine does not list.
    for (int32_t device : {-1, 7}) {
        SCOPED_TRACE(device);
        engine.device = device;
        // The first part left the engine at 48000. Starting from 44100, which device 0 offers, the
        // rate stays the same, and so no recording stop is expected below.
        engine.rate = 44100;
        engine.playing = false;
        // Comes after the state is set, as it restores device and playing to these values and
        // clears the calls of the part before.
        lastStartWas(false);
        std::wstring shown = L"?";
        Lines pairs{L"?"};
        ASSERT_TRUE(runPrefs(owner, std::vector<UserScript::Step>{look([&](HWND dlg) {
                                        shown = comboSelection(dlg, kPrefsAudioDevice);
                                        pairs = comboEntries(dlg, kPrefsStereoPair);
                                    })} + choose(kPrefsAudioDevice, 0) +
                                        std::vector<UserScript::Step>{clickOk()}));
        EXPECT_EQ(shown, L"");
        EXPECT_EQ(pairs, Lines{});
        const Calls expected = {setDevice(0), settings(44100, 512), settings(44100, 512), kStart};
        EXPECT_EQ(engine.changes(), expected) << describe(engine.changes());
        EXPECT_TRUE(engine.playing);
    }
}

TEST_F(PrefsStandIn, AnEngineWithoutDevicesShowsEmptyListsAndSendsNothing)
{
    // With the list empty, lastStartWas makes its failing start without a device too.
    engine.audio.clear();
    engine.midi.clear();
    engine.device = -1;
    engine.playing = false;
    lastStartWas(false);
    // Starts at 1, so the check for 0 also fails if the counting step never ran.
    size_t entries = 1;
    auto count = look([&](HWND dlg) {
        entries = listLines(dlg, kPrefsMidiInputs).size() + listLines(dlg, kPrefsMidiOutputs).size();
        for (int id : {kPrefsHostApi, kPrefsAudioDevice, kPrefsStereoPair, kPrefsSampleRate, kPrefsBufferSize})
            entries += comboEntries(dlg, id).size();
    });
    // A list without a selection gives no index: its change sends nothing.
    auto changeEach = look([](HWND dlg) {
        // An empty list has no entry to click, so the notification a selection change would cause
        // is sent by hand. SendMessageW returns after the dialog has handled it, so anything it
        // sent to the engine is recorded before OK.
        for (int id : {kPrefsHostApi, kPrefsAudioDevice, kPrefsStereoPair, kPrefsSampleRate, kPrefsBufferSize})
            SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dlg, id)));
    });
    ASSERT_TRUE(runPrefs(owner, {count, changeEach, clickOk()}));
    EXPECT_EQ(entries, 0u);
    // Not even a start: the last one is on record as failed, but there is no device to start.
    EXPECT_EQ(engine.changes(), Calls{}) << describe(engine.changes());
}

}  // namespace

