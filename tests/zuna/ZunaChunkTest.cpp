// The state chunk: round trip, refusal of bad bytes without any change, hand-over
// while blocks render, and the installed default preset.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "PresetChunk.h"
#include "SignalAnalysis.h"
#include "ZunaHost.h"

using namespace zunatest;
using korvex::Zuna::Preset::Param;
namespace Preset = korvex::Zuna::Preset;

namespace {

constexpr size_t kFrames = 48000 / 5;

std::vector<TimedEvent> phrase()
{
    return {noteOn(0, 0, 62, 100), breath(2000, 1, 80), noteOn(2000, 1, 69, 100),
            noteOn(4000, 0, 65, 100), pitchBend(5000, 1, 10000), noteOff(7000, 0, 65)};
}

PresetValues customValues()
{
    return PresetValues::initial()
        .set(Param::MasterGain, 1.3f)
        .set(Param::Brightness, 0.9f)
        .set(Param::WaveMix, 0.8f)
        .set(Param::BreathNoise, 0.2f)
        .set(Param::BendRange, 7.0f)
        .set(Param::VoiceMode, static_cast<float>(Preset::VoiceModePoly));
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(ZunaChunk, RoundTripGivesIdenticalBytesAndIdenticalOutput)
{
    const std::vector<uint8_t> custom = makeChunk(customValues());
    ZunaHost a;
    ASSERT_EQ(a.loadChunk(custom), KSE_RESULT_OK);
    const std::vector<uint8_t> saved = a.saveChunk();
    EXPECT_EQ(saved, custom);

    ZunaHost b, plain;
    ASSERT_EQ(b.loadChunk(saved), KSE_RESULT_OK);
    const Stereo fromA = a.render(phrase(), kFrames);
    EXPECT_EQ(fromA, b.render(phrase(), kFrames));
    EXPECT_NE(fromA, plain.render(phrase(), kFrames)) << "the chunk changed the sound";
}

TEST(ZunaChunk, NewEngineSavesItsInitialParameters)
{
    ZunaHost host;
    EXPECT_EQ(host.saveChunk(), makeChunk(PresetValues::initial()));
    const void* data = nullptr;
    uint32_t size = 0;
    EXPECT_NE(host.call(KSE_CHUNK_SAVE, 0, reinterpret_cast<intptr_t>(&size)), KSE_RESULT_OK);
    EXPECT_NE(host.call(KSE_CHUNK_SAVE, reinterpret_cast<intptr_t>(&data), 0), KSE_RESULT_OK);
}

struct BadChunk {
    const char* what;
    std::vector<uint8_t> bytes;
};

std::vector<BadChunk> badChunks()
{
    const std::vector<uint8_t> good = makeChunk(PresetValues::initial());
    std::vector<BadChunk> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"truncated by one byte", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    cases.push_back({"header only", std::vector<uint8_t>(good.begin(), good.begin() + 8)});
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    cases.push_back({"one byte too many", longer});
    std::vector<uint8_t> magic = good;
    magic[0] = 'X';
    resealChunk(magic);
    cases.push_back({"wrong magic", magic});
    cases.push_back({"newer version", makeChunk(PresetValues::initial(), 2)});
    cases.push_back({"version 0", makeChunk(PresetValues::initial(), 0)});
    std::vector<uint8_t> count = makeChunk(PresetValues::initial(), Preset::kVersion,
                                           Preset::kParamCount - 1);
    cases.push_back({"wrong parameter count", count});
    std::vector<uint8_t> flipped = good;
    flipped[Preset::kHeaderSize + 5] ^= 0x10;
    cases.push_back({"checksum mismatch", flipped});
    cases.push_back({"value above range",
                     makeChunk(PresetValues::initial().set(Param::MasterGain, 2.5f))});
    cases.push_back({"value below range",
                     makeChunk(PresetValues::initial().set(Param::AttackMs, 0.0f))});
    cases.push_back({"not a number",
                     makeChunk(PresetValues::initial().set(
                         Param::Brightness, std::numeric_limits<float>::quiet_NaN()))});
    cases.push_back({"infinite",
                     makeChunk(PresetValues::initial().set(
                         Param::ReleaseMs, std::numeric_limits<float>::infinity()))});
    cases.push_back({"choice not whole",
                     makeChunk(PresetValues::initial().set(Param::VoiceMode, 1.5f))});
    return cases;
}

TEST(ZunaChunk, BadBytesAreRefusedAndChangeNothing)
{
    const std::vector<uint8_t> custom = makeChunk(customValues());
    ZunaHost reference;
    ASSERT_EQ(reference.loadChunk(custom), KSE_RESULT_OK);
    const Stereo expected = reference.render(phrase(), kFrames);

    for (const BadChunk& bad : badChunks()) {
        SCOPED_TRACE(bad.what);
        ZunaHost host;
        ASSERT_EQ(host.loadChunk(custom), KSE_RESULT_OK);
        const int32_t result = host.loadChunk(bad.bytes.empty() ? nullptr : bad.bytes.data(),
                                              static_cast<intptr_t>(bad.bytes.size()));
        EXPECT_EQ(result, KSE_RESULT_CHUNK_REFUSED);
        EXPECT_EQ(host.saveChunk(), custom);
        EXPECT_EQ(host.render(phrase(), kFrames), expected);
    }

    ZunaHost host;
    const std::vector<uint8_t> good = makeChunk(PresetValues::initial());
    EXPECT_NE(host.loadChunk(nullptr, static_cast<intptr_t>(good.size())), KSE_RESULT_OK);
    EXPECT_NE(host.loadChunk(good.data(), -1), KSE_RESULT_OK);
}

TEST(ZunaChunk, LoadAndSaveWhileBlocksRenderHandOverWholeStates)
{
    const std::vector<uint8_t> x = makeChunk(customValues());
    const std::vector<uint8_t> y = makeChunk(PresetValues::initial().set(Param::Brightness, 0.1f));
    ZunaHost host;
    ASSERT_EQ(host.loadChunk(x), KSE_RESULT_OK);

    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    std::atomic<bool> renderFailed{false};
    std::thread audio([&] {
        auto block = std::make_unique<KSE_EVENT_BLOCK>();
        std::vector<float> left(256), right(256);
        uint32_t step = 0;
        while (!done.load()) {
            block->count = 2;
            block->events[0] = {0x90, static_cast<uint8_t>(48 + step % 24), 100, 0, 0, 0, 0.0f};
            block->events[1] = {0x80, static_cast<uint8_t>(48 + (step + 12) % 24), 0, 0, 128, 0, 0.0f};
            if (host.process(block.get(), left.data(), right.data(), 256) != KSE_RESULT_OK ||
                !std::isfinite(left[200])) {
                renderFailed = true;
            }
            ++step;
            ++blocks;
        }
    });
    std::set<std::vector<uint8_t>> seen;
    for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(host.loadChunk(i % 2 == 0 ? y : x), KSE_RESULT_OK);
        seen.insert(host.saveChunk());
    }
    while (blocks.load() < 50) {
        std::this_thread::yield();
    }
    done = true;
    audio.join();
    EXPECT_FALSE(renderFailed);
    EXPECT_EQ(seen, (std::set<std::vector<uint8_t>>{x, y})) << "every save is one whole state";

    // The last state loaded is the one the next blocks play.
    ZunaHost reference;
    ASSERT_EQ(reference.loadChunk(x), KSE_RESULT_OK);
    host.restart();
    EXPECT_EQ(host.render(phrase(), kFrames), reference.render(phrase(), kFrames));
}

TEST(ZunaDataInstallation, DefaultPresetIsTheEnginesInitialChunk)
{
    const char* folder = std::getenv("KX_DATA_DIR");
    ASSERT_NE(folder, nullptr);
    const std::string preset = readFile(std::string(folder) + "/default.zuna");
    ZunaHost host;
    const std::vector<uint8_t> initial = host.saveChunk();
    EXPECT_EQ(std::vector<uint8_t>(preset.begin(), preset.end()), initial);
    EXPECT_EQ(host.loadChunk(preset.data(), static_cast<intptr_t>(preset.size())), KSE_RESULT_OK);
}

TEST(ZunaDataInstallation, InstrumentViewDescriptionBindsOnlyKnownParameters)
{
    const char* folder = std::getenv("KX_DATA_DIR");
    ASSERT_NE(folder, nullptr);
    const std::string xml = readFile(std::string(folder) + "/ZunaSetup.xml");
    ASSERT_FALSE(xml.empty());
    std::set<std::string> known;
    for (const Preset::ParamInfo& info : Preset::kParams) {
        known.insert(info.name);
    }
    const std::regex binding("param=\"([^\"]*)\"");
    std::set<std::string> bound;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), binding); it != std::sregex_iterator();
         ++it) {
        EXPECT_TRUE(known.count((*it)[1])) << "unknown parameter " << (*it)[1];
        bound.insert((*it)[1]);
    }
    EXPECT_EQ(bound, known) << "every parameter has a control";
}
