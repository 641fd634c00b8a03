// The offline render dialog opened from the instrument's main window while audio plays on
// the JACK dummy server and the recorder panel records: the panel's take ends when the
// render switches offline rendering on, the render is written, and afterwards audio plays
// live again, without a message, and the panel records a new take.
#include <KorvexEngine.h>
#include <gtest/gtest.h>
#include <kx/TestHooks.h>
#include <kx/WindowTestAPI.h>

#include <string>

#include "LiveMainWindow.h"
#include "MainWindowSupport.h"
#include "RecordingTestSupport.h"
#include "RenderDriver.h"
#include "WindowTestSupport.h"
#include "app/windows/RenderOfflineTemplate.h"

using namespace korvex::mainwindowtest;

namespace {

constexpr int kRate = 48000;

// Each test has the main window and its recorder panel from LiveMainWindow and a folder of its own
// for the files.
class RenderLive : public LiveMainWindow {
protected:
    static void SetUpTestSuite() { setUpLiveProgram("kxrenderlive"); }

    // The flag starts at 0, so a call that writes nothing counts as not playing.
    uint8_t playing()
    {
        uint8_t flag = 0;
        op(KE_ENGINE_AUDIO_ISPLAYING, arg(&flag));
        return flag;
    }

    TempFolder folder;
};

TEST_F(RenderLive, AfterARenderAudioPlaysLiveAndThePanelRecordsAgain)
{
    const std::string midi = windowtest::writeNotes("live.mid", {0.0, 1.0}, 2.0);
    const std::string rendered = narrowPath(folder.sub(L"rendered.wav"));
    const std::wstring before = folder.sub(L"before.wav");
    ASSERT_TRUE(startTake(before));
    // Gives the take 300 milliseconds of live audio, more than the 200 that are asked of it below.
    kxRunFor(300);

    bool renderDone = false;
    const int boxesBefore = kxGetMessageBoxCount();
    {
        using windowtest::operator+;
        UserScript script(windowtest::chooseFiles(midi, rendered) +
                              std::vector<UserScript::Step>{
                                  windowtest::clickRender(korvex::samplerapp::kRenderStart),
                                  // Done once the labels are cleared.
                                  windowtest::onRender([&](HWND dialog) {
                                      // The labels are also cleared after a render that failed to
                                      // start, so this only shows that it is over. The unchanged
                                      // box count and the length of the file below show that it
                                      // worked.
                                      if (windowtest::labelText(dialog, korvex::samplerapp::kRenderAudioLabel) !=
                                          L"No selection")
                                          return false;
                                      renderDone = true;
                                      return PostMessageW(dialog, WM_CLOSE, 0, 0) != FALSE;
                                  })},
                          IDOK, 40000);
        // Blocks while the dialog is open, so the script is set up before it.
        SendMessageW(window, WM_COMMAND, 2002, 0);
        ASSERT_TRUE(script.finished() && !script.timedOut());
    }
    // Lets the main window catch up before the panel's buttons are read.
    settle();
    ASSERT_TRUE(renderDone);
    EXPECT_EQ(recorder.enabled(), "--+") << "the render ended the panel's take";
    EXPECT_EQ(playing(), 1) << "audio plays live again";
    EXPECT_EQ(kxGetMessageBoxCount(), boxesBefore);

    const std::string beforePath = narrowPath(before);
    // The file is closed some time after the take has ended, and its length is read only after
    // that.
    ASSERT_TRUE(recording_test::waitUntil([&] { return !recording_test::isOpenInProcess(beforePath); }));
    // 48000 / 5 = 9600 frames, a fifth of a second.
    EXPECT_GT(recording_test::readBack(beforePath).info.frames, kRate / 5);
    // At least 96000 frames, two seconds at this rate.
    EXPECT_GT(recording_test::readBack(rendered).info.frames, kRate * 2);

    const std::wstring after = folder.sub(L"after.wav");
    ASSERT_TRUE(startTake(after));
    kxRunFor(400);
    clickMiddle(recorder.stop);
    settle();
    const std::string afterPath = narrowPath(after);
    // Waits for the second take in the same way, since its frame count is checked too.
    ASSERT_TRUE(recording_test::waitUntil([&] { return !recording_test::isOpenInProcess(afterPath); }));
    const recording_test::ReadBack back = recording_test::readBack(afterPath);
    // The fields of info mean nothing when the file could not be opened.
    ASSERT_TRUE(back.opened);
    EXPECT_EQ(back.info.samplerate, kRate);
    EXPECT_GT(back.info.frames, kRate / 5) << "the live take after the render holds audio";
}

}  // namespace
