// The controller's answers: well-formed dumps and identity replies reach the table, and
// a table of malformed answers is refused without reading past the received bytes (the
// bytes are handed over in heap blocks of their exact size, so the sanitizer program
// catches any read beyond them) and without touching the table or the channel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "ModuleFixture.h"

using namespace korvex;
using namespace korvex::test;

namespace {

const Bytes kControllerDump = {0xF0, 0x47, 0x00, 0x6D, 0x02, 0x00, 0x0B, 0x03, 0x01, 0x40, 0x78,
                               0x02, 0x7F, 0x77, 0x00, 0x00, 0x7F, 0x7F, 0xF7};
const Bytes kSensorDump = {0xF0, 0x47, 0x00, 0x6D, 0x00, 0x00, 0x06, 0x10, 0x20, 0x30, 0x40, 0x07, 0x7F, 0xF7};

Bytes identityReply(uint8_t tens, uint8_t units, uint8_t tenths, uint8_t hundredths)
{
    Bytes reply(35, 0x00);
    const Bytes head = {0xF0, 0x7E, 0x00, 0x06, 0x02, 0x47, 0x6D, 0x00, 0x01, tens, units, tenths, hundredths};
    std::copy(head.begin(), head.end(), reply.begin());
    reply.back() = 0xF7;
    return reply;
}

Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

class ControllerAnswers : public ControllerModule {
protected:
    // The bytes in a heap block of exactly their size.
    void parse(const Bytes& bytes)
    {
        std::unique_ptr<uint8_t[]> block(new uint8_t[bytes.size()]);
        std::copy(bytes.begin(), bytes.end(), block.get());
        module->parseSysEx(block.get(), uint32_t(bytes.size()));
    }

    // The channel the module sends on now, read from a parameter message.
    int channel()
    {
        out().sent.clear();
        module->sendNRPN(output.get(), 1, 0.0f);
        return out().sent.at(0).at(0) & 0x0F;
    }
};

TEST_F(ControllerAnswers, DumpAndIdentityReplyInOneBufferFillTheTable)
{
    set(47, 1.0f);  // the block's reset entry, which its dump clears
    LogCapture log;
    parse(join({kControllerDump, identityReply(1, 2, 3, 4)}));

    const std::vector<float> values = table();
    const uint8_t expected[] = {0x03, 0x01, 0x40, 0x78, 0x02, 0x7F, 0x77, 0x00, 0x00, 0x7F, 0x7F};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(ZefModule::encodeParameter(32 + i, values[32 + i]), expected[i]) << "parameter " << 32 + i;
    EXPECT_FLOAT_EQ(values[33], 1.0f);
    EXPECT_NEAR(values[38], 0x77 * 0.007874016f, 1e-6);
    EXPECT_EQ(values[47], 0.0f);
    EXPECT_NEAR(values[48], 12.34f, 1e-4);
    EXPECT_EQ(log.countPrefix("MessageOffset = "), 2);
    EXPECT_EQ(log.count("More than one SysEx message in SysEx buffer. (2 messages)"), 1);
    EXPECT_EQ(log.count("Zef USB Device ID: 0"), 1);
    EXPECT_EQ(log.count("commandId = 32"), 1);
}

TEST_F(ControllerAnswers, SensorDumpFillsBlockZeroAndTheDeviceByteBecomesTheChannel)
{
    Bytes dump = kSensorDump;
    dump[2] = 0x05;
    parse(dump);
    const std::vector<float> values = table();
    EXPECT_NEAR(values[0], 0x10 * 0.007874016f, 1e-6);
    EXPECT_NEAR(values[4], 7 * 0.06666667f, 1e-6);
    EXPECT_FLOAT_EQ(values[5], 1.0f);
    EXPECT_EQ(channel(), 5);

    // A device byte beyond the channels is masked to one.
    dump[2] = 0x7F;
    parse(dump);
    EXPECT_EQ(channel(), 15);
}

struct MalformedCase {
    const char* what;
    Bytes bytes;
    const char* line;  // a line the refusal writes; null for none in particular
};

TEST_F(ControllerAnswers, MalformedAnswersAreRefusedAndLeaveTableAndChannelAlone)
{
    Bytes cutReply = identityReply(1, 2, 3, 4);
    cutReply[20] = 0xF0;  // a new message started inside the reply
    Bytes lateF7Reply = identityReply(1, 2, 3, 4);
    lateF7Reply.back() = 0x00;
    lateF7Reply.push_back(0xF7);
    Bytes noF7Reply = identityReply(1, 2, 3, 4);
    noF7Reply.back() = 0x00;
    Bytes longCount = kSensorDump;
    longCount[6] = 0xFF;
    Bytes countInHighByte = kSensorDump;
    countInHighByte[5] = 0x01;
    countInHighByte[6] = 0x03;
    Bytes statusInside = kSensorDump;
    statusInside[9] = 0x90;
    Bytes missingF7 = kSensorDump;
    missingF7[13] = 0x01;
    const Bytes cutBeforeF7(kSensorDump.begin(), kSensorDump.end() - 1);
    Bytes twelveValues = {0xF0, 0x47, 0x00, 0x6D, 0x02, 0x00, 0x0C, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0xF7};
    Bytes unknownBlock = kSensorDump;
    unknownBlock[4] = 0x01;
    Bytes flaggedBlock = kSensorDump;
    flaggedBlock[4] = 0x12;
    Bytes wrongTag = kSensorDump;
    wrongTag[3] = 0x6C;
    Bytes otherMaker = kSensorDump;
    otherMaker[1] = 0x41;
    const Bytes manyStarts(64, 0xF0);
    Bytes shortReply = identityReply(1, 2, 3, 4);
    shortReply.erase(shortReply.begin() + 20);

    const MalformedCase cases[] = {
        {"no System Exclusive start", {0x90, 0x40, 0x7F, 0x80, 0x40, 0x00, 0x01, 0x02, 0x03, 0x04},
         "Didn't find MIDI_SYSEX in SysEx buffer."},
        {"count byte FF, longer than the buffer", longCount, "Error messageSize(255) + offset(6) >= bufsize(14)"},
        {"count in the high byte", countInHighByte, "Error messageSize(259) + offset(6) >= bufsize(14)"},
        {"status byte among the values", statusInside, "Refused parameter dump of block 0, 14 bytes"},
        {"no F7 at the end of the dump", missingF7, "Refused parameter dump of block 0, 14 bytes"},
        {"the buffer ends where the dump's F7 belongs", cutBeforeF7,
         "Error messageSize(6) + offset(6) >= bufsize(13)"},
        {"twelve values for block 2", twelveValues, "Refused parameter dump of block 2, 20 bytes"},
        {"a block without parameters", unknownBlock, "Refused parameter dump of block 1, 14 bytes"},
        {"a block number with high bits", flaggedBlock, "Refused parameter dump of block 18, 14 bytes"},
        {"wrong command tag", wrongTag, "Didn't find the command tag."},
        {"another maker", otherMaker, "This Manufacturer ID is not from Ovak: 65"},
        {"identity reply cut by a new message", cutReply, nullptr},
        {"identity reply of 36 bytes", lateF7Reply, nullptr},
        {"identity reply without F7", noF7Reply, nullptr},
        {"identity reply of 34 bytes", shortReply, nullptr},
        {"a dump header at the very end", {0x00, 0x00, 0xF0, 0x47, 0x00, 0x6D, 0x00, 0x00, 0x06, 0x10}, nullptr},
        {"only starts", manyStarts, nullptr},
        {"a lone start", {0xF0}, nullptr},
    };

    const std::vector<float> before = table();
    const int channelBefore = channel();
    for (const MalformedCase& c : cases) {
        LogCapture log;
        parse(c.bytes);
        if (c.line != nullptr) {
            EXPECT_EQ(log.count(c.line), 1) << c.what;
        }
        EXPECT_EQ(table(), before) << c.what;
        EXPECT_EQ(channel(), channelBefore) << c.what;
    }
}

TEST_F(ControllerAnswers, AGoodAnswerAfterABadOneIsStillTaken)
{
    Bytes bad = kSensorDump;
    bad[6] = 0x03;  // count and size disagree
    LogCapture log;
    parse(join({bad, kControllerDump}));
    EXPECT_EQ(log.count("Refused parameter dump of block 0, 11 bytes"), 1);
    EXPECT_FLOAT_EQ(table()[32], 3.0f);
}

// Parses a six-byte answer twice and ends the process with the number of lines that
// said it is not for the module.
void parseShortAnswerTwice()
{
    ZefModule module;
    LogCapture log;
    const Bytes request = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
    module.parseSysEx(request.data(), uint32_t(request.size()));
    module.parseSysEx(request.data(), uint32_t(request.size()));
    std::_Exit(log.count("This Message is not for me..."));
}

// The first answer too short to be ours is logged once in the program's run: checked in a
// process of its own, so that no earlier test has written it already.
TEST(ControllerAnswersOnce, AShortAnswerIsLoggedOnlyTheFirstTime)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(parseShortAnswerTwice(), ::testing::ExitedWithCode(1), "");
}

}  // namespace
