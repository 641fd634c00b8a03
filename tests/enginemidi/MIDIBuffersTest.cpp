// The two hand-overs of a MIDI input from its callback thread to the block thread: the
// ring of short messages and the System Exclusive buffer.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "engine/devices/MIDIInputRing.h"
#include "engine/devices/SysexAssembly.h"

using korvex::MIDIInputRing;
using korvex::SysexAssembly;

namespace {

// One System Exclusive message of length bytes whose body bytes carry tag.
std::vector<uint8_t> sysex(uint32_t length, uint8_t tag)
{
    std::vector<uint8_t> bytes(length, static_cast<uint8_t>(tag & 0x7F));
    bytes.front() = 0xF0;
    bytes.back() = 0xF7;
    return bytes;
}

std::vector<uint8_t> take(SysexAssembly& assembly, uint32_t capacity, bool* taken = nullptr)
{
    std::vector<uint8_t> out(capacity);
    uint32_t length = 12345;
    const bool ok = assembly.take(out.data(), capacity, length);
    if (taken != nullptr)
        *taken = ok;
    out.resize(ok ? length : 0);
    return out;
}

TEST(MIDIInputRing, AFullRingKeepsTheOldestAndCountsTheNewestAsDropped)
{
    MIDIInputRing ring;
    for (uint32_t i = 0; i < MIDIInputRing::kCapacity; ++i)
        ASSERT_TRUE(ring.push(i, 1000 + i));
    EXPECT_FALSE(ring.push(0xAAAA, 1)) << "the 4097th message";
    EXPECT_FALSE(ring.push(0xBBBB, 2));
    EXPECT_EQ(ring.dropped(), 2u);
    EXPECT_EQ(ring.size(), MIDIInputRing::kCapacity);

    MIDIInputRing::Entry entry{};
    for (uint32_t i = 0; i < MIDIInputRing::kCapacity; ++i) {
        ASSERT_TRUE(ring.pop(entry));
        ASSERT_EQ(entry.message, i);
        ASSERT_EQ(entry.time, 1000 + i);
    }
    EXPECT_FALSE(ring.pop(entry));

    // Room again: the next message is kept.
    EXPECT_TRUE(ring.push(7, 8));
    ASSERT_TRUE(ring.pop(entry));
    EXPECT_EQ(entry.message, 7u);
}

TEST(MIDIInputRing, ClearForgetsWhatWaitsAndKeepsLaterMessages)
{
    MIDIInputRing ring;
    for (uint32_t i = 0; i < 100; ++i)
        ring.push(i, i);
    ring.clear();
    MIDIInputRing::Entry entry{};
    EXPECT_FALSE(ring.pop(entry));
    EXPECT_EQ(ring.size(), 0u);
    ring.push(42, 43);
    ASSERT_TRUE(ring.pop(entry));
    EXPECT_EQ(entry.message, 42u);
}

// A producer and a consumer thread: every message the ring accepted comes out once, in
// order; accepted plus dropped is what was pushed.
TEST(MIDIInputRing, OneProducerAndOneConsumerLoseNothingAccepted)
{
    MIDIInputRing ring;
    constexpr uint32_t kMessages = 2'000'000;
    std::atomic<bool> done{false};
    std::vector<uint32_t> accepted;
    accepted.reserve(kMessages);
    std::thread producer([&] {
        for (uint32_t i = 0; i < kMessages; ++i)
            if (ring.push(i, ~i))
                accepted.push_back(i);
        done.store(true);
    });
    std::vector<uint32_t> got;
    got.reserve(kMessages);
    MIDIInputRing::Entry entry{};
    bool stampsMatch = true;
    for (;;) {
        const bool finished = done.load();
        while (ring.pop(entry)) {
            got.push_back(entry.message);
            stampsMatch = stampsMatch && entry.time == ~entry.message;
        }
        if (finished && ring.size() == 0)
            break;
    }
    producer.join();
    EXPECT_TRUE(stampsMatch);
    EXPECT_EQ(got, accepted);
    EXPECT_EQ(accepted.size() + ring.dropped(), kMessages);
}

TEST(SysexAssembly, HandsOverWhatFitsAndRefusesAChunkThatWouldFillTheBuffer)
{
    SysexAssembly assembly;
    bool taken = true;
    EXPECT_TRUE(take(assembly, 512, &taken).empty());
    EXPECT_FALSE(taken) << "nothing held";

    // 65530 held: 10 more would reach the size; the chunk is refused whole.
    std::vector<uint8_t> body(65530, 0x11);
    ASSERT_TRUE(assembly.append(body.data(), static_cast<uint32_t>(body.size())));
    const std::vector<uint8_t> ten(10, 0x22);
    EXPECT_FALSE(assembly.append(ten.data(), 10));
    EXPECT_EQ(assembly.size(), 65530u);
    EXPECT_TRUE(assembly.append(ten.data(), 5)) << "65535 bytes still fit";
    EXPECT_EQ(take(assembly, 65536).size(), 65535u);

    // 511 held, capacity 512: all of it.
    const std::vector<uint8_t> message = sysex(511, 3);
    ASSERT_TRUE(assembly.append(message.data(), 511));
    EXPECT_EQ(take(assembly, 512, &taken), message);
    EXPECT_TRUE(taken);
    EXPECT_EQ(assembly.size(), 0u);
    EXPECT_EQ(assembly.droppedMessages(), 0u);
}

// A reader whose capacity the held bytes reach would never get anything again: the
// oldest whole messages go, so that later answers still arrive.
TEST(SysexAssembly, AReaderThatCannotTakeWhatIsHeldLosesTheOldestMessagesOnly)
{
    struct Case {
        const char* what;
        std::vector<uint32_t> lengths;  // messages appended, oldest first
        uint32_t capacity;
        size_t firstKept;               // index of the first message handed over
        uint64_t dropped;
    };
    const Case cases[] = {
        {"exactly the capacity", {200, 312}, 512, 1, 1},
        {"several old answers", {300, 300, 300, 100}, 512, 2, 2},
        {"one message too big for the reader", {600}, 512, 1, 1},
        {"a big one between small ones", {100, 900, 100}, 512, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SysexAssembly assembly;
        std::vector<uint8_t> kept;
        for (size_t i = 0; i < c.lengths.size(); ++i) {
            const std::vector<uint8_t> message = sysex(c.lengths[i], static_cast<uint8_t>(i + 1));
            ASSERT_TRUE(assembly.append(message.data(), c.lengths[i]));
            if (i >= c.firstKept)
                kept.insert(kept.end(), message.begin(), message.end());
        }
        bool taken = false;
        EXPECT_EQ(take(assembly, c.capacity, &taken), kept);
        EXPECT_EQ(taken, !kept.empty());
        EXPECT_EQ(assembly.droppedMessages(), c.dropped);
        EXPECT_EQ(assembly.size(), 0u);
    }
}

TEST(SysexAssembly, AnUnfinishedMessageTooBigForTheReaderIsDroppedAndReceptionGoesOn)
{
    SysexAssembly assembly;
    std::vector<uint8_t> start(700, 0x05);
    start.front() = 0xF0;  // no end yet
    ASSERT_TRUE(assembly.append(start.data(), 700));
    bool taken = true;
    EXPECT_TRUE(take(assembly, 512, &taken).empty());
    EXPECT_FALSE(taken);
    EXPECT_EQ(assembly.droppedMessages(), 1u);

    const std::vector<uint8_t> answer = sysex(20, 9);
    ASSERT_TRUE(assembly.append(answer.data(), 20));
    EXPECT_EQ(take(assembly, 512), answer);
}

// Messages cross the buffer's end many times while a reader takes them on another
// thread: each arrives whole and in order.
TEST(SysexAssembly, MessagesCrossTheWrapWholeAndInOrderBetweenTwoThreads)
{
    SysexAssembly assembly;
    constexpr int kMessages = 20000;
    std::atomic<bool> done{false};
    int refused = 0;
    std::thread producer([&] {
        for (int i = 0; i < kMessages; ++i) {
            const std::vector<uint8_t> message = sysex(static_cast<uint32_t>(50 + i % 900), static_cast<uint8_t>(i));
            while (!assembly.append(message.data(), static_cast<uint32_t>(message.size()))) {
                ++refused;
                std::this_thread::yield();
            }
        }
        done.store(true);
    });
    std::vector<uint8_t> buffer(SysexAssembly::kSize);
    std::vector<uint8_t> stream;
    for (;;) {
        const bool finished = done.load();
        uint32_t length = 0;
        if (assembly.take(buffer.data(), SysexAssembly::kSize, length))
            stream.insert(stream.end(), buffer.begin(), buffer.begin() + length);
        if (finished && assembly.size() == 0)
            break;
    }
    producer.join();
    EXPECT_EQ(assembly.droppedMessages(), 0u);
    size_t at = 0;
    for (int i = 0; i < kMessages; ++i) {
        const std::vector<uint8_t> expected = sysex(static_cast<uint32_t>(50 + i % 900), static_cast<uint8_t>(i));
        ASSERT_LE(at + expected.size(), stream.size()) << "message " << i;
        ASSERT_TRUE(std::equal(expected.begin(), expected.end(), stream.begin() + static_cast<std::ptrdiff_t>(at)))
            << "message " << i;
        at += expected.size();
    }
    EXPECT_EQ(at, stream.size());
}

}  // namespace
