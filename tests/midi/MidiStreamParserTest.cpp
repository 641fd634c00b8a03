// The MIDI byte-stream parser shared by the multimedia inputs and the controller's
// driver: each case feeds chunks of a stream and compares what the parser reports.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <kx/MidiStreamParser.h>

using korvex::midi::MidiStreamParser;

namespace {

// Reports as text: "D:7f4090" short message, "S:f0 01" sysex run, "E:1"/"E:0" end.
class Recorder : public MidiStreamParser::Sink {
public:
    std::vector<std::string> events;
    void shortMessage(uint32_t packed) override
    {
        char text[16];
        std::snprintf(text, sizeof text, "D:%x", packed);
        events.push_back(text);
    }
    void sysexBytes(const uint8_t* bytes, size_t count) override
    {
        std::string text = "S:";
        char hex[4];
        for (size_t i = 0; i < count; ++i) {
            std::snprintf(hex, sizeof hex, i ? " %02x" : "%02x", bytes[i]);
            text += hex;
        }
        events.push_back(text);
    }
    void sysexEnd(bool complete) override { events.push_back(complete ? "E:1" : "E:0"); }
};

struct Case {
    const char* what;
    std::vector<std::vector<uint8_t>> chunks;
    std::vector<std::string> expected;
};

class ParserCases : public testing::TestWithParam<Case> {};

TEST_P(ParserCases, ReportsTheMessages)
{
    MidiStreamParser parser;
    Recorder recorder;
    for (const auto& chunk : GetParam().chunks) parser.feed(chunk.data(), chunk.size(), recorder);
    EXPECT_EQ(recorder.events, GetParam().expected) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Stream, ParserCases,
    testing::Values(
        Case{"running status over two notes and a split third",
             {{0x90, 0x40, 0x7F, 0x41, 0x70, 0x42}, {0x71}},
             {"D:7f4090", "D:704190", "D:714290"}},
        Case{"one-data-byte messages keep running status",
             {{0xC0, 0x05, 0x06, 0xD3, 0x40}},
             {"D:5c0", "D:6c0", "D:40d3"}},
        Case{"real-time byte inside a channel message",
             {{0x90, 0xF8, 0x40, 0xFE, 0x7F}},
             {"D:f8", "D:fe", "D:7f4090"}},
        Case{"real-time bytes inside System Exclusive split its runs",
             {{0xF0, 0x01, 0x02, 0xF8, 0x03, 0xF7}},
             {"S:f0 01 02", "D:f8", "S:03 f7", "E:1"}},
        Case{"System Exclusive split across chunks",
             {{0xF0, 0x10, 0x11}, {0x12}, {0x13, 0xF7, 0x90, 0x40, 0x7F}},
             {"S:f0 10 11", "S:12", "S:13 f7", "E:1", "D:7f4090"}},
        Case{"a status byte cuts System Exclusive short and starts its message",
             {{0xF0, 0x01, 0x90, 0x40, 0x7F}},
             {"S:f0 01", "E:0", "D:7f4090"}},
        Case{"a new block cuts the one before",
             {{0xF0, 0x01, 0xF0, 0x02, 0xF7}},
             {"S:f0 01", "E:0", "S:f0 02 f7", "E:1"}},
        Case{"System Exclusive clears running status",
             {{0x90, 0x40, 0x7F, 0xF0, 0xF7, 0x41, 0x7F}},
             {"D:7f4090", "S:f0 f7", "E:1"}},
        Case{"system common messages, then no running status",
             {{0x90, 0x40, 0x7F, 0xF1, 0x05, 0x41, 0x7F, 0xF2, 0x01, 0x02, 0xF3, 0x07, 0xF6}},
             {"D:7f4090", "D:5f1", "D:201f2", "D:7f3", "D:f6"}},
        Case{"undefined bytes, stray data and a lone end byte are dropped",
             {{0x01, 0x02, 0xF7, 0xF4, 0xF9, 0xFD, 0xF5, 0x03, 0xB0, 0x07, 0x64}},
             {"D:6407b0"}},
        Case{"undefined real-time bytes inside System Exclusive are dropped",
             {{0xF0, 0x01, 0xF9, 0x02, 0xFD, 0xF7}},
             {"S:f0 01", "S:02", "S:f7", "E:1"}}),
    [](const testing::TestParamInfo<Case>& info) { return "Case" + std::to_string(info.index); });

TEST(MidiStreamParser, ResetForgetsTheMessageInProgress)
{
    MidiStreamParser parser;
    Recorder recorder;
    const uint8_t first[] = {0x90, 0x40, 0xF0, 0x01};
    parser.feed(first, sizeof first, recorder);
    EXPECT_TRUE(parser.inSysex());
    parser.reset();
    EXPECT_FALSE(parser.inSysex());
    const uint8_t second[] = {0x02, 0xF7, 0x40, 0x7F, 0x80, 0x40, 0x00};
    parser.feed(second, sizeof second, recorder);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"S:f0 01", "D:4080"}));
}

}  // namespace
