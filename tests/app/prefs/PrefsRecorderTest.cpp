// The preferences dialog over the instrument's main window while its recorder panel
// records on the JACK dummy server: a new sample rate ends the take through the panel
// before the rate is sent, so the file keeps the rate its header says and the panel
// shows that the recording has ended; a new buffer size leaves the take going.
//
// The JACK server offers one rate, so the dialog talks to a stand-in engine that offers
// two, while the main window and its panel talk to the real one.
#include <KorvexEngine.h>
#include <gtest/gtest.h>
#include <kx/TestHooks.h>
#include <kx/WindowTestAPI.h>

#include "EngineMidiSupport.h"
#include "FakeEngine.h"
#include "LiveMainWindow.h"
#include "MainWindowSupport.h"
#include "PrefsDriver.h"
#include "RecordingTestSupport.h"
#include "app/windows/PrefsTemplate.h"

using namespace korvex::mainwindowtest;
using prefstest::EngineCall;
using prefstest::FakeEngine;
using prefstest::operator+;

namespace {

constexpr int kRate = 48000;

class PrefsRecorder : public LiveMainWindow {
protected:
    static void SetUpTestSuite() { setUpLiveProgram("kxprefsrecorder"); }

    void SetUp() override
    {
        LiveMainWindow::SetUp();
        if (HasFatalFailure())
            return;
        engine.audio = {{0, KE_HOSTAPI_JACK, "system", 2, {kRate, 44100}, {256, 512}}};
        engine.device = 0;
        engine.rate = kRate;
        engine.bufferSize = 256;
        engine.playing = true;
        // What the panel shows when the dialog sends the new settings.
        engine.observer = [this](const EngineCall& call) {
            if (call.opcode == KE_ENGINE_AUDIODEVICE_SETTINGS)
                shownAtSettings.push_back(recorder.enabled() + " " + narrowPath(recorder.text()));
        };
    }
    // A take started through the panel, then recorded for a moment.
    void recordTake(const std::wstring& path)
    {
        ASSERT_TRUE(startTake(path));
        kxRunFor(300);
    }

    FakeEngine engine;
    TempFolder folder;
    std::vector<std::string> shownAtSettings;
};

TEST_F(PrefsRecorder, ANewRateEndsTheTakeThroughThePanelBeforeTheRateIsSent)
{
    const std::wstring take = folder.sub(L"before-rate.wav");
    recordTake(take);
    ASSERT_TRUE(prefstest::runPrefs(window, prefstest::choose(korvex::samplerapp::kPrefsSampleRate, 1) +
                                                std::vector<UserScript::Step>{prefstest::clickOk()}));
    EXPECT_EQ(shownAtSettings, std::vector<std::string>{"--+ Empty"});
    // The panel ended it with the engine itself: the stand-in saw no stop of its own.
    EXPECT_EQ(engine.changes(),
              (std::vector<EngineCall>{{KE_ENGINE_AUDIO_STOP, 0, 0},
                                       {KE_ENGINE_AUDIODEVICE_SETTINGS, 44100, 256},
                                       {KE_ENGINE_AUDIO_START, 0, 0}}))
        << prefstest::describe(engine.changes());
    const std::string path = narrowPath(take);
    ASSERT_TRUE(recording_test::waitUntil([&] { return !recording_test::isOpenInProcess(path); }));
    const recording_test::ReadBack back = recording_test::readBack(path);
    ASSERT_TRUE(back.opened);
    EXPECT_EQ(back.info.samplerate, kRate);
    EXPECT_GT(back.info.frames, kRate / 5);
}

TEST_F(PrefsRecorder, ANewBufferSizeLeavesTheTakeGoing)
{
    recordTake(folder.sub(L"buffer.wav"));
    ASSERT_TRUE(prefstest::runPrefs(window, prefstest::choose(korvex::samplerapp::kPrefsBufferSize, 1) +
                                                std::vector<UserScript::Step>{prefstest::clickOk()}));
    EXPECT_EQ(shownAtSettings, std::vector<std::string>{"-+- buffer"});
    EXPECT_EQ(recorder.enabled(), "-+-");
    clickMiddle(recorder.stop);
    settle();
}

}  // namespace
