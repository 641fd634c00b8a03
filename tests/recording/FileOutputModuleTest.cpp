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
        : module(std::make_unique<StereoFileOutputModule>()),
          left(bufferSize),
          right(bufferSize)
    {
        settings.push_back(std::make_unique<DSPInfo>(rate, bufferSize));
        dsp().offline = offline;
        module->initialize(nullptr, &dsp());
    }

    // The settings the module was given last.
    DSPInfo& dsp() { return *settings.back(); }
    // New settings given to the module as the engine gives them, offline as before; the
    // blocks take the new buffer size.
    void changeDSP(int rate, uint32_t bufferSize)
    {
        const bool offline = dsp().offline;
        settings.push_back(std::make_unique<DSPInfo>(rate, bufferSize));
        dsp().offline = offline;
        module->setDSPInfo(&dsp());
        left.resize(bufferSize);
        right.resize(bufferSize);
    }

    // Opens the file (container, extensible header, bits as openFile takes them) and
    // starts recording into it.
    ::testing::AssertionResult start(const std::string& path, int container, int extensible, int bits)
    {
        if (!module->openFile(path, container, extensible, bits))
            return ::testing::AssertionFailure() << "the file was refused: " << path;
        if (!module->startRecording())
            return ::testing::AssertionFailure() << "the recording did not start: " << path;
        return ::testing::AssertionSuccess();
    }
    // A 16-bit WAV take of count blocks of the counter, stopped; the file may still be
    // closing.
    ::testing::AssertionResult take(const std::string& path, int count, uint32_t frames)
    {
        if (::testing::AssertionResult started = start(path, 0, 0, 16); !started)
            return started;
        counterBlocks(count, frames);
        if (!module->stopRecording())
            return ::testing::AssertionFailure() << "the stop failed: " << path;
        return ::testing::AssertionSuccess();
    }

    // One block of the frame counter.
    void counterBlock(uint32_t frames)
    {
        for (uint32_t i = 0; i < frames; ++i)
            counterFrame(frame++, left[i], right[i]);
        process(frames);
    }
    void counterBlocks(int count, uint32_t frames)
    {
        for (int b = 0; b < count; ++b)
            counterBlock(frames);
    }
    void process(uint32_t frames)
    {
        float* inputs[2] = {left.data(), right.data()};
        module->process(inputs, nullptr, frames, false);
    }

    // Every settings the module was given, kept until the module is gone.
    std::vector<std::unique_ptr<DSPInfo>> settings;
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

// The file read back holds this many frames and the counter runs through them unbroken.
::testing::AssertionResult holdsCounter(const ReadBack& back, sf_count_t frames)
{
    const std::string broken = counterBreak(counterValues(back));
    if (back.info.frames == frames && broken.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << back.info.frames << " frames (" << frames << " expected)"
                                         << (broken.empty() ? "" : ", the counter: " + broken);
}

// The tests that run in both modes: offline (the offline renderer's thread writes the
// file) and in real time (the streamer's thread writes it). Each mode has its folder.
class FileOutputModuleInMode : public ::testing::TestWithParam<bool> {
protected:
    // The folder's file with this name and the mode's ending.
    std::string file(const std::string& name) const { return folder + "/" + name + (offline ? "-off.wav" : "-rt.wav"); }

    const bool offline = GetParam();
    const std::string folder = freshFolder();
};

INSTANTIATE_TEST_SUITE_P(Modes, FileOutputModuleInMode, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Offline" : "RealTime"; });

TEST_P(FileOutputModuleInMode, ClampsEverySampleAndWritesNotANumberAsSilence)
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
    Recorder recorder(48000, 11, offline);
    const std::string path = file("clamped");
    ASSERT_TRUE(recorder.start(path, 0, 0, 32));
    recorder.left = leftIn;
    recorder.right = rightIn;
    recorder.process(11);
    ASSERT_TRUE(recorder.module->stopRecording());
    ASSERT_TRUE(waitClosed(path));
    const ReadBack back = readBack(path);
    EXPECT_EQ(back.info.format, SF_FORMAT_WAVEX | SF_FORMAT_FLOAT);
    EXPECT_EQ(back.samples, expected);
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
    ASSERT_TRUE(recorder.start(path, 0, 0, 16));
    uint32_t kilobytes = 99, seconds = 99;
    module.getPosition(kilobytes, seconds);
    EXPECT_EQ(seconds, 0u);
    EXPECT_EQ(kilobytes, 0u);

    recorder.counterBlocks(86, 512);
    recorder.counterBlock(68);  // 44100 frames
    module.getPosition(kilobytes, seconds);
    EXPECT_EQ(seconds, 1u);
    EXPECT_EQ(kilobytes, static_cast<uint32_t>(fileSize(path) / 1024));
    const uint32_t atOneSecond = kilobytes;

    // Within the same second the size is not read again, though the file grew.
    recorder.counterBlocks(20, 512);
    ASSERT_GT(fileSize(path) / 1024, atOneSecond);
    module.getPosition(kilobytes, seconds);
    EXPECT_EQ(seconds, 1u);
    EXPECT_EQ(kilobytes, atOneSecond);

    recorder.counterBlocks(70, 512);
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
    ASSERT_TRUE(recorder.start(path, 1, 0, 24));
    recorder.counterBlocks(1000, 256);
    EXPECT_TRUE(isOpenInProcess(path));
    ASSERT_TRUE(recorder.module->stopRecording());
    EXPECT_FALSE(isOpenInProcess(path));
    const ReadBack back = readBack(path);
    EXPECT_EQ(back.info.format, SF_FORMAT_AIFF | SF_FORMAT_PCM_24);
    EXPECT_EQ(back.info.samplerate, 96000);
    EXPECT_TRUE(holdsCounter(back, 256000));
}

TEST(FileOutputModule, UnwritableFolderIsRefusedWithAMessageAndLosesNoEarlierFile)
{
    const std::string folder = freshFolder();
    const std::string earlier = folder + "/earlier.wav";
    Recorder recorder(48000, 256, false);
    StereoFileOutputModule& module = *recorder.module;
    ASSERT_TRUE(recorder.take(earlier, 500, 256));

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
    EXPECT_TRUE(holdsCounter(readBack(earlier), 500 * 256));
    // The recorder is ready for the next file.
    EXPECT_TRUE(module.openFile(folder + "/next.wav", 0, 0, 16));
}

TEST_P(FileOutputModuleInMode, FullDiskStopsTheRecordingOnceAndKeepsWhatWasWritten)
{
    const std::string earlier = file("earlier");
    const std::string path = file("full");
    Recorder recorder(48000, 256, offline);
    StereoFileOutputModule& module = *recorder.module;
    ASSERT_TRUE(recorder.take(earlier, 2000, 256));  // 2 MB, beyond the limit below
    ASSERT_TRUE(waitClosed(earlier));

    LogCapture log;
    {
        FileSizeLimit limit(200 * 1024);
        ASSERT_TRUE(recorder.start(path, 0, 0, 16));
        // Blocks go on arriving until the recorder notices the failed write.
        ASSERT_TRUE(waitUntil([&] {
            recorder.counterBlocks(20, 256);
            return !module.isRecording();
        }, 10000));
        recorder.counterBlocks(100, 256);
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
    const std::string next = file("next");
    ASSERT_TRUE(recorder.take(next, 10, 256));
    ASSERT_TRUE(waitClosed(next));
    EXPECT_EQ(readBack(next).info.frames, 2560);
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
        ASSERT_TRUE(recorder.start(path, 0, 1, 24));
        recorder.counterBlocks(300, 512);
    }
    EXPECT_FALSE(isOpenInProcess(path));
    const ReadBack back = readBack(path);
    EXPECT_EQ(back.info.format, SF_FORMAT_WAVEX | SF_FORMAT_PCM_24);
    EXPECT_TRUE(holdsCounter(back, 300 * 512));
}

TEST(FileOutputModule, RecordingBegunInRealTimeKeepsItsOrderWhenTurnedOffline)
{
    const std::string folder = freshFolder();
    const std::string path = folder + "/switch.wav";
    Recorder recorder(48000, 512, false);
    ASSERT_TRUE(recorder.start(path, 0, 0, 32));
    recorder.counterBlocks(500, 512);  // one full request and a partial one
    recorder.dsp().offline = true;
    recorder.counterBlocks(100, 512);
    ASSERT_TRUE(recorder.module->stopRecording());
    EXPECT_FALSE(isOpenInProcess(path));
    EXPECT_TRUE(holdsCounter(readBack(path), 600 * 512));
}

TEST(FileOutputModule, NewBufferSizeRecordsWholeBlocks)
{
    const std::string folder = freshFolder();
    const std::string path = folder + "/resized.wav";
    Recorder recorder(44100, 128, true);
    recorder.changeDSP(48000, 1024);
    ASSERT_TRUE(recorder.take(path, 10, 1024));
    const ReadBack back = readBack(path);
    EXPECT_EQ(back.info.samplerate, 48000);
    EXPECT_TRUE(holdsCounter(back, 10240));
}

TEST_P(FileOutputModuleInMode, NewSampleRateEndsTheRecordingWithTheOldRatesFile)
{
    const std::string path = file("rate");
    const std::string unstarted = file("unstarted");
    Recorder recorder(48000, 256, offline);
    StereoFileOutputModule& module = *recorder.module;
    ASSERT_TRUE(recorder.start(path, 0, 0, 16));
    recorder.counterBlocks(100, 256);

    // The buffer size alone leaves the recording going.
    recorder.changeDSP(48000, 256);
    EXPECT_TRUE(module.isRecording());

    LogCapture log;
    recorder.changeDSP(44100, 256);
    EXPECT_FALSE(module.isRecording());
    EXPECT_TRUE(log.contains("W:0x"));
    EXPECT_TRUE(log.contains("sample rate changed from 48000 to 44100 Hz"));
    EXPECT_TRUE(log.contains(path));
    recorder.counterBlocks(10, 256);
    EXPECT_FALSE(module.stopRecording());
    ASSERT_TRUE(waitClosed(path));
    const ReadBack back = readBack(path);
    ASSERT_TRUE(back.opened);
    EXPECT_EQ(back.info.samplerate, 48000);
    EXPECT_TRUE(holdsCounter(back, 100 * 256));

    // A file set but not started is made for the old rate too: it is closed, and the
    // next one is made at the new rate.
    ASSERT_TRUE(module.openFile(unstarted, 0, 0, 16));
    recorder.changeDSP(48000, 256);
    ASSERT_TRUE(waitClosed(unstarted));
    EXPECT_FALSE(module.startRecording());
    const std::string next = file("next");
    ASSERT_TRUE(recorder.take(next, 10, 256));
    ASSERT_TRUE(waitClosed(next));
    EXPECT_EQ(readBack(next).info.samplerate, 48000);
    EXPECT_EQ(readBack(next).info.frames, 2560);
}

}  // namespace
