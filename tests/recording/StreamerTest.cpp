// The disk streamer: order of writes and closes, synchronous closes, shutdown and the
// load measurement, on real files.
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/media/AudioFile.h"
#include "engine/media/IORequest.h"
#include "engine/media/Sndfile.h"
#include "engine/media/StreamedAudioFileWrite.h"
#include "engine/media/Streamer.h"
#include "RecordingEnvironment.h"
#include "RecordingTestSupport.h"

using namespace korvex;
using namespace recording_test;

namespace {

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new RecordingEnvironment);

// What a probe file saw of the streamer.
struct Probe {
    std::mutex mutex;
    std::vector<std::string> events;  // "write <first counter>", "finish", "delete"
    int writeDelayMs = 0;

    void note(const std::string& event)
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(event);
    }
    std::vector<std::string> seen()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }
};

// A real file that reports what the streamer does with it.
class ProbeFile : public AudioFile {
public:
    ProbeFile(const std::string& path, Probe& probe)
        : AudioFile(path, 0, 0, 44100, 32, 2, 2, false), _probe(probe)
    {
    }
    ~ProbeFile() override
    {
        _library->sf_close(_handle);
        _probe.note("delete");
    }
    void writeRequest(IORequest* request) override
    {
        if (_probe.writeDelayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(_probe.writeDelayMs));
        _library->sf_write_float(_handle, request->getData(), request->getCount());
        _probe.note("write " + std::to_string(static_cast<int>(request->getData()[0] * 1000)));
    }
    void finish() override { _probe.note("finish"); }
    void flush() override {}

private:
    Probe& _probe;
};

IORequest* writeOf(AudioFile* file, float tag, int frames = 4)
{
    std::vector<float> samples(static_cast<size_t>(2 * frames), tag);
    return IORequest::createWriteRequest(file, samples.data(), static_cast<int64_t>(samples.size()));
}

TEST(Streamer, CloseRequestWaitsForTheFilesEarlierWrites)
{
    const std::string folder = freshFolder();
    Probe probe;
    probe.writeDelayMs = 20;
    ProbeFile* file = new ProbeFile(folder + "/order.wav", probe);
    Streamer* streamer = Streamer::getInstance();
    LogCapture log;
    streamer->addToRequestQueue(writeOf(file, 0.001f));
    streamer->addToRequestQueue(writeOf(file, 0.002f));
    streamer->addToRequestQueue(writeOf(file, 0.003f));
    streamer->closeFile(file, false);
    ASSERT_TRUE(waitUntil([&] { return probe.seen().size() == 5; }));
    EXPECT_EQ(probe.seen(),
              (std::vector<std::string>{"write 1", "write 2", "write 3", "finish", "delete"}));
    EXPECT_TRUE(log.contains("Streamer::doCloseFile:" + folder + "/order.wav"));
    EXPECT_EQ(readBack(folder + "/order.wav").info.frames, 12);
}

TEST(Streamer, SynchronousCloseWritesWhatIsStillQueuedThenCloses)
{
    // A recording stopped while the graph turns to offline rendering: its last blocks
    // still wait for the streamer, which is busy with another file.
    const std::string folder = freshFolder();
    Probe busyProbe;
    busyProbe.writeDelayMs = 300;
    ProbeFile* busy = new ProbeFile(folder + "/busy.wav", busyProbe);
    Streamer* streamer = Streamer::getInstance();
    streamer->addToRequestQueue(writeOf(busy, 0.5f));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    const std::string path = folder + "/take.wav";
    StreamedAudioFileWrite* take = StreamedAudioFileWrite::create(path, 0, 0, 48000, 16, 2, false);
    // More than one request's worth, so one full request and a partial one are pending.
    CounterBlocks(256).write(take, 1000);
    streamer->closeFile(take, true);
    // Closed when the call returns, with every frame.
    const ReadBack back = readBack(path);
    ASSERT_TRUE(back.opened);
    EXPECT_EQ(back.info.frames, 1000 * 256);
    EXPECT_EQ(counterBreak(counterValues(back)), "");

    streamer->closeFile(busy, false);
    ASSERT_TRUE(waitUntil([&] { return busyProbe.seen().size() == 3; }));
}

TEST(Streamer, SynchronousCloseRightAfterQueuedWritesLeavesNothingBehind)
{
    // Whether the streamer takes the writes first or the close finds them still in the
    // incoming queue, they are written before the file goes and nothing reaches it after.
    const std::string folder = freshFolder();
    Streamer* streamer = Streamer::getInstance();
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        Probe probe;
        ProbeFile* file = new ProbeFile(folder + "/closed" + std::to_string(round) + ".wav", probe);
        streamer->addToRequestQueue(writeOf(file, 0.001f));
        streamer->addToRequestQueue(writeOf(file, 0.002f));
        streamer->closeFile(file, true);
        EXPECT_EQ(probe.seen(),
                  (std::vector<std::string>{"write 1", "write 2", "finish", "delete"}));
        // Let a streamer that woke for these requests finish its round.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_EQ(probe.seen().size(), 4u);
    }
}

TEST(Streamer, DieCarriesOutEverythingQueuedBeforeIt)
{
    // A recording stopped just before shutdown: its last block and its close are still
    // in the incoming queue when die() comes, and the streamer may be asleep.
    const std::string folder = freshFolder();
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const std::string path = folder + "/last" + std::to_string(round) + ".wav";
        Streamer* streamer = Streamer::getInstance();
        StreamedAudioFileWrite* take = StreamedAudioFileWrite::create(path, 0, 0, 44100, 24, 2, false);
        CounterBlocks(512).write(take, 100);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        LogCapture log;
        streamer->closeFile(take, false);
        int done = 0;
        streamer->die(&done);
        Streamer::forgetInstance();
        EXPECT_EQ(done, 1);

        const ReadBack back = readBack(path);
        ASSERT_TRUE(back.opened);
        EXPECT_EQ(back.info.frames, 100 * 512);
        EXPECT_EQ(counterBreak(counterValues(back)), "");

        // die() returns after the thread has finished with the object.
        const size_t in = log.find("Streamer::die() in");
        const size_t out = log.find("Streamer::Entry() out");
        const size_t gone = log.find("Streamer::~Streamer()");
        const size_t dieOut = log.find("Streamer::die() out");
        ASSERT_NE(in, std::string::npos);
        ASSERT_NE(out, std::string::npos);
        ASSERT_NE(gone, std::string::npos);
        ASSERT_NE(dieOut, std::string::npos);
        EXPECT_LT(in, out);
        EXPECT_LT(out, gone);
        EXPECT_LT(gone, dieOut);
        EXPECT_TRUE(log.contains("Streamer::onExit() in"));
    }
    // A new streamer starts on demand.
    Streamer::getInstance();
}

TEST(Streamer, LoadIsTheShareOfTimeSpentWriting)
{
    endStreamer();
    Streamer* streamer = Streamer::getInstance();
    EXPECT_EQ(streamer->getLoad(), 0.0);
    const std::string folder = freshFolder();
    Probe probe;
    probe.writeDelayMs = 1500;
    ProbeFile* file = new ProbeFile(folder + "/slow.wav", probe);
    // Written at once, busy for 1.5 s, then a full 2-second wait closes the first
    // window at about 3.5 s: 1 - 2/3.5 = 0.43 of the window was work; the other three
    // windows of the ring are still 0.
    streamer->addToRequestQueue(writeOf(file, 0.1f));
    std::this_thread::sleep_for(std::chrono::milliseconds(3800));
    const double load = streamer->getLoad();
    EXPECT_GT(load, 0.43 / 4 - 0.04);
    EXPECT_LT(load, 0.43 / 4 + 0.04);
    streamer->closeFile(file, true);
}

}  // namespace
