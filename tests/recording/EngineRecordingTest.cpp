// The recording opcodes through engineOpcode, with the audio-file library beside the
// engine: formats of the table, refusals, the status poll while recording and shutdown
// during a recording.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <kx/TestHooks.h>
#include <windows.h>

#include "EngineSession.h"
#include "FormatRow.h"
#include "RecordingTestSupport.h"

using namespace recording_test;

namespace {

// The format table: container, bits and the extensible flag as the opcode takes them. A
// WAV take below 4 GiB reads back with the extensible header whatever the flag: it is
// written with the 64-bit sizes' container, which the library turns into WAV at the end.
const FormatRow kFormats[] = {
    {0, 16, 0, SF_FORMAT_WAVEX | SF_FORMAT_PCM_16},  {0, 24, 0, SF_FORMAT_WAVEX | SF_FORMAT_PCM_24},
    {0, 32, 0, SF_FORMAT_WAVEX | SF_FORMAT_FLOAT},   {0, 16, 1, SF_FORMAT_WAVEX | SF_FORMAT_PCM_16},
    {0, 24, 1, SF_FORMAT_WAVEX | SF_FORMAT_PCM_24},  {0, 32, 1, SF_FORMAT_WAVEX | SF_FORMAT_FLOAT},
    {1, 16, 0, SF_FORMAT_AIFF | SF_FORMAT_PCM_16},   {1, 24, 1, SF_FORMAT_AIFF | SF_FORMAT_PCM_24},
    {1, 32, 0, SF_FORMAT_AIFF | SF_FORMAT_FLOAT},    {7, 24, 1, SF_FORMAT_WAVEX | SF_FORMAT_PCM_24},
    {0, 8, 0, SF_FORMAT_WAVEX | SF_FORMAT_PCM_16},
};

// One session and one running block source serve all rows, so each take also shows that the one
// before it was fully given up.
TEST(EngineRecording, EveryFormatOfTheTableRecordsTheSignalWhilePlaying)
{
    EngineSession session;
    ASSERT_EQ(session.result, KE_RESULT_DONE);
    session.startBlocks();
    const std::string folder = freshFolder();
    int index = 0;
    for (const FormatRow& row : kFormats) {
        SCOPED_TRACE(describe(row));
        const std::string path = folder + "/take" + std::to_string(index++) + ".snd";
        ASSERT_TRUE(startTake(path, row));
        // At 44100 Hz, 150 ms is about 6615 frames or nearly 13 blocks of 512, which leaves a wide
        // margin over the four blocks asked for below.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        ASSERT_EQ(op(KE_ENGINE_RECORDING_STOP), KE_RESULT_DONE);
        // While playing live, stop can return before the file is closed, so the test waits for the
        // close before reading it back.
        ASSERT_TRUE(waitUntil([&] { return !isOpenInProcess(path); }));

        const ReadBack back = readBack(path);
        ASSERT_TRUE(back.opened);
        EXPECT_TRUE(holdsTake(back, row, 44100));
        EXPECT_GT(back.info.frames, 4 * 512);
        // A take holds whole blocks only; a remainder would mean that part of a block was lost or
        // cut.
        EXPECT_EQ(back.info.frames % 512, 0);
    }
}

// Same table as the live test, but with the engine rendering offline: here the file has to be
// closed by the time stop returns, so nothing waits between stop and reading back.
TEST(EngineRecording, OfflineRecordingIsWrittenDirectlyAndCompleteWhenStopReturns)
{
    EngineSession session;
    ASSERT_EQ(session.result, KE_RESULT_DONE);
    // The rate and block size chosen here come back in the checks below: 48000 in holdsTake and
    // multiples of 256 in the frame count.
    ASSERT_EQ(op(KE_ENGINE_AUDIODEVICE_SETTINGS, 0, 0, 48000, 256), KE_RESULT_DONE);
    ASSERT_EQ(op(KE_ENGINE_OFFLINE_SET, 0, 0, 1), KE_RESULT_DONE);
    ASSERT_EQ(op(KE_ENGINE_AUDIO_START), KE_RESULT_DONE);
    const std::string folder = freshFolder();
    int index = 0;
    for (const FormatRow& row : kFormats) {
        SCOPED_TRACE(describe(row));
        const std::string path = folder + "/offline" + std::to_string(index++) + ".snd";
        ASSERT_TRUE(startTake(path, row));
        // Rendering offline runs far ahead of real time.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const std::vector<HostReport> reports = session.poll();
        ASSERT_EQ(reports.size(), 3u);
        EXPECT_EQ(reports[2].code, KE_HOST_RECORDING_POSITION);
        // More than ten blocks of the widest samples on disk, however busy the machine is.
        const auto written = [&] {
            // With an error code, file_size reports a failure instead of throwing, and the wait
            // simply tries again.
            std::error_code error;
            const std::uintmax_t size = std::filesystem::file_size(path, error);
            // 10 blocks * 256 frames * 2 channels * 4 bytes is 20480, and 4096 more leaves room
            // for the header, so the wait ends above 24576 bytes. Rows with narrower samples then
            // hold even more blocks.
            return !error && size > 10 * 256 * 2 * 4 + 4096;
        };
        ASSERT_TRUE(waitUntil(written));
        ASSERT_EQ(op(KE_ENGINE_RECORDING_STOP), KE_RESULT_DONE);
        // Closed before the stop returned, while the render thread goes on.
        EXPECT_FALSE(isOpenInProcess(path));
        const ReadBack back = readBack(path);
        ASSERT_TRUE(back.opened);
        EXPECT_TRUE(holdsTake(back, row, 48000));
        EXPECT_GT(back.info.frames, 10 * 256);
        EXPECT_EQ(back.info.frames % 256, 0);
    }
    EXPECT_EQ(op(KE_ENGINE_AUDIO_STOP), KE_RESULT_DONE);
}

// Initialise loads the library: before it (and after shutdown) recording answers 11
// although the library is beside the program; a missing path is still examined first.
TEST(EngineRecording, BeforeInitialiseTheLibraryIsNotLoaded)
{
    // The same calls run twice: first with no session yet, then after the session of the first
    // round has ended.
    const std::string folder = freshFolder();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "before initialise" : "after shutdown");
        const std::string path = folder + "/early" + std::to_string(round) + ".wav";
        // No path is given, so the answer is the plain failure; the next call has a path and gets
        // as far as the library check.
        EXPECT_EQ(op(KE_ENGINE_RECORDING_FILE_SET, 0, 0, 0, 16, 0), KE_RESULT_FAILED);
        EXPECT_EQ(EngineSession::setFile(path, 0, 16, 0), KE_RESULT_NO_AUDIOFILE_LIBRARY);
        EXPECT_EQ(op(KE_ENGINE_RECORDING_START), KE_RESULT_NO_AUDIOFILE_LIBRARY);
        EXPECT_EQ(op(KE_ENGINE_RECORDING_STOP), KE_RESULT_NO_AUDIOFILE_LIBRARY);
        // A refused call must not leave an empty file behind.
        EXPECT_EQ(fileSize(path), -1);
        // Lives to the end of the loop body, so its destruction is the shutdown that the second
        // round starts from.
        EngineSession session;
        ASSERT_EQ(session.result, KE_RESULT_DONE);
        EXPECT_EQ(EngineSession::setFile(path, 0, 16, 0), KE_RESULT_DONE) << "loaded by initialise";
    }
}

// Walks the states in order: no file set, a file that can't be opened, a file set, recording, and
// stopped. Each step relies on the state left by the one before.
TEST(EngineRecording, RefusalsAnswerOne)
{
    EngineSession session;
    ASSERT_EQ(session.result, KE_RESULT_DONE);
    const std::string folder = freshFolder();
    EXPECT_EQ(op(KE_ENGINE_RECORDING_FILE_SET, 0, 0, 0, 16, 0), KE_RESULT_FAILED);
    EXPECT_EQ(op(KE_ENGINE_RECORDING_START), KE_RESULT_FAILED);
    EXPECT_EQ(op(KE_ENGINE_RECORDING_STOP), KE_RESULT_FAILED);

    // The answer is set before the call that raises the box, so the test doesn't wait for a user.
    kxSetMessageBoxAnswer(IDOK);
    // Counted from here, since earlier tests in the same process may have raised boxes.
    const int boxes = kxGetMessageBoxCount();
    const std::string unwritable = unwritablePath(folder, "take.wav");
    EXPECT_EQ(EngineSession::setFile(unwritable, 0, 16, 0), KE_RESULT_FAILED);
    EXPECT_EQ(kxGetMessageBoxCount(), boxes + 1);
    wchar_t caption[64] = {};
    ASSERT_TRUE(kxGetLastMessageBox(caption, 64, nullptr, 0, nullptr));
    EXPECT_STREQ(caption, L"File Recording");

    ASSERT_EQ(EngineSession::setFile(folder + "/a.wav", 0, 16, 0), KE_RESULT_DONE);
    // One file is already set, so a second is refused, both before the start and during the
    // recording.
    EXPECT_EQ(EngineSession::setFile(folder + "/b.wav", 0, 16, 0), KE_RESULT_FAILED);
    ASSERT_EQ(op(KE_ENGINE_RECORDING_START), KE_RESULT_DONE);
    EXPECT_EQ(op(KE_ENGINE_RECORDING_START), KE_RESULT_FAILED);
    EXPECT_EQ(EngineSession::setFile(folder + "/b.wav", 0, 16, 0), KE_RESULT_FAILED);
    EXPECT_EQ(op(KE_ENGINE_RECORDING_STOP), KE_RESULT_DONE);
    // The first stop gave the file up, so there is nothing left to stop.
    EXPECT_EQ(op(KE_ENGINE_RECORDING_STOP), KE_RESULT_FAILED);
    // Both refusals of this path came before any file was created.
    EXPECT_FALSE(std::filesystem::exists(folder + "/b.wav"));
}

TEST(EngineRecording, StatusPollReportsTheDiskLoadAndThePositionWhileRecording)
{
    EngineSession session;
    ASSERT_EQ(session.result, KE_RESULT_DONE);
    session.startBlocks();
    std::vector<HostReport> reports = session.poll();
    // Without a recording a poll gives two reports; the position is added as a third only while
    // one runs.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].code, KE_HOST_CPU_LOAD);
    EXPECT_EQ(reports[1].code, KE_HOST_DISK_LOAD);
    EXPECT_EQ(reports[1].value, 0.0f);

    const std::string folder = freshFolder();
    const std::string path = folder + "/polled.wav";
    ASSERT_EQ(EngineSession::setFile(path, 0, 16, 0), KE_RESULT_DONE);
    ASSERT_EQ(op(KE_ENGINE_RECORDING_START), KE_RESULT_DONE);
    reports = session.poll();
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[1].code, KE_HOST_DISK_LOAD);
    EXPECT_GE(reports[1].value, 0.0f);
    EXPECT_LE(reports[1].value, 1.0f);
    EXPECT_EQ(reports[2].code, KE_HOST_RECORDING_POSITION);
    // The position counts whole seconds, so it is still 0 right after the start.
    EXPECT_EQ(reports[2].i4, 0);

    // Past two seconds the first request is on disk and the size is read again.
    std::this_thread::sleep_for(std::chrono::milliseconds(2300));
    reports = session.poll();
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[2].code, KE_HOST_RECORDING_POSITION);
    // 2.3 seconds count as 2; the poll has about 0.7 seconds to spare before the value becomes 3.
    EXPECT_EQ(reports[2].i4, 2);
    // The size is in KiB. Two seconds of 16-bit stereo are 2 * 44100 * 4 = 352800 bytes; less four
    // blocks (8192 bytes) that is 344608, or 336 KiB. The allowance is needed because a request is
    // handed over in whole blocks, a little short of two seconds.
    EXPECT_GE(reports[2].i3, (2 * 44100 * 4 - 4 * 512 * 4) / 1024);
    EXPECT_LE(reports[2].i3, fileSize(path) / 1024);

    ASSERT_EQ(op(KE_ENGINE_RECORDING_STOP), KE_RESULT_DONE);
    reports = session.poll();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].code, KE_HOST_DISK_LOAD);
    EXPECT_EQ(reports[1].value, 0.0f);
}

// No stop opcode is sent: ending the session alone has to write out what is still buffered and
// close the file.
TEST(EngineRecording, ShutdownDuringARecordingLeavesACompleteFile)
{
    const std::string folder = freshFolder();
    const std::string path = folder + "/shutdown.wav";
    {
        EngineSession session;
        ASSERT_EQ(session.result, KE_RESULT_DONE);
        session.startBlocks();
        ASSERT_EQ(EngineSession::setFile(path, 0, 24, 1), KE_RESULT_DONE);
        ASSERT_EQ(op(KE_ENGINE_RECORDING_START), KE_RESULT_DONE);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // The blocks end first, so none arrives while the session shuts down with the take still
        // open.
        session.stopBlocks();
    }
    // Checked without a wait, as the file must be closed once the session is gone.
    EXPECT_FALSE(isOpenInProcess(path));
    const ReadBack back = readBack(path);
    ASSERT_TRUE(back.opened);
    EXPECT_EQ(back.info.format, SF_FORMAT_WAVEX | SF_FORMAT_PCM_24);
    // 300 ms at 44100 Hz is 13230 frames, about 25 blocks, so ten leave room for a slow machine.
    EXPECT_GT(back.info.frames, 10 * 512);
    EXPECT_EQ(back.info.frames % 512, 0);
    // An empty text means the frame counter ran on without a gap, through the last buffered blocks
    // too.
    EXPECT_EQ(counterBreak(counterValues(back)), "");
}

}  // namespace
