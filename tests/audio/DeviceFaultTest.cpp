// Starts that fail: PortAudio refusing to open or start a stream, a stream whose first
// callback never comes, a start that fails after its stream has already called back, and
// render buffers that can't be had, on the device and offline. The faults come from the
// preloaded fault library (PortAudioFaults.h); the device is the JACK dummy server.
#include <dlfcn.h>

#include <cstdlib>

#include "AudioTestSupport.h"
#include "JackDevices.h"
#include "PortAudioFaults.h"

using namespace korvex;
using namespace korvex::audiotest;

namespace {

using Clock = std::chrono::steady_clock;

// A buffer size whose two-channel float block (8888 bytes) nothing else allocates.
constexpr int32_t kOddBufferSize = 1111;
constexpr const char* kOddBlockBytes = "8888";

// Sets a fault variable for the scope.
class Fault {
public:
    Fault(const char* name, const char* value) : _name(name) { setenv(name, value, 1); }
    ~Fault() { unsetenv(_name); }
    Fault(const Fault&) = delete;
    Fault& operator=(const Fault&) = delete;

private:
    const char* _name;
};

int64_t msSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

bool waitForBlocks(const BlockCounter& counter, uint64_t blocks)
{
    for (int i = 0; i < 200 && counter.blocks() < blocks; ++i)
        waitMs(10);
    return counter.blocks() >= blocks;
}

class DeviceFault : public EngineSession {
protected:
    void SetUp() override
    {
        EngineSession::SetUp();
        engineInstance()->addClockPreListener(&_counter);
    }
    void TearDown() override
    {
        engineInstance()->removeClockPreListener(&_counter);
        EngineSession::TearDown();
    }

    void chooseJackDevice() { ASSERT_TRUE(korvex::test::chooseJackSystemDevice()); }

    bool playing()
    {
        uint8_t value = 0xee;
        EXPECT_EQ(op(KE_ENGINE_AUDIO_ISPLAYING, arg(&value)), KE_RESULT_DONE);
        return value == 1;
    }

    // A start after a failed one: its stream's callbacks reach the engine only after
    // 300 ms, and the start answers only once the first of them has. Then stop.
    void startWaitsForItsOwnFirstCallbackThenStop()
    {
        const uint64_t before = _counter.blocks();
        Clock::time_point start;
        {
            Fault late("KX_PA_WITHHOLD_CALLBACKS_MS", "300");
            start = Clock::now();
            ASSERT_EQ(op(KE_ENGINE_AUDIO_START), KE_RESULT_DONE);
        }
        EXPECT_GE(kxPaDeliveredCallbacks(), 1) << "the start answered before its stream called back";
        EXPECT_GE(msSince(start), 300);
        EXPECT_TRUE(playing());
        EXPECT_TRUE(waitForBlocks(_counter, before + 1));
        ASSERT_EQ(op(KE_ENGINE_AUDIO_STOP), KE_RESULT_DONE);
        EXPECT_EQ(kxPaOpenStreams(), 0);
    }

    BlockCounter _counter{256};
};

struct StartFault {
    const char* what;
    const char* variable;
    const char* value;
    int streamsOpened;    // by the failed start
    const char* errorLine;
};

// Every refusal after the stream opened closes it again; a start that failed after its
// stream had called back leaves nothing behind that a later start could take for its own
// first callback.
TEST_F(DeviceFault, AFailedStartLeavesNoStreamAndTheNextStartWaitsForItsOwnCallback)
{
    ASSERT_NE(dlsym(RTLD_DEFAULT, "kxPaOpenStreams"), nullptr);
    chooseJackDevice();
    const StartFault faults[] = {
        {"open refused", "KX_PA_FAIL_OPEN", "-9996", 0,
         "Pa_OpenStream: Error number: -9996 message: Invalid device"},
        {"start refused", "KX_PA_FAIL_START", "-9986", 1,
         "Pa_StartStream: Error number: -9986 message: Internal PortAudio error"},
        {"start refused after the first callback", "KX_PA_FAIL_START_LATE", "-9986", 1,
         "Pa_StartStream: Error number: -9986 message: Internal PortAudio error"},
    };
    for (const StartFault& fault : faults) {
        SCOPED_TRACE(fault.what);
        const int opened = kxPaStreamsOpened();
        const size_t lines = engineLogMessages().size();
        {
            Fault set(fault.variable, fault.value);
            EXPECT_EQ(op(KE_ENGINE_AUDIO_START), KE_RESULT_AUDIO_REFUSED);
        }
        EXPECT_FALSE(playing());
        EXPECT_EQ(kxPaStreamsOpened() - opened, fault.streamsOpened);
        EXPECT_EQ(kxPaOpenStreams(), 0) << "the failed start's stream is closed";
        std::vector<std::string> messages = engineLogMessages();
        messages.erase(messages.begin(), messages.begin() + static_cast<std::ptrdiff_t>(lines));
        EXPECT_EQ(countMessage(messages, fault.errorLine), 1);
        EXPECT_EQ(op(KE_ENGINE_AUDIO_STOP), KE_RESULT_AUDIO_REFUSED) << "not playing";

        startWaitsForItsOwnFirstCallbackThenStop();
    }
}

// The one slow test: the stream's first callback never comes, so the start gives up after
// its 5000 ms and closes the stream; no block has run.
TEST_F(DeviceFault, NoFirstCallbackInTimeClosesTheStream)
{
    chooseJackDevice();
    const Clock::time_point start = Clock::now();
    {
        Fault never("KX_PA_WITHHOLD_CALLBACKS_MS", "-1");
        EXPECT_EQ(op(KE_ENGINE_AUDIO_START), KE_RESULT_AUDIO_REFUSED);
    }
    const int64_t waited = msSince(start);
    EXPECT_GE(waited, 5000);
    EXPECT_LT(waited, 8000);
    EXPECT_FALSE(playing());
    EXPECT_EQ(kxPaOpenStreams(), 0);
    EXPECT_EQ(_counter.blocks(), 0u);
    const std::vector<std::string> messages = engineLogMessages();
    EXPECT_EQ(countMessage(messages, "playReq TIMEOUT!!"), 1);
    EXPECT_EQ(countMessage(messages, "system, has refused to start Playing"), 1);

    startWaitsForItsOwnFirstCallbackThenStop();
}

// Buffers that could not be made: the device refuses to play and opens no stream; new
// settings make them again.
TEST_F(DeviceFault, DeviceWithoutBuffersRefusesToPlay)
{
    ASSERT_EQ(op(KE_ENGINE_AUDIODEVICE_SETTINGS, 0, 0, 48000, kOddBufferSize), KE_RESULT_DONE);
    int32_t id = -1;
    for (const AudioDeviceRecord& record : listDevices())
        if (record.hostApi == KE_HOSTAPI_JACK)
            id = record.id;
    ASSERT_GE(id, 0);
    {
        Fault noMemory("KX_FAIL_ALIGNED_ALLOC_BYTES", kOddBlockBytes);
        ASSERT_EQ(op(KE_ENGINE_AUDIODEVICE_SET, 0, 0, id), KE_RESULT_DONE);
    }
    const int opened = kxPaStreamsOpened();
    EXPECT_EQ(op(KE_ENGINE_AUDIO_START), KE_RESULT_AUDIO_REFUSED);
    EXPECT_FALSE(playing());
    EXPECT_EQ(kxPaStreamsOpened(), opened) << "no stream without buffers";
    EXPECT_EQ(_counter.blocks(), 0u);
    const std::vector<std::string> messages = engineLogMessages();
    EXPECT_EQ(countMessage(messages, "system::onPlay() no buffers"), 1);
    EXPECT_EQ(countMessage(messages, "system, has refused to start Playing"), 1);

    ASSERT_EQ(op(KE_ENGINE_AUDIODEVICE_SETTINGS, 0, 0, 48000, 256), KE_RESULT_DONE);
    ASSERT_EQ(op(KE_ENGINE_AUDIO_START), KE_RESULT_DONE);
    EXPECT_TRUE(waitForBlocks(_counter, 1));
    ASSERT_EQ(op(KE_ENGINE_AUDIO_STOP), KE_RESULT_DONE);
}

// Offline, the render thread's buffers are made at the start: without them the start
// fails and nothing renders; the next start renders.
TEST_F(DeviceFault, OfflineStartWithoutRenderBuffersFails)
{
    ASSERT_EQ(op(KE_ENGINE_AUDIODEVICE_SETTINGS, 0, 0, 48000, kOddBufferSize), KE_RESULT_DONE);
    ASSERT_EQ(op(KE_ENGINE_OFFLINE_SET, 0, 0, 1), KE_RESULT_DONE);
    BlockCounter odd(kOddBufferSize);
    engineInstance()->addClockPreListener(&odd);
    {
        Fault noMemory("KX_FAIL_ALIGNED_ALLOC_BYTES", kOddBlockBytes);
        EXPECT_EQ(op(KE_ENGINE_AUDIO_START), KE_RESULT_AUDIO_REFUSED);
    }
    EXPECT_FALSE(playing());
    waitMs(50);
    EXPECT_EQ(odd.blocks(), 0u);
    EXPECT_EQ(countMessage(engineLogMessages(), "OfflineThread::start, no render buffers of 1111 frames"), 1);
    EXPECT_EQ(op(KE_ENGINE_AUDIO_STOP), KE_RESULT_AUDIO_REFUSED);

    ASSERT_EQ(op(KE_ENGINE_AUDIO_START), KE_RESULT_DONE);
    EXPECT_TRUE(waitForBlocks(odd, 10));
    ASSERT_EQ(op(KE_ENGINE_AUDIO_STOP), KE_RESULT_DONE);
    EXPECT_EQ(odd.badSteps(), 0u);
    EXPECT_EQ(op(KE_ENGINE_OFFLINE_SET, 0, 0, 0), KE_RESULT_DONE);
    engineInstance()->removeClockPreListener(&odd);
}

}  // namespace
