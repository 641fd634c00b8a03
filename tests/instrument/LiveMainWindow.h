// A fixture: the instrument's main window with its recorder panel over the real engine,
// playing live on the shared JACK dummy server (the server's own device, 48000 Hz, blocks
// of 256 frames), for the tests that drive the panel's takes while something else happens
// (a dialog, a render, the instrument playing). Test thread only.
#pragma once

#include <pa_jack.h>
#include <unistd.h>

#include <string>

#include <KorvexEngine.h>
#include <gtest/gtest.h>
#include <kx/TestHooks.h>

#include "JackDevices.h"
#include "MainWindowSupport.h"

namespace korvex::mainwindowtest {

class LiveMainWindow : public ::testing::Test {
protected:
    // From a suite's SetUpTestSuite: the program's set-up, and a stream name of this
    // process's own on the shared server (prefix and process id).
    static void setUpLiveProgram(const std::string& prefix)
    {
        setUpProgram();
        // PortAudio keeps the pointer, so the name lives as long as the process.
        static const std::string* stream = new std::string(prefix + "-" + std::to_string(getpid()));
        PaJack_SetClientName(stream->c_str());
    }

    void SetUp() override
    {
        ASSERT_EQ(op(KE_ENGINE_INITIALIZE), KE_RESULT_DONE);
        ASSERT_TRUE(korvex::test::chooseJackSystemDevice(256)) << "the JACK dummy server is listed";
        ASSERT_EQ(op(KE_ENGINE_AUDIO_START), KE_RESULT_DONE);
        ASSERT_EQ(op(KE_ENGINE_INSTRUMENT_ADD), KE_RESULT_UNHANDLED);
        beforeMainWindow();
        window = showMainWindow();
        ASSERT_NE(window, nullptr);
        recorder = recorderOf(window);
        ASSERT_TRUE(recorder.found());
    }
    void TearDown() override
    {
        closeMainWindows();
        op(KE_ENGINE_AUDIO_STOP);
        op(KE_ENGINE_SHUTDOWN);
        settle();
        kxSetMessageBoxAnswer(IDOK);
    }

    // After the instrument is added and before the main window is shown: what a suite adds
    // to the engine for its window.
    virtual void beforeMainWindow() {}

    // The choose button, then the file typed into the save dialog.
    bool chooseFile(const std::wstring& path)
    {
        UserScript script({choose(path)});
        clickMiddle(recorder.choose);
        return run(script);
    }
    // A file chosen, then the record button; true when the panel shows its take running.
    bool startTake(const std::wstring& path)
    {
        if (!chooseFile(path))
            return false;
        clickMiddle(recorder.record);
        settle();
        return recorder.enabled() == "-+-";
    }

    HWND window = nullptr;
    Recorder recorder;
};

}  // namespace korvex::mainwindowtest
