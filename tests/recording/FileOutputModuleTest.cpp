// The graph's recorder driven block by block, as the graph drives it, on real files.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <kx/TestHooks.h>
#include <windows.h>

#include "FileSizeLimit.h"
#include "engine/DSPInfo.h"
#include "engine/graph/StereoFileOutputModule.h"
#include "engine/media/Streamer.h"
#include "runtime/TextConversion.h"
#include "RecordingEnvironment.h"
#include "RecordingTestSupport.h"

using namespace korvex;
using namespace recording_test;

namespace {

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new RecordingEnvironment);

// The recorder with its DSP settings and a source of stereo blocks.
class Recorder {
public:
    Recorder(int rate, uint32_t bufferSize, bool offline)
        : dsp(std::make_unique<DSPInfo>(rate, bufferSize)),
          module(std::make_unique<StereoFileOutputModule>()),
          left(bufferSize),
          right(bufferSize)
    {
        dsp->offline = offline;
        module->initialize(nullptr, dsp.get());
    }

    // One block of the frame counter.
    void counterBlock(uint32_t frames)
    {
        for (uint32_t i = 0; i < frames; ++i)
            counterFrame(frame++, left[i], right[i]);
        process(frames);
    }
    void process(uint32_t frames)
    {
        float* inputs[2] = {left.data(), right.data()};
        module->process(inputs, nullptr, frames, false);
    }

    std::unique_ptr<DSPInfo> dsp;
    std::unique_ptr<StereoFileOutputModule> module;
    std::vector<float> left;
    std::vector<float> right;
    uint64_t frame = 0;
};

// Streamer closes are asynchronous: a file is complete once no descriptor of it is left.
bool waitClosed(const std::string& path)
{
    return waitUntil([&] { return !isOpenInProcess(path); });
}

TEST(FileOutputModule, ClampsEverySampleAndWritesNotANumberAsSilence)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Eleven frames: four at a time, then one by one.
    const std::vector<float> leftIn = {1.5f, -2.0f, 0.25f, nan, inf, -inf, -1.0f, 1.0f, -nan, 0.5f, 3.0f};
    const std::vector<float> rightIn = {-nan, 0.999f, -1.5f, 2.0f, -0.25f, nan, 1e30f, -1e-30f,
                                        -0.75f, nan, -inf};
    // Interleaved: left, right of each frame.
    const std::vector<double> expected = {1.0, 0.0,   -1.0, 0.999f, 0.25, -1.0,  0.0, 1.0,
                                          1.0, -0.25, -1.0, 0.0,    -1.0, 1.0,   1.0, -1e-30f,
                                          0.0, -0.75, 0.5,  0.0,    1.0,  -1.0};
    const std::string folder = freshFolder();
    for (bool offline : {true, false}) {
        SCOPED_TRACE(offline ? "offline" : "real time");
        Recorder recorder(48000, 11, offline);
        const std::string path = folder + (offline ? "/offline.wav" : "/realtime.wav");
        ASSERT_TRUE(recorder.module->openFile(path, 0, 0, 32));
        ASSERT_TRUE(recorder.module->startRecording());
        recorder.left = leftIn;
        recorder.right = rightIn;
        recorder.process(11);
        ASSERT_TRUE(recorder.module->stopRecording());
        ASSERT_TRUE(waitClosed(path));
        const ReadBack back = readBack(path);
        EXPECT_EQ(back.info.format, SF_FORMAT_WAVEX | SF_FORMAT_FLOAT);
        EXPECT_EQ(back.samples, expected);
    }
}

TEST(FileOutputModule, RefusesCallsInTheWrongState)
{
    const std::string folder = freshFolder();
    Recorder recorder(44100, 64, true);
    StereoFileOutputModule& module = *recorder.module;
    EXPECT_FALSE(module.startRecording());
    EXPECT_FALSE(module.stopRecording());
    EXPECT_FALSE(module.isRecording());

    ASSERT_TRUE(module.openFile(folder + "/first.wav", 0, 0, 16));
    EXPECT_FALSE(module.openFile(folder + "/second.wav", 0, 0, 16));
    EXPECT_FALSE(std::filesystem::exists(folder + "/second.wav"));
    EXPECT_FALSE(module.stopRecording());  // a file, but no recording

    ASSERT_TRUE(module.startRecording());
    EXPECT_TRUE(module.isRecording());
    EXPECT_FALSE(module.startRecording());
    EXPECT_FALSE(module.openFile(folder + "/third.wav", 0, 0, 16));
    recorder.counterBlock(64);
    ASSERT_TRUE(module.stopRecording());
    EXPECT_FALSE(module.isRecording());
    EXPECT_FALSE(module.stopRecording());
    EXPECT_FALSE(module.startRecording());  // the file went with the stop

    // The first file is the one that was recorded.
    EXPECT_EQ(readBack(folder + "/first.wav").info.frames, 64);
    EXPECT_TRUE(module.openFile(folder + "/third.wav", 0, 0, 16));
}

TEST(FileOutputModule, PositionReadsTheFileSizeOncePerSecond)
{
    const std::string folder = freshFolder();
    const std::string path = folder + "/position.wav";
    Recorder recorder(44100, 512, true);
    StereoFileOutputModule& module = *recorder.module;
    ASSERT_TRUE(module.openFile(path, 0, 0, 16));
    ASSERT_TRUE(module.startRecording());
    uint32_t kilobytes = 99, seconds = 99;
    module.getPosition(kilobytes, seconds);
    EXPECT_EQ(seconds, 0u);
    EXPECT_EQ(kilobytes, 0u);

    for (int b = 0; b < 86; ++b)
        recorder.counterBlock(512);
    recorder.counterBlock(68);  // 44100 frames
    module.getPosition(kilobytes, seconds);
    EXPECT_EQ(seconds, 1u);
    EXPECT_EQ(kilobytes, static_cast<uint32_t>(fileSize(path) / 1024));
    const uint32_t atOneSecond = kilobytes;

    // Within the same second the size is not read again, though the file grew.
    for (int b = 0; b < 20; ++b)
        recorder.counterBlock(512);
    ASSERT_GT(fileSize(path) / 1024, atOneSecond);
    module.getPosition(kilobytes, seconds);
    EXPECT_EQ(seconds, 1u);
    EXPECT_EQ(kilobytes, atOneSecond);

    for (int b = 0; b < 70; ++b)
        recorder.counterBlock(512);
    module.getPosition(kilobytes, seconds);
    EXPECT_EQ(seconds, 2u);
    EXPECT_EQ(kilobytes, static_cast<uint32_t>(fileSize(path) / 1024));
    ASSERT_TRUE(module.stopRecording());
}

TEST(FileOutputModule, OfflineStopClosesTheFileBeforeReturning)
{
    const std::string folder = freshFolder();
    const std::string path = folder + "/offline.aiff";
    Recorder recorder(96000, 256, true);
    ASSERT_TRUE(recorder.module->openFile(path, 1, 0, 24));
    ASSERT_TRUE(recorder.module->startRecording());
    for (int b = 0; b < 1000; ++b)
        recorder.counterBlock(256);
    EXPECT_TRUE(isOpenInProcess(path));
    ASSERT_TRUE(recorder.module->stopRecording());
    EXPECT_FALSE(isOpenInProcess(path));
    const ReadBack back = readBack(path);
    EXPECT_EQ(back.info.format, SF_FORMAT_AIFF | SF_FORMAT_PCM_24);
    EXPECT_EQ(back.info.samplerate, 96000);
    EXPECT_EQ(back.info.frames, 256000);
    EXPECT_EQ(counterBreak(counterValues(back)), "");
}

TEST(FileOutputModule, UnwritableFolderIsRefusedWithAMessageAndLosesNoEarlierFile)
{
    const std::string folder = freshFolder();
    const std::string earlier = folder + "/earlier.wav";
    Recorder recorder(48000, 256, false);
    StereoFileOutputModule& module = *recorder.module;
    ASSERT_TRUE(module.openFile(earlier, 0, 0, 16));
    ASSERT_TRUE(module.startRecording());
    for (int b = 0; b < 500; ++b)
        recorder.counterBlock(256);
    ASSERT_TRUE(module.stopRecording());

    const std::string path = unwritablePath(folder, "take.wav");
    kxSetMessageBoxAnswer(IDOK);
    const int boxes = kxGetMessageBoxCount();
    LogCapture log;
    EXPECT_FALSE(module.openFile(path, 0, 0, 16));
    EXPECT_EQ(kxGetMessageBoxCount(), boxes + 1);
    wchar_t caption[64] = {}, text[512] = {};
    ASSERT_TRUE(kxGetLastMessageBox(caption, 64, text, 512, nullptr));
    EXPECT_STREQ(caption, L"File Recording");
    EXPECT_EQ(std::wstring(text), L"Can not open file for writing : " + toWide(path));
    EXPECT_TRUE(log.contains("Can not open file for writing : " + path));
    EXPECT_FALSE(module.startRecording());

    ASSERT_TRUE(waitClosed(earlier));
    const ReadBack back = readBack(earlier);
    EXPECT_EQ(back.info.frames, 500 * 256);
    EXPECT_EQ(counterBreak(counterValues(back)), "");
    // The recorder is ready for the next file.
    EXPECT_TRUE(module.openFile(folder + "/next.wav", 0, 0, 16));
}

TEST(FileOutputModule, FullDiskStopsTheRecordingOnceAndKeepsWhatWasWritten)
{
    const std::string folder = freshFolder();
    for (bool offline : {false, true}) {
        SCOPED_TRACE(offline ? "offline" : "real time");
        const std::string earlier = folder + (offline ? "/earlier-off.wav" : "/earlier-rt.wav");
        const std::string path = folder + (offline ? "/full-off.wav" : "/full-rt.wav");
        Recorder recorder(48000, 256, offline);
        StereoFileOutputModule& module = *recorder.module;
        ASSERT_TRUE(module.openFile(earlier, 0, 0, 16));
        ASSERT_TRUE(module.startRecording());
        for (int b = 0; b < 2000; ++b)  // 2 MB, beyond the limit below
            recorder.counterBlock(256);
        ASSERT_TRUE(module.stopRecording());
        ASSERT_TRUE(waitClosed(earlier));

        LogCapture log;
        {
            FileSizeLimit limit(200 * 1024);
            ASSERT_TRUE(module.openFile(path, 0, 0, 16));
            ASSERT_TRUE(module.startRecording());
            // Blocks go on arriving until the recorder notices the failed write.
            ASSERT_TRUE(waitUntil([&] {
                for (int b = 0; b < 20; ++b)
                    recorder.counterBlock(256);
                return !module.isRecording();
            }, 10000));
            for (int b = 0; b < 100; ++b)
                recorder.counterBlock(256);
            EXPECT_FALSE(module.stopRecording());
            ASSERT_TRUE(waitClosed(path));
        }
        EXPECT_EQ(log.count("failed after"), 1u);
        EXPECT_TRUE(log.contains("E:0x"));
        EXPECT_TRUE(log.contains(path));

        const ReadBack back = readBack(path);
        ASSERT_TRUE(back.opened);
        EXPECT_GT(back.info.frames, 40000);
        EXPECT_LE(fileSize(path), 200 * 1024);
        EXPECT_EQ(counterBreak(counterValues(back)), "");
        EXPECT_EQ(readBack(earlier).info.frames, 2000 * 256);

        // With room again the next recording works.
        const std::string next = folder + (offline ? "/next-off.wav" : "/next-rt.wav");
        ASSERT_TRUE(module.openFile(next, 0, 0, 16));
        ASSERT_TRUE(module.startRecording());
        for (int b = 0; b < 10; ++b)
            recorder.counterBlock(256);
        ASSERT_TRUE(module.stopRecording());
        ASSERT_TRUE(waitClosed(next));
        EXPECT_EQ(readBack(next).info.frames, 2560);
    }
}

TEST(FileOutputModule, StartAndStopNeverTearABlock)
{
    // A block thread runs all the time, as the audio callback does, while recordings
    // are opened, started and stopped: each file holds whole, consecutive blocks.
    const std::string folder = freshFolder();
    Recorder recorder(48000, 256, false);
    StereoFileOutputModule& module = *recorder.module;
    std::atomic<bool> running{true};
    // While the next file is made the blocks wait: a machine that holds this thread back
    // for a while there can't let the counter run half its circle between two takes.
    std::atomic<bool> betweenTakes{false};
    // Back to back, so that nearly every stop meets a block in progress.
    std::thread blocks([&] {
        while (running.load()) {
            if (betweenTakes.load())
                std::this_thread::yield();
            else
                recorder.counterBlock(256);
        }
    });
    std::vector<std::string> paths;
    for (int i = 0; i < 40; ++i) {
        const std::string path = folder + "/take" + std::to_string(i) + ".wav";
        paths.push_back(path);
        ASSERT_TRUE(module.openFile(path, 0, i % 2, 16 + 8 * (i % 3)));
        betweenTakes = false;
        ASSERT_TRUE(module.startRecording());
        std::this_thread::sleep_for(std::chrono::microseconds(20 * (i % 5) + 10));
        ASSERT_TRUE(module.stopRecording());
        betweenTakes = true;
    }
    running = false;
    blocks.join();

    // The block thread runs flat out while a take records, so the counter may wrap: a
    // take starts at or after the previous one's end when the step forward on the
    // counter's circle is shorter than half of it.
    constexpr uint64_t kPeriod = static_cast<uint64_t>(kCounterBase) * kCounterBase;
    uint64_t previousEnd = 0;
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(waitClosed(path));
        const ReadBack back = readBack(path);
        ASSERT_TRUE(back.opened);
        EXPECT_EQ(back.info.frames % 256, 0);
        const std::vector<uint64_t> values = counterValues(back);
        EXPECT_EQ(counterBreak(values), "");
        if (!values.empty()) {
            EXPECT_EQ(values.front() % 256, 0u);
            EXPECT_LT((values.front() + kPeriod - previousEnd) % kPeriod, kPeriod / 2)
                << "starts at " << values.front() << ", the previous take ended at " << previousEnd;
            previousEnd = (values.back() + 1) % kPeriod;
        }
    }
}

TEST(FileOutputModule, DeletingTheRecorderClosesItsRecording)
{
    const std::string folder = freshFolder();
    const std::string path = folder + "/shutdown.wav";
    {
        Recorder recorder(44100, 512, false);
        ASSERT_TRUE(recorder.module->openFile(path, 0, 1, 24));
        ASSERT_TRUE(recorder.module->startRecording());
        for (int b = 0; b < 300; ++b)
            recorder.counterBlock(512);
    }
    EXPECT_FALSE(isOpenInProcess(path));
    const ReadBack back = readBack(path);
    EXPECT_EQ(back.info.format, SF_FORMAT_WAVEX | SF_FORMAT_PCM_24);
    EXPECT_EQ(back.info.frames, 300 * 512);
    EXPECT_EQ(counterBreak(counterValues(back)), "");
}

TEST(FileOutputModule, RecordingBegunInRealTimeKeepsItsOrderWhenTurnedOffline)
{
    const std::string folder = freshFolder();
    const std::string path = folder + "/switch.wav";
    Recorder recorder(48000, 512, false);
    ASSERT_TRUE(recorder.module->openFile(path, 0, 0, 32));
    ASSERT_TRUE(recorder.module->startRecording());
    for (int b = 0; b < 500; ++b)  // one full request and a partial one
        recorder.counterBlock(512);
    recorder.dsp->offline = true;
    for (int b = 0; b < 100; ++b)
        recorder.counterBlock(512);
    ASSERT_TRUE(recorder.module->stopRecording());
    EXPECT_FALSE(isOpenInProcess(path));
    const ReadBack back = readBack(path);
    EXPECT_EQ(back.info.frames, 600 * 512);
    EXPECT_EQ(counterBreak(counterValues(back)), "");
}

TEST(FileOutputModule, NewBufferSizeRecordsWholeBlocks)
{
    const std::string folder = freshFolder();
    const std::string path = folder + "/resized.wav";
    Recorder recorder(44100, 128, true);
    auto larger = std::make_unique<DSPInfo>(48000, 1024);
    larger->offline = true;
    recorder.module->setDSPInfo(larger.get());
    recorder.left.resize(1024);
    recorder.right.resize(1024);
    ASSERT_TRUE(recorder.module->openFile(path, 0, 0, 16));
    ASSERT_TRUE(recorder.module->startRecording());
    for (int b = 0; b < 10; ++b)
        recorder.counterBlock(1024);
    ASSERT_TRUE(recorder.module->stopRecording());
    const ReadBack back = readBack(path);
    EXPECT_EQ(back.info.samplerate, 48000);
    EXPECT_EQ(back.info.frames, 10240);
    EXPECT_EQ(counterBreak(counterValues(back)), "");
}

TEST(FileOutputModule, NewSampleRateEndsTheRecordingWithTheOldRatesFile)
{
    const std::string folder = freshFolder();
    for (bool offline : {false, true}) {
        SCOPED_TRACE(offline ? "offline" : "real time");
        const std::string path = folder + (offline ? "/rate-off.wav" : "/rate-rt.wav");
        const std::string unstarted = folder + (offline ? "/unstarted-off.wav" : "/unstarted-rt.wav");
        Recorder recorder(48000, 256, offline);
        StereoFileOutputModule& module = *recorder.module;
        ASSERT_TRUE(module.openFile(path, 0, 0, 16));
        ASSERT_TRUE(module.startRecording());
        for (int b = 0; b < 100; ++b)
            recorder.counterBlock(256);

        // The buffer size alone leaves the recording going.
        auto sameRate = std::make_unique<DSPInfo>(48000, 256);
        sameRate->offline = offline;
        module.setDSPInfo(sameRate.get());
        EXPECT_TRUE(module.isRecording());

        LogCapture log;
        auto otherRate = std::make_unique<DSPInfo>(44100, 256);
        otherRate->offline = offline;
        module.setDSPInfo(otherRate.get());
        EXPECT_FALSE(module.isRecording());
        EXPECT_TRUE(log.contains("W:0x"));
        EXPECT_TRUE(log.contains("sample rate changed from 48000 to 44100 Hz"));
        EXPECT_TRUE(log.contains(path));
        for (int b = 0; b < 10; ++b)
            recorder.counterBlock(256);
        EXPECT_FALSE(module.stopRecording());
        ASSERT_TRUE(waitClosed(path));
        const ReadBack back = readBack(path);
        ASSERT_TRUE(back.opened);
        EXPECT_EQ(back.info.samplerate, 48000);
        EXPECT_EQ(back.info.frames, 100 * 256);
        EXPECT_EQ(counterBreak(counterValues(back)), "");

        // A file set but not started is made for the old rate too: it is closed, and the
        // next one is made at the new rate.
        ASSERT_TRUE(module.openFile(unstarted, 0, 0, 16));
        auto backToFirst = std::make_unique<DSPInfo>(48000, 256);
        backToFirst->offline = offline;
        module.setDSPInfo(backToFirst.get());
        ASSERT_TRUE(waitClosed(unstarted));
        EXPECT_FALSE(module.startRecording());
        const std::string next = folder + (offline ? "/next-off.wav" : "/next-rt.wav");
        ASSERT_TRUE(module.openFile(next, 0, 0, 16));
        ASSERT_TRUE(module.startRecording());
        for (int b = 0; b < 10; ++b)
            recorder.counterBlock(256);
        ASSERT_TRUE(module.stopRecording());
        ASSERT_TRUE(waitClosed(next));
        EXPECT_EQ(readBack(next).info.samplerate, 48000);
        EXPECT_EQ(readBack(next).info.frames, 2560);
    }
}

}  // namespace
