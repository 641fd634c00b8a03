// The Zuna instrument in slot 0, driven through engineOpcode and rendered block by block
// through the graph on the test's thread: pitch, breath, the state chunk round trip, the
// dry gain and the slot opcodes' answers.
#include <cmath>
#include <cstring>

#include <zuna/ZunaPresetFormat.h>

#include "InstrumentTestSupport.h"
#include "PresetChunk.h"
#include "SignalAnalysis.h"
#include "AllocationCounter.h"

using namespace korvex;
using namespace korvex::instrumenttest;
using korvex::Zuna::Preset::Param;

namespace {

constexpr int kRate = 48000;
constexpr uint32_t kBlock = 256;
constexpr size_t ms(double milliseconds) { return static_cast<size_t>(milliseconds * kRate / 1000.0) / kBlock * kBlock; }

double noteFrequency(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

std::vector<uint8_t> saveChunk(int32_t slot = 0)
{
    void* data = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(op(KE_ENGINE_INSTRUMENT_CHUNK_SAVE, arg(&data), arg(&size), slot), KE_RESULT_DONE);
    if (data == nullptr)
        return {};
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

int32_t loadChunk(const std::vector<uint8_t>& chunk, intptr_t size)
{
    return op(KE_ENGINE_INSTRUMENT_CHUNK_LOAD, arg(chunk.data()), 0, 0, 0, size);
}
int32_t loadChunk(const std::vector<uint8_t>& chunk)
{
    return loadChunk(chunk, static_cast<intptr_t>(chunk.size()));
}

class ZunaInstrument : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(op(KE_ENGINE_INITIALIZE), KE_RESULT_DONE);
        ASSERT_EQ(op(KE_ENGINE_AUDIODEVICE_SETTINGS, 0, 0, kRate, kBlock), KE_RESULT_DONE);
        input = addScriptedInput();
        addInstrument();
    }
    void TearDown() override { op(KE_ENGINE_SHUTDOWN); }

    // A new instrument in slot 0, with one silent block behind it so that the slot's and
    // the master's gain ramps are over before anything is played.
    void addInstrument()
    {
        EXPECT_EQ(op(KE_ENGINE_INSTRUMENT_ADD), KE_RESULT_UNHANDLED);
        renderGraph(kBlock, kBlock);
    }
    void replaceInstrument()
    {
        ASSERT_EQ(op(KE_ENGINE_INSTRUMENT_REMOVE, 0, 0, 0), KE_RESULT_DONE);
        addInstrument();
    }
    // The engine's voices start afresh, its state kept (as around every audio start).
    void restart()
    {
        GraphManager::getInstance()->stopModules();
        GraphManager::getInstance()->startModules();
    }
    Stereo play(const std::vector<MIDIEvent>& events, size_t frames)
    {
        input->put(events);
        return renderGraph(frames, kBlock);
    }

    ScriptedInput* input = nullptr;
};

class ZunaInstrumentPitch : public ZunaInstrument, public ::testing::WithParamInterface<int> {};

TEST_P(ZunaInstrumentPitch, SoundsInStereoAtThePlayedNote)
{
    const int note = GetParam();
    const Stereo out = play({breath(0, 100), noteOn(0, note, 100)}, ms(400));
    EXPECT_GT(zunatest::rms(out.left, ms(200), ms(200)), 0.02);
    EXPECT_GT(zunatest::rms(out.right, ms(200), ms(200)), 0.02);
    const double expected = noteFrequency(note);
    EXPECT_NEAR(zunatest::fundamental(out.left, ms(200), ms(200), kRate), expected, expected * 0.003);
    EXPECT_NEAR(zunatest::fundamental(out.right, ms(200), ms(200), kRate), expected, expected * 0.003);
}

INSTANTIATE_TEST_SUITE_P(Notes, ZunaInstrumentPitch, ::testing::Values(45, 60, 69, 84));

TEST_F(ZunaInstrument, BreathZeroIsSilenceAndBreath127TheFullLevel)
{
    const Stereo silent = play({breath(0, 0), noteOn(0, 60, 100)}, ms(300));
    EXPECT_TRUE(zunatest::allZero(silent.left, 0, ms(300)));
    EXPECT_TRUE(zunatest::allZero(silent.right, 0, ms(300)));

    // Full breath on a soft note is as loud as the loudest velocity without breath.
    replaceInstrument();
    const Stereo byBreath = play({breath(0, 127), noteOn(0, 60, 20)}, ms(300));
    replaceInstrument();
    const Stereo byVelocity = play({noteOn(0, 60, 127)}, ms(300));
    EXPECT_GT(zunatest::rms(byBreath.left, ms(100), ms(200)), 0.02);
    EXPECT_EQ(byBreath.left, byVelocity.left);
    EXPECT_EQ(byBreath.right, byVelocity.right);
}

TEST_F(ZunaInstrument, ChunkRoundTripRestoresTheSoundAndACorruptChunkChangesNothing)
{
    const std::vector<MIDIEvent> phrase = {breath(0, 90), noteOn(0, 57, 100)};
    const std::vector<uint8_t> saved = saveChunk();
    ASSERT_EQ(saved.size(), korvex::Zuna::Preset::kChunkSize);
    ASSERT_EQ(std::memcmp(saved.data(), "ZUNA", 4), 0);
    restart();
    const Stereo original = play(phrase, ms(300));

    // Another state sounds different...
    std::vector<uint8_t> other = zunatest::makeChunk(zunatest::PresetValues::initial()
                                                         .set(Param::WaveMix, 1.0f)
                                                         .set(Param::Brightness, 0.95f)
                                                         .set(Param::MasterGain, 0.4f));
    ASSERT_EQ(loadChunk(other), KE_RESULT_DONE);
    restart();
    const Stereo changed = play(phrase, ms(300));
    EXPECT_NE(changed.left, original.left);

    // ...and the saved one brings the first sound back, sample for sample.
    ASSERT_EQ(loadChunk(saved), KE_RESULT_DONE);
    restart();
    EXPECT_EQ(play(phrase, ms(300)).left, original.left);

    // Chunks the engine refuses leave its state as it was.
    std::vector<uint8_t> corrupt = saved;
    corrupt[korvex::Zuna::Preset::kHeaderSize + 2] ^= 0x40;  // checksum no longer matches
    std::vector<uint8_t> outOfRange = zunatest::makeChunk(
        zunatest::PresetValues::initial().set(Param::MasterGain, 5.0f));
    EXPECT_EQ(loadChunk(corrupt), KE_RESULT_FAILED);
    EXPECT_EQ(loadChunk(outOfRange), KE_RESULT_FAILED);
    EXPECT_EQ(loadChunk(saved, static_cast<intptr_t>(saved.size()) - 1), KE_RESULT_FAILED);
    restart();
    const Stereo after = play(phrase, ms(300));
    EXPECT_EQ(after.left, original.left);
    EXPECT_EQ(after.right, original.right);
    EXPECT_EQ(saveChunk(), saved);
}

TEST_F(ZunaInstrument, RendersBlocksWithoutAllocating)
{
    std::vector<float> left(kBlock), right(kBlock);
    float* channels[2] = {left.data(), right.data()};
    std::vector<MIDIEvent> phrase;
    for (int note = 48; note < 72; ++note)
        phrase.push_back(noteOn(note % 4, note, 100));
    phrase.push_back(breath(0, 64));
    long allocations = 0;
    double energy = 0.0;
    for (int block = 0; block < 40; ++block) {
        if (block % 10 == 0)
            input->put(phrase);
        test::startCountingThreadAllocations();
        GraphManager::getInstance()->process(channels, kBlock);
        allocations += test::stopCountingThreadAllocations();
        for (float sample : left)
            energy += static_cast<double>(sample) * sample;
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(energy, 0.0) << "the blocks did sound";
}

TEST_F(ZunaInstrument, ChunkOpcodesCheckTheirArguments)
{
    void* data = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(op(KE_ENGINE_INSTRUMENT_CHUNK_SAVE, 0, arg(&size)), KE_RESULT_FAILED);
    EXPECT_EQ(op(KE_ENGINE_INSTRUMENT_CHUNK_SAVE, arg(&data), 0), KE_RESULT_FAILED);
    EXPECT_EQ(op(KE_ENGINE_INSTRUMENT_CHUNK_SAVE, arg(&data), arg(&size), 4), KE_RESULT_FAILED)
        << "no instrument in slot 4";
    EXPECT_EQ(data, nullptr);
    // The engine keeps its chunk: telling it the caller is done has nothing to answer.
    EXPECT_EQ(op(KE_ENGINE_INSTRUMENT_CHUNK_SAVE_END, 0, 0, 0), KE_RESULT_FAILED);

    const std::vector<uint8_t> saved = saveChunk();
    EXPECT_EQ(op(KE_ENGINE_INSTRUMENT_CHUNK_LOAD, 0, 0, 0, 0, static_cast<intptr_t>(saved.size())),
              KE_RESULT_FAILED);
    EXPECT_EQ(loadChunk(saved, 0), KE_RESULT_FAILED);
    EXPECT_EQ(loadChunk(saved, -1), KE_RESULT_FAILED);
    EXPECT_EQ(op(KE_ENGINE_INSTRUMENT_CHUNK_LOAD, arg(saved.data()), 0, 4, 0,
                 static_cast<intptr_t>(saved.size())),
              KE_RESULT_FAILED);
    EXPECT_EQ(loadChunk(saved), KE_RESULT_DONE);
}

TEST_F(ZunaInstrument, DryGainScalesTheSlot)
{
    const std::vector<MIDIEvent> phrase = {breath(0, 100), noteOn(0, 64, 100)};
    float gain = -1.0f;
    EXPECT_EQ(op(KE_ENGINE_INSTRUMENT_GAINDRY_GET, arg(&gain)), KE_RESULT_DONE);
    EXPECT_EQ(gain, 1.0f);
    restart();
    renderGraph(kBlock, kBlock);
    const Stereo full = play(phrase, ms(200));

    EXPECT_EQ(op(KE_ENGINE_INSTRUMENT_GAINDRY_SET, 0, 0, 0, 0, 0, 0.25f), KE_RESULT_DONE);
    EXPECT_EQ(op(KE_ENGINE_INSTRUMENT_GAINDRY_GET, arg(&gain)), KE_RESULT_DONE);
    EXPECT_EQ(gain, 0.25f);
    restart();
    renderGraph(kBlock, kBlock);  // the ramp to the new gain, in silence
    const Stereo quarter = play(phrase, ms(200));
    for (size_t i = 0; i < full.left.size(); ++i)
        ASSERT_NEAR(quarter.left[i], 0.25f * full.left[i], 1e-6f) << "frame " << i;

    EXPECT_EQ(op(KE_ENGINE_INSTRUMENT_GAINDRY_GET, 0), KE_RESULT_FAILED);
    EXPECT_EQ(op(KE_ENGINE_INSTRUMENT_GAINDRY_GET, arg(&gain), 0, 2), KE_RESULT_FAILED);
    EXPECT_EQ(op(KE_ENGINE_INSTRUMENT_GAINDRY_SET, 0, 0, 2, 0, 0, 0.5f), KE_RESULT_FAILED);
}

TEST_F(ZunaInstrument, SlotZeroTakesOneInstrumentAndHasNoWindowYet)
{
    // A second instrument is refused; the first one keeps sounding.
    EXPECT_EQ(op(KE_ENGINE_INSTRUMENT_ADD), KE_RESULT_UNHANDLED);
    const std::vector<std::string> entries = logEntries(engineLogPath());
    EXPECT_EQ(countMessage(entries, "EGraphManager::addInstrument, already an instrument in slot: 0"), 1);
    EXPECT_EQ(countMessage(entries, "ISMPLModule::initialize()"), 2);
    EXPECT_EQ(countMessage(entries, "Ifetched ZunaVersion:1100"), 2);
    EXPECT_EQ(countMessage(entries, "ITurned on Zuna 1.025 compatibility slots"), 0);
    EXPECT_LT(indexOf(entries, "IKE_ENGINE_INSTRUMENT_ADD"), indexOf(entries, "ISMPLModule::initialize()"));
    const Stereo out = play({noteOn(0, 69, 100)}, ms(200));
    EXPECT_GT(zunatest::rms(out.left, ms(100), ms(100)), 0.02);

    // Window opcodes answer as for an instrument without a window.
    uint8_t shown = 0xee;
    EXPECT_EQ(op(KE_ENGINE_INSTRUMENT_GUI_SHOW, 0, 0, 0), KE_RESULT_FAILED);
    EXPECT_EQ(op(KE_ENGINE_INSTRUMENT_GUI_CLOSE, 0, 0, 0), KE_RESULT_FAILED);
    EXPECT_EQ(op(KE_ENGINE_INSTRUMENT_GUI_ISSHOWN, arg(&shown), 0, 0), KE_RESULT_DONE);
    EXPECT_EQ(shown, 0);
    shown = 0xee;
    EXPECT_EQ(op(KE_ENGINE_INSTRUMENT_GUI_ISSHOWN, arg(&shown), 0, 3), KE_RESULT_FAILED);
    EXPECT_EQ(shown, 0) << "0 when the call fails";
    EXPECT_EQ(op(KE_ENGINE_INSTRUMENT_GUI_ISSHOWN, 0, 0, 0), KE_RESULT_FAILED);

    // Removal empties the slot: the output is silent and the slot can be filled again.
    EXPECT_EQ(op(KE_ENGINE_INSTRUMENT_REMOVE, 0, 0, 3), KE_RESULT_FAILED);
    EXPECT_EQ(op(KE_ENGINE_INSTRUMENT_REMOVE, 0, 0, 0), KE_RESULT_DONE);
    EXPECT_EQ(op(KE_ENGINE_INSTRUMENT_REMOVE, 0, 0, 0), KE_RESULT_FAILED);
    const Stereo empty = play({noteOn(0, 69, 100)}, ms(100));
    EXPECT_TRUE(zunatest::allZero(empty.left, 0, ms(100)));
    addInstrument();
    EXPECT_GT(zunatest::rms(play({noteOn(0, 69, 100)}, ms(200)).left, ms(100), ms(100)), 0.02);
}

TEST(ZunaInstrumentBeforeInitialise, SlotOpcodesAnswerWithoutAnEngine)
{
    void* data = nullptr;
    uint32_t size = 0;
    float gain = 0.0f;
    EXPECT_EQ(op(KE_ENGINE_INSTRUMENT_ADD), KE_RESULT_UNHANDLED);
    EXPECT_EQ(op(KE_ENGINE_INSTRUMENT_REMOVE), KE_RESULT_FAILED);
    EXPECT_EQ(op(KE_ENGINE_INSTRUMENT_CHUNK_SAVE, arg(&data), arg(&size)), KE_RESULT_FAILED);
    EXPECT_EQ(op(KE_ENGINE_INSTRUMENT_GAINDRY_GET, arg(&gain)), KE_RESULT_FAILED);
    const std::vector<std::string> entries = logEntries(engineLogPath());
    EXPECT_EQ(countMessage(entries, "IKE_ENGINE_INSTRUMENT_ADD"), 1);
    EXPECT_EQ(countMessage(entries, "ISMPLModule::initialize()"), 0) << "nothing is made";
    op(KE_ENGINE_SHUTDOWN);
}

}  // namespace
