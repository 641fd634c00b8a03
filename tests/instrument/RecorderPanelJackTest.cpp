// The recorder panel of the main window on a real PortAudio stream (the JACK dummy
// server): a file chosen through the save dialog, a recording made with the panel's
// buttons while the instrument plays, read back with the audio-file library; the label
// and the buttons through each state; a recording the engine refuses; offline rendering
// switched on, and the window closed, while recording.
#include <cmath>

#include <KorvexEngine.h>
#include <gtest/gtest.h>
#include <kx/TestHooks.h>
#include <kx/WindowTestAPI.h>

#include "InstrumentTestSupport.h"
#include "LiveMainWindow.h"
#include "MainWindowSupport.h"
#include "RecordingTestSupport.h"

using namespace korvex;
using namespace korvex::mainwindowtest;

namespace {

constexpr int kRate = 48000;

double rms(const recording_test::ReadBack& file)
{
    double sum = 0.0;
    for (double sample : file.samples)
        sum += sample * sample;
    return file.samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(file.samples.size()));
}

// Runs the loop (the audio runs meanwhile) for that long.
void keepRunning(DWORD ms) { kxRunFor(ms); }

class RecorderPanelTest : public LiveMainWindow {
protected:
    static void SetUpTestSuite() { setUpLiveProgram("kxrecorder"); }

    void beforeMainWindow() override { input = instrumenttest::addScriptedInput(); }

    // A note that sounds without breath (its velocity sets the loudness).
    void playNote() { input->put(instrumenttest::noteOn(0, 69, 110)); }
    // The file chosen, a note played and the record button pressed; the loop then runs
    // for that long while the panel records.
    bool recordFor(const std::wstring& path, DWORD ms)
    {
        if (!chooseFile(path))
            return false;
        playNote();
        clickMiddle(recorder.record);
        keepRunning(ms);
        return recorder.enabled() == "-+-";
    }

    TempFolder folder;
    instrumenttest::ScriptedInput* input = nullptr;
};

TEST_F(RecorderPanelTest, RecordsAWavFileOfTheOutputThroughTheFileDialogAndTheButtons)
{
    EXPECT_EQ(recorder.enabled(), "--+");
    EXPECT_EQ(recorder.text(), L"Empty");
    const std::wstring take = folder.sub(L"solo.take1.wav");

    // A cancelled dialog changes nothing.
    {
        UserScript script({cancel()});
        clickMiddle(recorder.choose);
        ASSERT_TRUE(run(script));
    }
    EXPECT_EQ(recorder.enabled(), "--+");
    EXPECT_EQ(recorder.text(), L"Empty");

    ASSERT_TRUE(chooseFile(take));
    EXPECT_EQ(recorder.text(), L"solo.take1");
    EXPECT_EQ(recorder.enabled(), "+-+");

    playNote();
    keepRunning(100);
    clickMiddle(recorder.record);
    settle();
    EXPECT_EQ(recorder.enabled(), "-+-");
    EXPECT_EQ(recorder.text(), L"solo.take1");
    keepRunning(700);
    clickMiddle(recorder.stop);
    settle();
    EXPECT_EQ(recorder.enabled(), "--+") << "a new recording needs a new file";
    EXPECT_EQ(recorder.text(), L"Empty");

    const std::string path = narrowPath(take);
    ASSERT_TRUE(recording_test::waitUntil([&] { return !recording_test::isOpenInProcess(path); }));
    const recording_test::ReadBack back = recording_test::readBack(path);
    ASSERT_TRUE(back.opened);
    EXPECT_EQ(back.info.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16);
    EXPECT_TRUE((back.info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV ||
                (back.info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAVEX);
    EXPECT_EQ(back.info.channels, 2);
    EXPECT_EQ(back.info.samplerate, kRate);
    // About the 700 ms between the presses (the loop's own turns around them add a little).
    EXPECT_GT(back.info.frames, kRate * 6 / 10);
    EXPECT_LT(back.info.frames, kRate * 2);
    EXPECT_GT(rms(back), 0.02) << "the note is in the file";
}

TEST_F(RecorderPanelTest, ARefusedRecordingShowsAMessageAndKeepsTheFileChosen)
{
    ASSERT_TRUE(chooseFile(folder.sub(L"refused.wav")));
    // Another file already set: the engine refuses the panel's.
    const std::string other = narrowPath(folder.sub(L"other.wav"));
    ASSERT_EQ(op(KE_ENGINE_RECORDING_FILE_SET, arg(other.c_str()), 0, 0, 16, 0), KE_RESULT_DONE);
    kxSetMessageBoxAnswer(IDOK);
    const int boxes = kxGetMessageBoxCount();
    clickMiddle(recorder.record);
    settle();
    EXPECT_EQ(kxGetMessageBoxCount(), boxes + 1);
    wchar_t caption[128] = {};
    wchar_t text[1024] = {};
    ASSERT_TRUE(kxGetLastMessageBox(caption, 128, text, 1024, nullptr));
    EXPECT_EQ(std::wstring(caption), L"Ovak Zef USB");
    EXPECT_NE(std::wstring(text).find(folder.sub(L"refused.wav")), std::wstring::npos) << text;
    EXPECT_EQ(recorder.enabled(), "+-+") << "still a file chosen";
    EXPECT_EQ(recorder.text(), L"refused");
    // Nothing was started into the file set before.
    EXPECT_EQ(op(KE_ENGINE_RECORDING_STOP), KE_RESULT_FAILED);
}

TEST_F(RecorderPanelTest, OfflineRenderingStopsTheRecording)
{
    const std::wstring take = folder.sub(L"before-offline.wav");
    ASSERT_TRUE(recordFor(take, 400));
    ASSERT_EQ(op(KE_ENGINE_AUDIO_STOP), KE_RESULT_DONE);
    ASSERT_EQ(op(KE_ENGINE_OFFLINE_SET, 0, 0, 1), KE_RESULT_DONE);
    settle();
    EXPECT_EQ(recorder.enabled(), "--+");
    EXPECT_EQ(recorder.text(), L"Empty");
    const std::string path = narrowPath(take);
    ASSERT_TRUE(recording_test::waitUntil([&] { return !recording_test::isOpenInProcess(path); }));
    const recording_test::ReadBack back = recording_test::readBack(path);
    ASSERT_TRUE(back.opened);
    EXPECT_GT(back.info.frames, kRate / 4);
    EXPECT_GT(rms(back), 0.02);
    EXPECT_EQ(op(KE_ENGINE_OFFLINE_SET, 0, 0, 0), KE_RESULT_DONE);
}

TEST_F(RecorderPanelTest, ClosingTheWindowWhileRecordingEndsTheRecording)
{
    const std::wstring take = folder.sub(L"closed.wav");
    ASSERT_TRUE(recordFor(take, 300));
    const size_t logStart = logEntries().size();
    PostMessageW(window, WM_CLOSE, 0, 0);
    settle();
    EXPECT_TRUE(mainWindows().empty());
    EXPECT_GE(instrumenttest::indexOf(logEntries(logStart), "IKE_ENGINE_RECORDING_STOP"), 0);
    const std::string path = narrowPath(take);
    ASSERT_TRUE(recording_test::waitUntil([&] { return !recording_test::isOpenInProcess(path); }));
    EXPECT_GT(recording_test::readBack(path).info.frames, kRate / 5);
}

}  // namespace
