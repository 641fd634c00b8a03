// The audio-file layer: loading the library, format words, request pools and the
// hand-over of full requests to the disk streamer, checked on real files.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/media/AudioFile.h"
#include "engine/media/AudioFileException.h"
#include "engine/media/IORequest.h"
#include "engine/media/Sndfile.h"
#include "engine/media/StreamedAudioFileWrite.h"
#include "engine/media/Streamer.h"
#include "AllocationCounter.h"
#include "RecordingEnvironment.h"
#include "RecordingTestSupport.h"

using namespace korvex;
using namespace recording_test;

namespace {

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new RecordingEnvironment);

TEST(SndfileLoad, ProgramFolderLibraryResolvesEveryEntryPoint)
{
    Sndfile library;
    LogCapture log;
    ASSERT_TRUE(library.load(binFolder() + "/libsndfile_x86.dll"));
    EXPECT_TRUE(library.isLoaded());
    EXPECT_TRUE(log.contains("sndfile path:/"));
    EXPECT_TRUE(log.contains("libsndfile"));
    EXPECT_TRUE(log.contains("Success attaching to libsndfile"));
    EXPECT_FALSE(log.contains("GetProcAddr failed"));
    EXPECT_NE(library.sf_write_sync, nullptr);
    EXPECT_NE(library.sf_open, nullptr);
    EXPECT_TRUE(library.load("/nowhere/libsndfile_x86.dll"));  // already loaded: not tried
}

TEST(SndfileLoad, FailedFirstLoadStaysFailed)
{
    Sndfile library;
    LogCapture log;
    EXPECT_FALSE(library.load("/nowhere/libsndfile_x86.dll"));
    EXPECT_TRUE(log.contains("E:0x"));
    EXPECT_TRUE(log.contains("LoadLibrary(/nowhere/libsndfile_x86.dll) failed!, error="));
    // A later call neither retries nor reports success.
    EXPECT_FALSE(library.load(binFolder() + "/libsndfile_x86.dll"));
    EXPECT_FALSE(library.isLoaded());
    EXPECT_EQ(log.count("LoadLibrary("), 1u);
}

struct FormatCase {
    int container;
    int extensible;
    int bits;
    int word;
    const char* line;  // the line written, or null for none
    bool error;
};

TEST(AudioFileFormat, WordAndLineFollowTheTables)
{
    const FormatCase cases[] = {
        {0, 0, 16, 0x10002, "*writing WAVEFORMATEX*", false},
        {0, 0, 24, 0x10003, "*writing WAVEFORMATEX*", false},
        {0, 1, 16, 0x130002, "*writing WAVEFORMATEXTENSIBLE*", false},
        {0, 2, 32, 0x10006, "*writing WAVEFORMATEX*", false},
        {1, 0, 32, 0x20006, nullptr, false},
        {1, 1, 24, 0x20003, nullptr, false},
        {5, 0, 8, 0x10002, "unknown format reverting to wav", true},
        {-1, 1, 32, 0x10006, "unknown format reverting to wav", true},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "container " << c.container << " extensible "
                                        << c.extensible << " bits " << c.bits);
        LogCapture log;
        EXPECT_EQ(AudioFile::formatWord(c.container, c.extensible, c.bits), c.word);
        if (c.line == nullptr) {
            EXPECT_EQ(log.text(), "");
        } else {
            EXPECT_TRUE(log.contains(std::string(c.error ? "E:0x" : "I:0x")));
            EXPECT_TRUE(log.contains(std::string(":") + c.line + "\r\n") ||
                        log.contains(std::string(":") + c.line + "\n"));
        }
    }
}

TEST(StreamedAudioFileWrite, UnwritablePathThrowsWithTheMessage)
{
    const std::string folder = freshFolder();
    const std::string path = unwritablePath(folder, "take.wav");
    LogCapture log;
    try {
        delete StreamedAudioFileWrite::create(path, 0, 0, 44100, 16, 2, false);
        FAIL() << "no exception";
    } catch (const AudioFileException& failure) {
        EXPECT_STREQ(failure.what(), ("Can not open file for writing : " + path).c_str());
    }
    EXPECT_TRUE(log.contains("E:0x"));
    EXPECT_TRUE(log.contains("Can not open file for writing : " + path));
}

TEST(StreamedAudioFileWrite, DirectWritesReadBackInEveryFormat)
{
    const std::string folder = freshFolder();
    struct Case {
        int container, extensible, bits, major, minor;
    } cases[] = {
        // A WAV take is written with the 64-bit sizes' container, which the library turns
        // into a WAV file with the extensible header when the take stays below 4 GiB.
        {0, 0, 16, SF_FORMAT_WAVEX, SF_FORMAT_PCM_16}, {0, 0, 24, SF_FORMAT_WAVEX, SF_FORMAT_PCM_24},
        {0, 0, 32, SF_FORMAT_WAVEX, SF_FORMAT_FLOAT},  {0, 1, 16, SF_FORMAT_WAVEX, SF_FORMAT_PCM_16},
        {0, 1, 24, SF_FORMAT_WAVEX, SF_FORMAT_PCM_24}, {0, 1, 32, SF_FORMAT_WAVEX, SF_FORMAT_FLOAT},
        {1, 0, 16, SF_FORMAT_AIFF, SF_FORMAT_PCM_16},  {1, 0, 24, SF_FORMAT_AIFF, SF_FORMAT_PCM_24},
        {1, 0, 32, SF_FORMAT_AIFF, SF_FORMAT_FLOAT},
    };
    std::vector<float> block(2 * 300);
    for (size_t i = 0; i < 300; ++i)
        counterFrame(i, block[2 * i], block[2 * i + 1]);
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "container " << c.container << " extensible "
                                        << c.extensible << " bits " << c.bits);
        const std::string path = folder + "/take" + std::to_string(index++) + ".snd";
        StreamedAudioFileWrite* file =
            StreamedAudioFileWrite::create(path, c.container, c.extensible, 96000, c.bits, 2, false);
        EXPECT_EQ(file->isFloat(), c.bits == 32);
        file->write(block.data(), block.size(), true);
        Streamer::getInstance()->closeFile(file, true);
        const ReadBack back = readBack(path);
        ASSERT_TRUE(back.opened);
        EXPECT_EQ(back.info.format, c.major | c.minor);
        EXPECT_EQ(back.info.samplerate, 96000);
        EXPECT_EQ(back.info.channels, 2);
        const std::vector<uint64_t> values = counterValues(back);
        ASSERT_EQ(values.size(), 300u);
        EXPECT_EQ(values.front(), 0u);
        EXPECT_EQ(counterBreak(values), "");
    }
}

TEST(IORequestPool, KeepsAtMostTwentyOneSpares)
{
    const std::string folder = freshFolder();
    StreamedAudioFileWrite* file =
        StreamedAudioFileWrite::create(folder + "/pool.wav", 0, 0, 44100, 16, 2, false);
    IORequest::clearPools();

    std::vector<IORequest*> writes;
    for (int i = 0; i < 22; ++i)
        writes.push_back(IORequest::getWriteRequest(file, 64));
    for (int i = 0; i < 21; ++i)
        EXPECT_TRUE(IORequest::release(writes[i])) << i;
    EXPECT_FALSE(IORequest::release(writes[21]));
    delete writes[21];

    // A spare keeps its larger buffer and is handed out with the asked count.
    IORequest* reused = IORequest::getWriteRequest(file, 16);
    ASSERT_NE(reused, nullptr);
    EXPECT_EQ(reused->getCount(), 16);
    EXPECT_EQ(reused->getType(), IORequest::Write);
    EXPECT_EQ(reused->getFile(), file);
    EXPECT_TRUE(IORequest::release(reused));

    std::vector<IORequest*> closes;
    for (int i = 0; i < 22; ++i)
        closes.push_back(IORequest::createCloseRequest(file));
    for (int i = 0; i < 21; ++i)
        EXPECT_TRUE(IORequest::release(closes[i])) << i;
    EXPECT_FALSE(IORequest::release(closes[21]));
    delete closes[21];

    // The close requests marked the file closing: no write request any more.
    EXPECT_TRUE(file->isClosing());
    EXPECT_EQ(IORequest::getWriteRequest(file, 64), nullptr);
    IORequest::clearPools();
    Streamer::getInstance()->closeFile(file, true);
}

TEST(IORequestPool, CreateWriteRequestCopiesTheSamples)
{
    const std::string folder = freshFolder();
    StreamedAudioFileWrite* file =
        StreamedAudioFileWrite::create(folder + "/copy.wav", 0, 0, 44100, 32, 2, false);
    const float samples[6] = {0.5f, -0.5f, 0.25f, -0.25f, 0.125f, -0.125f};
    IORequest* request = IORequest::createWriteRequest(file, samples, 6);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->getCount(), 6);
    EXPECT_EQ(std::memcmp(request->getData(), samples, sizeof(samples)), 0);
    Streamer::getInstance()->addToRequestQueue(request);
    Streamer::getInstance()->closeFile(file, false);
    const std::string path = folder + "/copy.wav";
    ASSERT_TRUE(waitUntil([&] { return readBack(path).samples.size() == 6; }));
    EXPECT_EQ(readBack(path).samples, std::vector<double>(samples, samples + 6));
}

TEST(StreamedAudioFileWrite, FullRequestIsHandedOverWhenTheNextBlockWouldNotFit)
{
    const std::string folder = freshFolder();
    const std::string path = folder + "/handover.wav";
    StreamedAudioFileWrite* file = StreamedAudioFileWrite::create(path, 0, 0, 48000, 16, 2, false);
    ASSERT_EQ(file->getRequestCapacity(), 192000);

    CounterBlocks blocks(512);
    // 187 blocks (191488 samples) fit into the first request.
    blocks.write(file, 187);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(readBack(path).info.frames, 0);
    // The 188th does not: the first request goes to the streamer holding 187 blocks.
    blocks.write(file);
    ASSERT_TRUE(waitUntil([&] { return readBack(path).info.frames == 187 * 512; }));
    EXPECT_EQ(file->getLength(), fileSize(path));
    // The WAV header with room for the 64-bit sizes (a JUNK chunk), the extensible format
    // and the frame count.
    EXPECT_EQ(file->getLength(), 112 + 191488 * 2);

    Streamer::getInstance()->closeFile(file, false);
    ASSERT_TRUE(waitUntil([&] { return readBack(path).info.frames == 188 * 512; }));
    const ReadBack back = readBack(path);
    EXPECT_EQ(counterBreak(counterValues(back)), "");
}

// A new file brings its first request and two spares, so the block thread's hand-overs
// allocate nothing while the disk is up to two requests behind; one more hand-over then
// allocates rather than lose a block.
TEST(StreamedAudioFileWrite, HandOversFindBuffersWhileTheDiskLagsTwoRequests)
{
    const std::string folder = freshFolder();
    const std::string path = folder + "/lagging.wav";
    IORequest::clearPools();
    StreamedAudioFileWrite* file = StreamedAudioFileWrite::create(path, 0, 0, 48000, 16, 2, false);
    std::vector<float> block(1024);
    uint64_t frame = 0;
    // Blocks up to and including the one that makes the given hand-over.
    auto writeThrough = [&](int handOver) {
        const uint64_t blocks = static_cast<uint64_t>(handOver) * 187 + 1;
        long allocations = 0;
        while (frame < blocks * 512) {
            for (size_t i = 0; i < 512; ++i)
                counterFrame(frame++, block[2 * i], block[2 * i + 1]);
            korvex::test::startCountingThreadAllocations();
            file->write(block.data(), block.size(), false);
            allocations += korvex::test::stopCountingThreadAllocations();
        }
        return allocations;
    };
    // The streamer waits for the file while this thread holds it: nothing is written
    // and no request comes back to the pool.
    ASSERT_TRUE(file->getMutex().lock());
    EXPECT_EQ(writeThrough(2), 0) << "two hand-overs find spares";
    EXPECT_GT(writeThrough(3), 0) << "the third finds the pool empty";
    file->getMutex().unlock();

    Streamer::getInstance()->closeFile(file, false);
    ASSERT_TRUE(waitUntil([&] { return readBack(path).info.frames == static_cast<int64_t>(frame); }));
    EXPECT_EQ(counterBreak(counterValues(readBack(path))), "");
}

TEST(StreamedAudioFileWrite, BlocksWithoutARequestAreDroppedSafely)
{
    const std::string folder = freshFolder();
    const std::string path = folder + "/closing.wav";
    StreamedAudioFileWrite* file = StreamedAudioFileWrite::create(path, 0, 0, 48000, 16, 2, false);
    // Once the close request exists the file hands out no fresh request: blocks after
    // the current request is full find none and are skipped.
    IORequest* close = IORequest::createCloseRequest(file);
    CounterBlocks(512).write(file, 400);
    Streamer::getInstance()->addToRequestQueue(close);
    ASSERT_TRUE(waitUntil([&] { return readBack(path).info.frames == 187 * 512; }));
    EXPECT_EQ(counterBreak(counterValues(readBack(path))), "");
}

TEST(StreamedAudioFileWrite, LengthFollowsTheWritesOfAnAiffFile)
{
    const std::string folder = freshFolder();
    const std::string path = folder + "/length.aiff";
    StreamedAudioFileWrite* file = StreamedAudioFileWrite::create(path, 1, 0, 44100, 24, 2, false);
    std::vector<float> block(2 * 1000, 0.5f);
    file->write(block.data(), block.size(), true);
    const int64_t first = file->getLength();
    EXPECT_EQ(first, fileSize(path));
    file->write(block.data(), block.size(), true);
    EXPECT_EQ(file->getLength(), first + 1000 * 2 * 3);
    EXPECT_EQ(file->getLength(), fileSize(path));
    Streamer::getInstance()->closeFile(file, true);
}

// Stand-in for the library's sample writes, so that a take can pass 4 GiB without
// gigabytes being written: the file grows by the bytes the samples would take (a hole,
// which takes no disk space), and the library writes one stereo frame of them for real,
// inside the hole. The library keeps its header up to date after that write, from the
// file's size, as it does for every write.
struct LongTake {
    static inline std::string path;
    static inline int bytesPerSample = 0;
    static inline int64_t headerBytes = 0;
    static inline int64_t sampleBytes = 0;
    static inline decltype(&::sf_write_float) library = nullptr;

    static sf_count_t write(SNDFILE* handle, const float* samples, sf_count_t count)
    {
        sampleBytes += count * bytesPerSample;
        if (::truncate(path.c_str(), headerBytes + sampleBytes) != 0)
            return 0;
        return library(handle, samples + count - 2, 2) == 2 ? count : 0;
    }
};

uint32_t little32(const std::vector<unsigned char>& bytes, size_t at)
{
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

uint32_t big32(const std::vector<unsigned char>& bytes, size_t at)
{
    return static_cast<uint32_t>(bytes[at]) << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3];
}

std::vector<unsigned char> firstBytes(const std::string& path, size_t count)
{
    std::vector<unsigned char> bytes(count);
    std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
    return bytes;
}

TEST(StreamedAudioFileWrite, TakesPastFourGibibytesKeepATrueHeader)
{
    const std::string folder = freshFolder();
    Sndfile* library = Sndfile::getInstance();
    const auto realWrite = library->sf_write_float;
    constexpr int64_t kFourGiB = INT64_C(1) << 32;
    // 1 MiB samples a block: 16-bit stereo passes 4 GiB after 2048 blocks.
    std::vector<float> block(1 << 20);
    struct Case {
        const char* name;
        int container;
    } cases[] = {{"long.wav", 0}, {"long.aiff", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LongTake::path = folder + "/" + c.name;
        StreamedAudioFileWrite* file = StreamedAudioFileWrite::create(LongTake::path, c.container, 0, 48000, 16, 2, false);
        // One frame written for real puts the samples where the library wants them.
        file->write(block.data(), 2, true);
        LongTake::bytesPerSample = 2;
        LongTake::sampleBytes = 4;
        LongTake::headerBytes = fileSize(LongTake::path) - LongTake::sampleBytes;
        LongTake::library = realWrite;
        library->sf_write_float = &LongTake::write;
        LogCapture log;
        int blocks = 0;
        for (; blocks < 2100 && !file->hasEnded(); ++blocks)
            file->write(block.data(), block.size(), true);
        library->sf_write_float = realWrite;
        Streamer::getInstance()->closeFile(file, true);

        SF_INFO info{};
        SNDFILE* back = sf_open(LongTake::path.c_str(), SFM_READ, &info);
        ASSERT_NE(back, nullptr) << sf_strerror(nullptr);
        sf_close(back);
        const std::vector<unsigned char> header = firstBytes(LongTake::path, 64);
        if (c.container == 0) {
            // Every block went in; the 64-bit sizes tell the whole length.
            EXPECT_EQ(blocks, 2100);
            EXPECT_GT(LongTake::sampleBytes, kFourGiB);
            EXPECT_EQ(info.format, SF_FORMAT_RF64 | SF_FORMAT_PCM_16);
            EXPECT_EQ(info.frames, LongTake::sampleBytes / 4);
            EXPECT_EQ(std::string(header.begin(), header.begin() + 4), "RF64");
            EXPECT_EQ(std::string(header.begin() + 12, header.begin() + 16), "ds64");
            const uint64_t dataSize = little32(header, 28) | static_cast<uint64_t>(little32(header, 32)) << 32;
            EXPECT_EQ(static_cast<int64_t>(dataSize), LongTake::sampleBytes);
            EXPECT_FALSE(log.contains("largest size"));
        } else {
            // The take ends where the 32-bit sizes end, with whole frames and a line.
            EXPECT_LT(blocks, 2100);
            EXPECT_LT(LongTake::headerBytes + LongTake::sampleBytes, kFourGiB);
            EXPECT_GT(LongTake::sampleBytes, kFourGiB - 2 * static_cast<int64_t>(block.size()) * 2);
            EXPECT_EQ(LongTake::sampleBytes % 4, 0);
            EXPECT_EQ(log.count("reached the largest size its format can describe"), 1u);
            EXPECT_TRUE(log.contains("E:0x"));
            EXPECT_EQ(info.format, SF_FORMAT_AIFF | SF_FORMAT_PCM_16);
            EXPECT_EQ(info.frames, LongTake::sampleBytes / 4);
            EXPECT_EQ(std::string(header.begin(), header.begin() + 4), "FORM");
            EXPECT_EQ(static_cast<int64_t>(big32(header, 4)), fileSize(LongTake::path) - 8);
        }
    }
}

TEST(StreamedAudioFileWrite, ShortWavTakeIsAWavFile)
{
    const std::string folder = freshFolder();
    const std::string path = folder + "/short.wav";
    StreamedAudioFileWrite* file = StreamedAudioFileWrite::create(path, 0, 0, 48000, 16, 2, false);
    std::vector<float> block(2 * 1000, 0.25f);
    file->write(block.data(), block.size(), true);
    Streamer::getInstance()->closeFile(file, true);
    const std::vector<unsigned char> header = firstBytes(path, 12);
    EXPECT_EQ(std::string(header.begin(), header.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(header.begin() + 8, header.begin() + 12), "WAVE");
    EXPECT_EQ(static_cast<int64_t>(little32(header, 4)), fileSize(path) - 8);
    EXPECT_EQ(readBack(path).info.frames, 1000);
}

}  // namespace
