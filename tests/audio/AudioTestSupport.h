// What the audio device tests share: engineOpcode in the test's process, the engine's
// log, a clock listener that counts blocks, and an instrument of constant output.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <KorvexEngine.h>
#include <pa_jack.h>
#include <unistd.h>

#include "engine/Clock.h"
#include "engine/EngineManager.h"
#include "engine/Instance.h"
#include "engine/graph/GraphManager.h"
#include "engine/graph/Module.h"

#include "EngineOp.h"
#include "LogLines.h"

namespace korvex::audiotest {

using korvex::test::op;
using korvex::test::arg;

inline Instance* engineInstance() { return EngineManager::getInstance()->getEngineInstance(); }

// The audio devices the engine lists (count call, then fill call).
inline std::vector<AudioDeviceRecord> listDevices()
{
    int32_t count = -1;
    EXPECT_EQ(op(KE_ENGINE_AUDIODEVICE_LIST, 0, arg(&count)), KE_RESULT_DONE);
    std::vector<AudioDeviceRecord> records(count > 0 ? static_cast<size_t>(count) : 0);
    if (count > 0) {
        int32_t written = -1;
        EXPECT_EQ(op(KE_ENGINE_AUDIODEVICE_LIST, arg(records.data()), arg(&written), count), KE_RESULT_DONE);
        EXPECT_EQ(written, count);
    }
    return records;
}

// A value list of 284 or 285.
inline std::vector<int32_t> listValues(int32_t opcode)
{
    int32_t count = -1;
    if (op(opcode, 0, arg(&count)) != KE_RESULT_DONE || count < 0)
        return {};
    std::vector<int32_t> values(static_cast<size_t>(count), 0);
    int32_t written = -1;
    EXPECT_EQ(op(opcode, arg(values.data()), arg(&written), count), KE_RESULT_DONE);
    values.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return values;
}

// The messages of the engine log's lines (the text after "L:0xWORD:TID:MS:"), and the
// raw lines, read as every test folder reads them (LogLines.h).
using korvex::test::engineLogPath;
using korvex::test::messageOf;

inline std::vector<std::string> engineLogLines() { return korvex::test::fileLines(engineLogPath()); }

inline std::vector<std::string> engineLogMessages() { return korvex::test::messagesOf(engineLogLines()); }

using korvex::test::countContaining;
using korvex::test::countMessage;

// Counts the blocks the instance processes and checks that each one starts where the
// previous one ended (sample position plus the buffer size).
class BlockCounter : public ClockListener {
public:
    explicit BlockCounter(uint32_t bufferSize) : _bufferSize(bufferSize) {}

    void onClock(uint64_t samplePosition, bool pre) override
    {
        if (!pre)
            return;
        const uint64_t previous = _last.exchange(samplePosition);
        if (_blocks.fetch_add(1) > 0 && samplePosition != previous + _bufferSize)
            _badSteps.fetch_add(1);
    }

    uint64_t blocks() const { return _blocks.load(); }
    uint64_t badSteps() const { return _badSteps.load(); }
    uint64_t lastPosition() const { return _last.load(); }

private:
    const uint32_t _bufferSize;
    std::atomic<uint64_t> _blocks{0};
    std::atomic<uint64_t> _badSteps{0};
    std::atomic<uint64_t> _last{0};
};

// An instrument whose left output is always `left` and right output `right`.
class ConstantInstrument : public Module {
public:
    ConstantInstrument(float left, float right) : _left(left), _right(right) { _numOutputs = 2; }

    void processMidi(std::vector<MIDIEvent>*, float**, float** outputs, uint32_t frames, int32_t) override
    {
        for (uint32_t i = 0; i < frames; ++i) {
            outputs[0][i] = _left;
            outputs[1][i] = _right;
        }
    }

private:
    const float _left;
    const float _right;
};

// Lets a block thread run for the given wall time.
inline void waitMs(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The name under which the engine's PortAudio joins a JACK server: one of this process's
// own, since jackd refuses clients of one name that join different servers at the same
// moment, and the tests of other servers run beside these. Set before PortAudio starts.
inline void nameJackClient()
{
    static const std::string name = "kxaudio-" + std::to_string(getpid());
    PaJack_SetClientName(name.c_str());
}

// Every test starts with an initialised engine and ends with it shut down.
class EngineSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        nameJackClient();
        ASSERT_EQ(op(KE_ENGINE_INITIALIZE), KE_RESULT_DONE);
    }
    void TearDown() override { op(KE_ENGINE_SHUTDOWN); }
};

}  // namespace korvex::audiotest
