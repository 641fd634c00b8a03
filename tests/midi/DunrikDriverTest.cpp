// The stand-in controller driver, loaded as the engine loads it (dlopen of
// Dunrikxp.so from the program's folder), reading named pipes given in
// KX_DUNRIK_FIFOS.
#include <windows.h>

#include "AsoundCardList.h"
#include "MidiClock.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using korvex::midi::monotonicMillis;

namespace {

struct Driver {
    void* library = nullptr;
    UINT (*inGetNumDevs)() = nullptr;
    UINT (*outGetNumDevs)() = nullptr;
    UINT (*inGetDevCaps)(UINT_PTR, LPMIDIINCAPSA, UINT) = nullptr;
    DWORD_PTR (*inOpen)(UINT, DWORD_PTR, DWORD_PTR) = nullptr;
    UINT (*inClose)(DWORD_PTR) = nullptr;
    UINT (*inStart)(DWORD_PTR) = nullptr;
    UINT (*inStop)(DWORD_PTR) = nullptr;
    UINT (*inReset)(DWORD_PTR) = nullptr;
    UINT (*getIoPairInput)(UINT) = nullptr;
};

std::string g_dir;
Driver g_driver;

template <typename F>
void resolve(F& function, const char* name)
{
    function = reinterpret_cast<F>(dlsym(g_driver.library, name));
    ASSERT_NE(function, nullptr) << name;
}

struct Call {
    UINT message;
    DWORD_PTR param1;
    DWORD_PTR param2;
    std::string bytes;  // System Exclusive, as hexadecimal text
};

class Calls {
public:
    static void CALLBACK callback(HMIDIIN, UINT message, DWORD_PTR instance, DWORD_PTR p1, DWORD_PTR p2)
    {
        auto* self = reinterpret_cast<Calls*>(instance);
        Call call{message, p1, p2, {}};
        if (message == MIM_LONGDATA || message == MIM_LONGERROR) {
            auto* header = reinterpret_cast<MIDIHDR*>(p1);
            char hex[4];
            for (DWORD i = 0; i < header->dwBytesRecorded; ++i) {
                std::snprintf(hex, sizeof hex, i ? " %02x" : "%02x", static_cast<unsigned char>(header->lpData[i]));
                call.bytes += hex;
            }
            call.param1 = header->dwFlags;
        }
        std::lock_guard<std::mutex> lock(self->_mutex);
        self->_calls.push_back(call);
        self->_changed.notify_all();
    }
    std::vector<Call> waitFor(size_t count, std::chrono::milliseconds timeout = 3s)
    {
        std::unique_lock<std::mutex> lock(_mutex);
        _changed.wait_for(lock, timeout, [&] { return _calls.size() >= count; });
        return _calls;
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<Call> _calls;
};

class DunrikDriver : public testing::Test {
public:
    static void SetUpTestSuite()
    {
        g_dir = std::string(std::getenv("KX_TEST_HOME")) + "/fifos";
        mkdir(g_dir.c_str(), 0755);
        for (const char* name : {"zef-a", "zef-b"}) {
            std::string path = g_dir + "/" + name;
            unlink(path.c_str());
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        }
        // The second path never exists: listed, but it cannot be opened.
        std::string fifos = g_dir + "/zef-a:" + g_dir + "/missing:" + g_dir + "/zef-b";
        setenv("KX_DUNRIK_FIFOS", fifos.c_str(), 1);
        std::string path = std::string(std::getenv("KX_BIN_DIR")) + "/Dunrikxp.so";
        g_driver.library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(g_driver.library, nullptr) << dlerror();
        resolve(g_driver.inGetNumDevs, "YldDriverInGetNumDevs");
        resolve(g_driver.outGetNumDevs, "YldDriverOutGetNumDevs");
        resolve(g_driver.inGetDevCaps, "YldDriverInGetDevCaps");
        resolve(g_driver.inOpen, "YldDriverInOpen");
        resolve(g_driver.inClose, "YldDriverInClose");
        resolve(g_driver.inStart, "YldDriverInStart");
        resolve(g_driver.inStop, "YldDriverInStop");
        resolve(g_driver.inReset, "YldDriverInReset");
        resolve(g_driver.getIoPairInput, "YldDriverGetIoPairInput");
    }

protected:
    // The writing end of a pipe; opened after the driver opened its reading end.
    int openWriter(const char* name)
    {
        std::string path = g_dir + "/" + name;
        return ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
    }
    static void put(int fd, std::vector<uint8_t> bytes)
    {
        ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
};

TEST_F(DunrikDriver, ListsOneInputPerPathAfterTheController)
{
    ASSERT_EQ(g_driver.inGetNumDevs(), 3u);
    EXPECT_EQ(g_driver.outGetNumDevs(), 0u);
    const char* names[] = {"Zef USB (zef-a)", "Zef USB (missing)", "Zef USB (zef-b)"};
    for (UINT i = 0; i < 3; ++i) {
        MIDIINCAPSA caps;
        ASSERT_EQ(g_driver.inGetDevCaps(i, &caps, sizeof caps), UINT(MMSYSERR_NOERROR));
        EXPECT_STREQ(caps.szPname, names[i]);
    }
    MIDIINCAPSA caps;
    EXPECT_EQ(g_driver.inGetDevCaps(3, &caps, sizeof caps), UINT(MMSYSERR_BADDEVICEID));
    EXPECT_EQ(g_driver.getIoPairInput(0), 3u);

    Calls calls;
    EXPECT_EQ(g_driver.inOpen(1, DWORD_PTR(&Calls::callback), DWORD_PTR(&calls)), 0u);
    EXPECT_EQ(g_driver.inOpen(3, DWORD_PTR(&Calls::callback), DWORD_PTR(&calls)), 0u);
    EXPECT_EQ(g_driver.inStart(12345), UINT(MMSYSERR_INVALHANDLE));
    EXPECT_EQ(g_driver.inClose(0), UINT(MMSYSERR_INVALHANDLE));
}

TEST_F(DunrikDriver, ParsesTheByteStreamWithStampsSinceStart)
{
    Calls calls;
    DWORD_PTR handle = g_driver.inOpen(0, DWORD_PTR(&Calls::callback), DWORD_PTR(&calls));
    ASSERT_NE(handle, 0u);
    int fd = openWriter("zef-a");
    ASSERT_GE(fd, 0);
    put(fd, {0x90, 0x01, 0x01});  // before the start: dropped
    std::this_thread::sleep_for(100ms);

    uint32_t started = monotonicMillis();
    ASSERT_EQ(g_driver.inStart(handle), UINT(MMSYSERR_NOERROR));
    std::this_thread::sleep_for(60ms);
    put(fd, {0x90, 0x40, 0x7F, 0x41});           // running status, split across writes
    std::this_thread::sleep_for(20ms);
    put(fd, {0x70, 0xF0, 0x01, 0x02, 0xF8, 0x03});  // a clock byte inside System Exclusive
    std::this_thread::sleep_for(20ms);
    put(fd, {0x04, 0xF7, 0xF0, 0x11, 0x80, 0x40, 0x00});  // a block cut short by note-off

    std::vector<Call> got = calls.waitFor(7);
    uint32_t elapsed = monotonicMillis() - started;
    ASSERT_EQ(got.size(), 7u);
    EXPECT_EQ(got[0].message, UINT(MIM_OPEN));
    std::vector<std::pair<UINT, DWORD_PTR>> expected = {{MIM_DATA, 0x7F4090}, {MIM_DATA, 0x704190},
                                                        {MIM_DATA, 0xF8},     {MIM_LONGDATA, MHDR_DONE | MHDR_PREPARED},
                                                        {MIM_LONGERROR, MHDR_DONE | MHDR_PREPARED},
                                                        {MIM_DATA, 0x4080}};
    DWORD_PTR previous = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i + 1].message, expected[i].first);
        EXPECT_EQ(got[i + 1].param1, expected[i].second);
        EXPECT_GE(got[i + 1].param2, 50u);
        EXPECT_LE(got[i + 1].param2, DWORD_PTR(elapsed));
        EXPECT_GE(got[i + 1].param2, previous);
        previous = got[i + 1].param2;
    }
    EXPECT_EQ(got[4].bytes, "f0 01 02 03 04 f7");
    EXPECT_EQ(got[5].bytes, "f0 11");
    // The second note's stamp is its own write's, 20 ms after the first.
    EXPECT_GE(got[2].param2 - got[1].param2, 15u);

    // A writer that goes and another that comes: the input goes on.
    close(fd);
    std::this_thread::sleep_for(50ms);
    fd = openWriter("zef-a");
    ASSERT_GE(fd, 0);
    put(fd, {0xB0, 0x02, 0x40});
    got = calls.waitFor(8);
    ASSERT_EQ(got.size(), 8u);
    EXPECT_EQ(got[7].param1, DWORD_PTR(0x4002B0));

    // Stopped: nothing more, and the next start begins clean.
    ASSERT_EQ(g_driver.inReset(handle), UINT(MMSYSERR_NOERROR));
    ASSERT_EQ(g_driver.inStop(handle), UINT(MMSYSERR_NOERROR));
    put(fd, {0xF0, 0x7E, 0xB0, 0x01, 0x02});
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(calls.waitFor(8, 0ms).size(), 8u);
    ASSERT_EQ(g_driver.inStart(handle), UINT(MMSYSERR_NOERROR));
    put(fd, {0x03, 0x04, 0xC0, 0x05});
    got = calls.waitFor(9);
    ASSERT_EQ(got.size(), 9u);
    EXPECT_EQ(got[8].param1, DWORD_PTR(0x05C0));

    ASSERT_EQ(g_driver.inClose(handle), UINT(MMSYSERR_NOERROR));
    got = calls.waitFor(10);
    ASSERT_EQ(got.size(), 10u);
    EXPECT_EQ(got[9].message, UINT(MIM_CLOSE));
    EXPECT_EQ(g_driver.inStart(handle), UINT(MMSYSERR_INVALHANDLE));
    close(fd);
}

TEST_F(DunrikDriver, LongBlocksComeInChunksOfTheDriversHeader)
{
    Calls calls;
    DWORD_PTR handle = g_driver.inOpen(2, DWORD_PTR(&Calls::callback), DWORD_PTR(&calls));
    ASSERT_NE(handle, 0u);
    int fd = openWriter("zef-b");
    ASSERT_GE(fd, 0);
    ASSERT_EQ(g_driver.inStart(handle), UINT(MMSYSERR_NOERROR));
    std::vector<uint8_t> block(10000, 0x55);
    block.front() = 0xF0;
    block.back() = 0xF7;
    for (size_t done = 0; done < block.size(); done += 1000)
        put(fd, std::vector<uint8_t>(block.begin() + long(done), block.begin() + long(done + 1000)));
    std::vector<Call> got = calls.waitFor(3);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1].message, UINT(MIM_LONGDATA));
    EXPECT_EQ(got[2].message, UINT(MIM_LONGDATA));
    size_t total = (got[1].bytes.size() + 1) / 3 + (got[2].bytes.size() + 1) / 3;
    EXPECT_EQ(total, block.size());
    EXPECT_EQ(got[1].bytes.substr(0, 5), "f0 55");
    EXPECT_EQ(got[2].bytes.substr(got[2].bytes.size() - 5), "55 f7");
    ASSERT_EQ(g_driver.inClose(handle), UINT(MMSYSERR_NOERROR));
    close(fd);
}

TEST(AsoundCardList, ReadsIndexAndNameOfEachCard)
{
    const char* text =
        " 0 [PCH            ]: HDA-Intel - HDA Intel PCH\n"
        "                      HDA Intel PCH at 0xf7f10000 irq 32\n"
        " 1 [ZefUSB         ]: USB-Audio - Zef USB\n"
        "                      Ovak Zef USB at usb-0000:00:14.0-2, full speed\n"
        "12 [Other          ]: Dummy - Dummy - with dash\n"
        "                      Dummy 1\n";
    auto cards = korvex::dunrik::AsoundCardList::parse(text);
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards[0].index, 0);
    EXPECT_EQ(cards[0].name, "HDA Intel PCH");
    EXPECT_EQ(cards[1].index, 1);
    EXPECT_EQ(cards[1].name, "Zef USB");
    EXPECT_EQ(cards[2].index, 12);
    EXPECT_EQ(cards[2].name, "Dummy - with dash");
    EXPECT_TRUE(korvex::dunrik::AsoundCardList::parse("--- no soundcards ---\n").empty());
}

}  // namespace
