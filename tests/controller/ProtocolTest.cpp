// The value coding of the controller's messages and the layout check of a dump.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "FakeMIDIPorts.h"
#include "engine/graph/ZefModule.h"

using namespace korvex;
using korvex::test::Bytes;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

struct EncodeCase {
    int32_t number;
    float value;
    uint8_t byte;
};

// Every class of parameter, its rounding or truncation, and the clamp of every result to
// a data byte (0 to 127; parameter 38 to 119).
const EncodeCase kEncodeCases[] = {
    // 4: fifteenths, rounded
    {4, 0.0f, 0}, {4, 0.5f, 8}, {4, 1.0f, 15}, {4, 0.0333f, 0}, {4, 0.034f, 1}, {4, 20.0f, 127},
    {4, -1.0f, 0}, {4, kNaN, 0},
    // 20: the mode's three steps; not a number counts as the top step
    {20, 0.05f, 0}, {20, 0.1f, 16}, {20, 0.49f, 16}, {20, 0.5f, 32}, {20, 0.6f, 32}, {20, 0.4f, 16},
    {20, -3.0f, 0}, {20, kNaN, 32},
    // 32 (channel) and 33 to 37, 39 to 42: the value truncated
    {32, 5.9f, 5}, {32, 15.0f, 15}, {33, 0.99f, 0}, {35, 127.0f, 127}, {37, 64.5f, 64}, {39, 200.0f, 127},
    {42, -4.0f, 0}, {40, kNaN, 0}, {41, kInfinity, 127},
    // 38: scaled and rounded, at most 119
    {38, 0.0f, 0}, {38, 0.5f, 64}, {38, 0.93f, 118}, {38, 1.0f, 119}, {38, 3.0f, 119}, {38, -1.0f, 0},
    // everything else: scaled by 127 and rounded; beyond 1 stays 127 instead of wrapping
    {0, 0.0f, 0}, {0, 0.5f, 64}, {1, 1.0f, 127}, {5, 0.25f, 32}, {48, 1.5f, 127}, {2, 2.02f, 127},
    {3, -0.5f, 0}, {6, kNaN, 0}, {1000, -kInfinity, 0},
};

TEST(ControllerCoding, EncodesEveryParameterClassToADataByte)
{
    for (const EncodeCase& c : kEncodeCases)
        EXPECT_EQ(ZefModule::encodeParameter(c.number, c.value), c.byte)
            << "parameter " << c.number << " value " << c.value;
}

struct DecodeCase {
    int32_t number;
    uint8_t byte;
    float value;
};

const DecodeCase kDecodeCases[] = {
    {4, 0, 0.0f}, {4, 15, 1.0f}, {4, 8, 0.5333334f},
    {20, 32, 0.2519685f}, {20, 16, 0.1259843f},
    {32, 9, 9.0f}, {33, 127, 127.0f}, {37, 64, 64.0f}, {39, 1, 1.0f}, {42, 100, 100.0f},
    // 38: the encoder's inverse
    {38, 119, 0.9370079f}, {38, 64, 0.5039370f},
    {0, 127, 1.0f}, {5, 64, 0.5039370f}, {48, 0, 0.0f}, {43, 127, 1.0f},
};

TEST(ControllerCoding, DecodesEveryParameterClass)
{
    for (const DecodeCase& c : kDecodeCases)
        EXPECT_NEAR(ZefModule::decodeParameter(c.number, c.byte), c.value, 1e-6)
            << "parameter " << c.number << " byte " << int(c.byte);
}

// A value read from a dump and sent again (or saved) gives back the controller's byte,
// for every parameter of both blocks.
TEST(ControllerCoding, EveryDumpByteSurvivesDecodingAndEncoding)
{
    const int32_t parameters[] = {0, 1, 2, 3, 4, 5, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42};
    for (int32_t number : parameters) {
        const int top = number == 4 ? 15 : number == 38 ? 119 : 127;
        for (int byte = 0; byte <= top; ++byte)
            ASSERT_EQ(ZefModule::encodeParameter(number, ZefModule::decodeParameter(number, uint8_t(byte))), byte)
                << "parameter " << number;
    }
}

TEST(ControllerCoding, ScaledCodingAndSysExStarts)
{
    EXPECT_EQ(ZefModule::encodeScaled(0.5f), 64);
    EXPECT_EQ(ZefModule::encodeScaled(1.2f), 127);
    EXPECT_NEAR(ZefModule::decodeScaled(127), 1.0f, 1e-6);
    const Bytes bytes = {0x00, 0xF0, 0x47, 0xF7, 0xF0, 0xF7};
    EXPECT_EQ(ZefModule::countSysExStarts(bytes.data(), uint32_t(bytes.size())), 2u);
    EXPECT_EQ(ZefModule::findSysExStart(bytes.data(), uint32_t(bytes.size())), 1u);
    const Bytes none = {0x01, 0x02};
    EXPECT_EQ(ZefModule::countSysExStarts(none.data(), 2), 0u);
    EXPECT_EQ(ZefModule::findSysExStart(none.data(), 2), 2u);
}

struct DumpCase {
    const char* what;
    Bytes bytes;
    uint8_t block;
    bool accepted;
};

const Bytes kSensorDump = {0xF0, 0x47, 0x7F, 0x6D, 0x00, 0x00, 0x06, 0x40, 0x40, 0x40, 0x40, 0x07, 0x7F, 0xF7};

Bytes withByte(Bytes bytes, size_t at, uint8_t value)
{
    bytes.at(at) = value;
    return bytes;
}

TEST(ControllerCoding, ChecksTheLayoutOfADump)
{
    const DumpCase cases[] = {
        {"the sensor defaults", kSensorDump, 0, true},
        {"for another block", kSensorDump, 2, false},
        {"a partial dump", {0xF0, 0x47, 0x05, 0x6D, 0x02, 0x00, 0x02, 0x01, 0x02, 0xF7}, 2, true},
        {"no values", {0xF0, 0x47, 0x7F, 0x6D, 0x00, 0x00, 0x00, 0xF7}, 0, false},
        {"more values than the block has",
         {0xF0, 0x47, 0x7F, 0x6D, 0x00, 0x00, 0x07, 1, 2, 3, 4, 5, 6, 7, 0xF7}, 0, false},
        {"count byte FF", withByte(kSensorDump, 6, 0xFF), 0, false},
        {"count not matching the size", withByte(kSensorDump, 6, 0x05), 0, false},
        {"count high byte set", withByte(kSensorDump, 5, 0x01), 0, false},
        {"wrong manufacturer", withByte(kSensorDump, 1, 0x41), 0, false},
        {"wrong command tag", withByte(kSensorDump, 3, 0x6E), 0, false},
        {"block with a request flag", withByte(kSensorDump, 4, 0x40), 0, false},
        {"no F0", withByte(kSensorDump, 0, 0x00), 0, false},
        {"no F7", withByte(kSensorDump, 13, 0x7F), 0, false},
        {"a status byte among the values", withByte(kSensorDump, 9, 0x90), 0, false},
        {"empty", {}, 0, false},
    };
    for (const DumpCase& c : cases)
        EXPECT_EQ(ZefModule::isParameterDump(c.bytes.data(), uint32_t(c.bytes.size()), c.block), c.accepted)
            << c.what;
}

}  // namespace
