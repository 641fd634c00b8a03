// The opcode table as a host sees it: version, engine life cycle, handles, arguments,
// a view that cannot be made, and the table's answers to what it does not know.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "SignalAnalysis.h"
#include "ZunaHost.h"

using namespace zunatest;

namespace {

int32_t callEntry(intptr_t handle, int32_t opcode, intptr_t a1 = 0, intptr_t a2 = 0,
                  intptr_t a3 = 0, intptr_t a4 = 0, intptr_t a5 = 0)
{
    ZunaOpcodeProc entry = zunaEntry();
    return entry != nullptr ? entry(handle, opcode, a1, a2, a3, a4, a5, 0, 0.0f) : -1;
}

}  // namespace

TEST(ZunaOpcodes, VersionTextIsShortNulTerminatedAndNotTheCompatibilityVersion)
{
    char text[KSE_VERSION_TEXT_SIZE];
    std::memset(text, 'x', sizeof(text));
    ASSERT_EQ(callEntry(0, KSE_VERSION, reinterpret_cast<intptr_t>(text)), KSE_RESULT_OK);
    const void* end = std::memchr(text, '\0', sizeof(text));
    ASSERT_NE(end, nullptr);
    EXPECT_STREQ(text, "1100");
    EXPECT_NE(callEntry(0, KSE_VERSION, 0), KSE_RESULT_OK);
}

TEST(ZunaOpcodes, CreateWritesTheHandleAndRefusesMissingArguments)
{
    KSE_CREATE_RECORD record{0, 2, 1, nullptr};  // compatibility flag, no data folder
    intptr_t handle = 0;
    ASSERT_EQ(callEntry(0, KSE_CREATE, reinterpret_cast<intptr_t>(&record),
                        reinterpret_cast<intptr_t>(&handle)),
              KSE_RESULT_OK);
    EXPECT_NE(handle, 0);

    intptr_t other = 12345;
    EXPECT_NE(callEntry(0, KSE_CREATE, 0, reinterpret_cast<intptr_t>(&other)), KSE_RESULT_OK);
    EXPECT_EQ(other, 0) << "a failed creation leaves the handle 0";
    EXPECT_NE(callEntry(0, KSE_CREATE, reinterpret_cast<intptr_t>(&record), 0), KSE_RESULT_OK);

    EXPECT_EQ(callEntry(handle, KSE_DESTROY), KSE_RESULT_OK);
}

TEST(ZunaOpcodes, EngineOpcodesRefuseNullForeignAndDestroyedHandles)
{
    KSE_CREATE_RECORD record{0, 2, 0, ""};
    intptr_t handle = 0;
    ASSERT_EQ(callEntry(0, KSE_CREATE, reinterpret_cast<intptr_t>(&record),
                        reinterpret_cast<intptr_t>(&handle)),
              KSE_RESULT_OK);
    ASSERT_EQ(callEntry(handle, KSE_DESTROY), KSE_RESULT_OK);

    int notAnEngine[64] = {};
    std::vector<float> left(64), right(64);
    float* outputs[2] = {left.data(), right.data()};
    const void* data = nullptr;
    uint32_t size = 0;
    std::vector<uint8_t> bytes(64);
    for (intptr_t bad : {intptr_t{0}, handle, reinterpret_cast<intptr_t>(notAnEngine)}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(callEntry(bad, KSE_SET_FORMAT, 0, 0, 0, 48000, 256), KSE_RESULT_FAILED);
        EXPECT_EQ(callEntry(bad, KSE_START, 0, 0, 0, 0), KSE_RESULT_FAILED);
        EXPECT_EQ(callEntry(bad, KSE_STOP), KSE_RESULT_FAILED);
        EXPECT_EQ(callEntry(bad, KSE_PROCESS, 0, reinterpret_cast<intptr_t>(outputs), 0, 64),
                  KSE_RESULT_FAILED);
        EXPECT_EQ(callEntry(bad, KSE_CHUNK_SAVE, reinterpret_cast<intptr_t>(&data),
                            reinterpret_cast<intptr_t>(&size)),
                  KSE_RESULT_FAILED);
        EXPECT_EQ(callEntry(bad, KSE_CHUNK_LOAD, reinterpret_cast<intptr_t>(bytes.data()), 0, 0, 64),
                  KSE_RESULT_FAILED);
        EXPECT_EQ(callEntry(bad, KSE_DESTROY), KSE_RESULT_FAILED);
    }
    EXPECT_EQ(data, nullptr);
}

TEST(ZunaOpcodes, UnknownOpcodesAnswerUnknown)
{
    ZunaHost host;
    for (int32_t opcode : {0, 7, 14, 16, 17, 20, 28, 1000, -1}) {
        EXPECT_EQ(host.call(opcode), KSE_RESULT_UNKNOWN_OPCODE) << opcode;
        EXPECT_EQ(callEntry(0, opcode), KSE_RESULT_UNKNOWN_OPCODE) << opcode;
    }
}

TEST(ZunaOpcodes, ProcessRefusesMissingOutputsAndAcceptsMissingEvents)
{
    ZunaHost host;
    std::vector<float> left(128, 7.0f), right(128, 7.0f);
    float* noRight[2] = {left.data(), nullptr};
    EXPECT_EQ(host.call(KSE_PROCESS, 0, 0, 0, 128), KSE_RESULT_FAILED);
    EXPECT_EQ(host.call(KSE_PROCESS, 0, reinterpret_cast<intptr_t>(noRight), 0, 128), KSE_RESULT_FAILED);
    EXPECT_EQ(left[0], 7.0f) << "a refused block writes nothing";

    EXPECT_EQ(host.process(nullptr, left.data(), right.data(), 128), KSE_RESULT_OK);
    EXPECT_TRUE(allZero(left, 0, 128) && allZero(right, 0, 128)) << "outputs are overwritten";
    EXPECT_EQ(host.process(nullptr, left.data(), right.data(), 0), KSE_RESULT_OK);
}

TEST(ZunaOpcodes, SetFormatRefusesImpossibleRatesAndKeepsTheCurrentOne)
{
    ZunaHost host(44100);
    EXPECT_EQ(host.call(KSE_SET_FORMAT, 0, 0, 0, 0, 256), KSE_RESULT_FAILED);
    EXPECT_EQ(host.call(KSE_SET_FORMAT, 0, 0, 0, -48000, 256), KSE_RESULT_FAILED);
    // Still 44.1 kHz: A4 measured at that rate is 440 Hz.
    Stereo out = host.render({noteOn(0, 0, 69, 100)}, 44100 / 2);
    EXPECT_NEAR(fundamental(out.left, 8000, 8000, 44100.0), 440.0, 2.0);
}

TEST(ZunaOpcodes, AViewWithoutItsDescriptionIsNullAndTheRestOfTheTableStillWorks)
{
    ZunaHost host;
    intptr_t view = 0x1234;
    const char* path = "/nonexistent/ZunaSetup.xml";
    EXPECT_EQ(callEntry(0, KSE_VIEW_CREATE, reinterpret_cast<intptr_t>(path),
                        reinterpret_cast<intptr_t>(&view), host.handle(), 0),
              KSE_RESULT_BAD_DESCRIPTION);
    EXPECT_EQ(view, 0) << "no view: the handle written is null";

    int height = 5, width = 5;
    EXPECT_NE(callEntry(view, KSE_VIEW_GET_SIZE, reinterpret_cast<intptr_t>(&height),
                        reinterpret_cast<intptr_t>(&width)),
              KSE_RESULT_OK);
    EXPECT_EQ(height, 5) << "nothing is written for a handle that is no view";
    EXPECT_EQ(width, 5);
    EXPECT_NE(callEntry(view, KSE_VIEW_ATTACH, 0), KSE_RESULT_OK);
    EXPECT_NE(callEntry(host.handle(), KSE_VIEW_REGISTER, view), KSE_RESULT_OK);
    EXPECT_NE(callEntry(view, KSE_VIEW_IDLE), KSE_RESULT_OK);
    EXPECT_NE(callEntry(host.handle(), KSE_VIEW_UNREGISTER, view), KSE_RESULT_OK);
    EXPECT_NE(callEntry(view, KSE_VIEW_DESTROY), KSE_RESULT_OK);
    EXPECT_NE(callEntry(view, KSE_VIEW_CREATE, 0, 0, 0, 1), KSE_RESULT_OK) << "no out-pointer";

    Stereo out = host.render({noteOn(0, 0, 60, 100)}, 4800);
    EXPECT_GT(rms(out.left, 0, 4800), 0.001);
}
