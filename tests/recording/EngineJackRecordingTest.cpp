// A recording of the engine playing in real time on the JACK dummy server: each format
// of the table, about five seconds of the frame counter each, read back frame by frame.
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "EngineSession.h"
#include "FormatRow.h"
#include "JackDevices.h"
#include "RecordingTestSupport.h"

using namespace recording_test;

namespace {

TEST(EngineJackRecording, EachFormatHoldsEveryFrameInOrderAcrossHandOvers)
{
    EngineSession session;
    ASSERT_EQ(session.result, KE_RESULT_DONE);
    ASSERT_TRUE(korvex::test::chooseJackSystemDevice(256)) << "no JACK device, or the engine refused it";
    ASSERT_EQ(op(KE_ENGINE_AUDIO_START), KE_RESULT_DONE);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    const FormatRow rows[] = {
        // WAV takes read back with the extensible header (see EngineRecordingTest).
        {0, 16, 0, SF_FORMAT_WAVEX | SF_FORMAT_PCM_16}, {0, 24, 0, SF_FORMAT_WAVEX | SF_FORMAT_PCM_24},
        {0, 32, 0, SF_FORMAT_WAVEX | SF_FORMAT_FLOAT},  {0, 16, 1, SF_FORMAT_WAVEX | SF_FORMAT_PCM_16},
        {0, 24, 1, SF_FORMAT_WAVEX | SF_FORMAT_PCM_24}, {0, 32, 1, SF_FORMAT_WAVEX | SF_FORMAT_FLOAT},
        {1, 16, 0, SF_FORMAT_AIFF | SF_FORMAT_PCM_16},  {1, 24, 0, SF_FORMAT_AIFF | SF_FORMAT_PCM_24},
        {1, 32, 0, SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
    };
    const std::string folder = freshFolder();
    int index = 0;
    for (const FormatRow& row : rows) {
        SCOPED_TRACE(describe(row));
        const std::string path = folder + "/jack" + std::to_string(index++) + ".snd";
        ASSERT_TRUE(startTake(path, row));
        // Two and a half requests of two seconds each.
        std::this_thread::sleep_for(std::chrono::milliseconds(5000));
        const std::vector<HostReport> reports = session.poll();
        ASSERT_EQ(reports.size(), 3u);
        EXPECT_EQ(reports[2].code, KE_HOST_RECORDING_POSITION);
        EXPECT_GE(reports[2].i4, 4);
        ASSERT_EQ(op(KE_ENGINE_RECORDING_STOP), KE_RESULT_DONE);
        ASSERT_TRUE(waitUntil([&] { return !isOpenInProcess(path); }));

        const ReadBack back = readBack(path);
        ASSERT_TRUE(back.opened);
        EXPECT_TRUE(holdsTake(back, row, 48000));
        EXPECT_GT(back.info.frames, 48000 * 9 / 2);
        EXPECT_LT(back.info.frames, 48000 * 6);
    }
    EXPECT_EQ(op(KE_ENGINE_AUDIO_STOP), KE_RESULT_DONE);
}

}  // namespace
