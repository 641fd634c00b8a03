// The instrument view as the instrument window uses it: drawn from the installed
// description in a headless top-level window, edited by wheel and drag (by the rule
// that <zuna/ZunaAPI.h> documents), the edits heard in the audio and kept in the
// chunk, and the idle tick repainting what the audio thread published.
#include <gtest/gtest.h>

#include <kx/WindowTestAPI.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "PresetChunk.h"
#include "SignalAnalysis.h"
#include "ZunaViewHost.h"

using namespace zunatest;
using korvex::Zuna::Preset::Param;
namespace Preset = korvex::Zuna::Preset;

namespace {

// Where the installed description puts things (data/zuna/ZunaSetup.xml): a knob's
// centre is its group's corner + its x, y + half its size.
struct Spot {
    int x;
    int y;
};
constexpr Spot kBrightness{20 + 122 + 28, 56 + 32 + 28};
constexpr Spot kAttack{265 + 16 + 28, 56 + 32 + 28};
constexpr Spot kGlide{265 + 16 + 28, 56 + 128 + 28};
constexpr Spot kVoices{265 + 110 + 52, 56 + 146 + 12};
constexpr Spot kVolume{510 + 16 + 28, 56 + 32 + 28};
constexpr Spot kBendRange{510 + 122 + 28, 56 + 128 + 28};
constexpr RECT kBreathBar{600, 14, 740, 27};
constexpr RECT kPeakBar{600, 33, 740, 46};
constexpr RECT kNoteBox{310, 13, 460, 43};
constexpr COLORREF kAccent = RGB(0xf0, 0xa2, 0x3b);
constexpr COLORREF kBackground = RGB(0x1d, 0x23, 0x2b);

// The documented rule, spelt out independently of the library.
double linearPosition(double v, double lo, double hi)
{
    return (v - lo) / (hi - lo);
}
double logPosition(double v, double lo, double hi)
{
    return std::log(v / lo) / std::log(hi / lo);
}
double clamp01(double p)
{
    return p < 0.0 ? 0.0 : (p > 1.0 ? 1.0 : p);
}

struct GestureCase {
    const char* name;
    Spot at;
    Param param;
    int wheelNotches;  // a wheel turn when not 0
    int dx, dy;        // else a drag by this much (y down)
    float expected;
};

std::vector<GestureCase> gestureCases()
{
    const float b0 = Preset::kParams[Preset::Brightness].initial;  // 0.55 on 0 .. 1
    const float a0 = Preset::kParams[Preset::AttackMs].initial;    // 6 on 0.5 .. 500, log
    const float g0 = Preset::kParams[Preset::GlideMs].initial;     // 25 on 0 .. 1000
    return {
        {"wheel_up_three_notches", kBrightness, Preset::Brightness, 3, 0, 0,
         static_cast<float>(linearPosition(b0, 0, 1) + 3 / 100.0)},
        {"drag_up_30_pixels", kBrightness, Preset::Brightness, 0, 0, -30,
         static_cast<float>(linearPosition(b0, 0, 1) + 30 / 200.0)},
        {"drag_down_past_the_bottom_clamps", kBrightness, Preset::Brightness, 0, 0, 400, 0.0f},
        {"horizontal_drag_changes_nothing", kBrightness, Preset::Brightness, 0, 60, 0, b0},
        {"log_knob_wheel_down_two_notches", kAttack, Preset::AttackMs, -2, 0, 0,
         static_cast<float>(0.5 * std::pow(1000.0, logPosition(a0, 0.5, 500) - 2 / 100.0))},
        {"log_knob_drag_up_50_pixels", kAttack, Preset::AttackMs, 0, 0, -50,
         static_cast<float>(0.5 * std::pow(1000.0, clamp01(logPosition(a0, 0.5, 500) + 50 / 200.0)))},
        {"linear_knob_drag_up_10_pixels", kGlide, Preset::GlideMs, 0, 0, -10,
         static_cast<float>(1000.0 * (linearPosition(g0, 0, 1000) + 10 / 200.0))},
        {"volume_drag_far_up_clamps_at_max", kVolume, Preset::MasterGain, 0, 0, -500, 2.0f},
        {"stepped_knob_wheel_one_step", kBendRange, Preset::BendRange, 1, 0, 0, 3.0f},
        // p0 = 2/24; 25 pixels up: 2/24 + 1/8 = 5/24, step 1 -> 5.
        {"stepped_knob_drag_rounds_to_the_step", kBendRange, Preset::BendRange, 0, 0, -25, 5.0f},
        {"choice_wheel_down_one_item", kVoices, Preset::VoiceMode, -1, 0, 0, 1.0f},
        {"choice_wheel_up_stays_at_the_last", kVoices, Preset::VoiceMode, 1, 0, 0, 2.0f},
    };
}

class ZunaViewTest : public ::testing::Test {
protected:
    ZunaHost engine;
    ParentWindow parent;
};

}  // namespace

TEST_F(ZunaViewTest, IsOneChildOfTheGivenWindowWithTheDescriptionsSize)
{
    ViewHost view(engine, parent);
    int height = 0, width = 0;
    ASSERT_EQ(zunaCall(view.view(), KSE_VIEW_GET_SIZE, reinterpret_cast<intptr_t>(&height),
                       reinterpret_cast<intptr_t>(&width)),
              KSE_RESULT_OK);
    EXPECT_EQ(width, 760);
    EXPECT_EQ(height, 300);
    HWND child = view.window();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetParent(child), parent.hwnd());
    EXPECT_EQ(GetWindow(child, GW_HWNDNEXT), nullptr) << "one window only";
    EXPECT_TRUE(IsWindowVisible(child));
    RECT r{};
    GetClientRect(child, &r);
    EXPECT_EQ(r.right, 760);
    EXPECT_EQ(r.bottom, 300);
    wchar_t name[64] = {};
    GetClassNameW(child, name, 64);
    EXPECT_STRNE(name, L"ZunaViewTestParent") << "the view's own class";
}

// Look at tests/zuna/reference/instrument-view.png: three groups of labelled knobs with
// their values, the voice choice, the breath and output meters and the note display.
TEST_F(ZunaViewTest, PictureShowsEveryLabelledControlWithItsValue)
{
    ViewHost view(engine, parent);
    const PngImage got = view.picture("instrument-view.png");
    ASSERT_EQ(got.width(), 760);
    ASSERT_EQ(got.height(), 300);

    // Each knob's value arc is lit in the accent colour, in proportion to its value:
    // brightness at 55 % has more accent pixels than breath noise at 5 %.
    auto arcPixels = [&](Spot knob) {
        return countNear(got, RECT{knob.x - 28, knob.y - 28, knob.x + 28, knob.y + 28}, kAccent, 40);
    };
    const Spot breathNoise{20 + 16 + 28, 56 + 128 + 28};
    EXPECT_GT(arcPixels(kBrightness), 3 * arcPixels(breathNoise));
    EXPECT_GT(arcPixels(breathNoise), 0);
    // Label and value lines under a knob hold text (light pixels on the dark panel).
    const RECT brightnessText{kBrightness.x - 50, kBrightness.y + 29, kBrightness.x + 50, kBrightness.y + 60};
    EXPECT_GT(countNear(got, brightnessText, RGB(0xe6, 0xe9, 0xed), 60), 40);
    // Nothing plays yet: both meters unlit.
    EXPECT_EQ(countNear(got, kBreathBar, kAccent, 40), 0);
    EXPECT_EQ(countNear(got, kPeakBar, kAccent, 40), 0);

    const char* sourceDir = std::getenv("KX_SOURCE_DIR");
    ASSERT_NE(sourceDir, nullptr);
    const std::string reference = std::string(sourceDir) + "/tests/zuna/reference/instrument-view.png";
    const char* update = std::getenv("KX_UPDATE_GUI_REFERENCE");
    if (update != nullptr && update[0] == '1') {
        std::filesystem::copy_file(testFilePath("instrument-view.png"), reference,
                                   std::filesystem::copy_options::overwrite_existing);
        GTEST_SKIP() << "reference written: " << reference;
    }
    PngImage want;
    ASSERT_TRUE(want.load(reference)) << reference;
    ASSERT_EQ(want.width(), got.width());
    ASSERT_EQ(want.height(), got.height());
    // Shapes are drawn without antialiasing and text with it: a small tolerance and a
    // handful of pixels cover rounding in text rendering.
    EXPECT_LE(countDifferent(got, want, RECT{0, 0, 760, 300}, 24), 40)
        << "see " << testFilePath("instrument-view.png");
}

TEST_F(ZunaViewTest, WheelAndDragChangeTheParameterByTheDocumentedAmount)
{
    for (const GestureCase& c : gestureCases()) {
        SCOPED_TRACE(c.name);
        ZunaHost fresh;
        ViewHost view(fresh, parent);
        if (c.wheelNotches != 0) {
            view.wheel(c.at.x, c.at.y, c.wheelNotches);
        } else {
            view.drag(c.at.x, c.at.y, c.dx, c.dy);
        }
        EXPECT_NEAR(view.saved(c.param), c.expected, std::fabs(c.expected) * 1e-6 + 1e-7);
        // Every other parameter is untouched.
        for (int p = 0; p < Preset::kParamCount; ++p) {
            if (p != c.param) {
                EXPECT_EQ(view.saved(static_cast<Param>(p)), Preset::kParams[p].initial) << Preset::kParams[p].name;
            }
        }
    }
}

TEST_F(ZunaViewTest, HalfNotchesAddUpToOneNotch)
{
    ViewHost view(engine, parent);
    const HWND hwnd = view.window();
    ASSERT_TRUE(kxInjectMouseWheel(hwnd, kBendRange.x, kBendRange.y, WHEEL_DELTA / 2));
    ASSERT_TRUE(kxRunUntilIdle(5000));
    EXPECT_EQ(view.saved(Preset::BendRange), 2.0f);
    ASSERT_TRUE(kxInjectMouseWheel(hwnd, kBendRange.x, kBendRange.y, WHEEL_DELTA / 2));
    ASSERT_TRUE(kxRunUntilIdle(5000));
    EXPECT_EQ(view.saved(Preset::BendRange), 3.0f);
    // Off every control, the wheel changes nothing.
    view.wheel(5, 295, 4);
    for (int p = 0; p < Preset::kParamCount; ++p) {
        if (p != Preset::BendRange) {
            EXPECT_EQ(view.saved(static_cast<Param>(p)), Preset::kParams[p].initial);
        }
    }
}

TEST_F(ZunaViewTest, DraggedVolumeIsHeardInTheNextBlocksAndShown)
{
    const std::vector<TimedEvent> phrase = {noteOn(0, 0, 69, 100), breath(0, 0, 100)};
    const size_t frames = 48000 / 2;
    const Stereo before = engine.render(phrase, frames);
    engine.render({noteOff(0, 0, 69)}, 48000);

    ViewHost view(engine, parent);
    const PngImage shownBefore = view.picture("volume-before.png");
    // From 0.8 on 0 .. 2 (p = 0.4), 40 pixels down: p = 0.2, volume 0.4, half as loud.
    view.drag(kVolume.x, kVolume.y, 0, 40);
    EXPECT_FLOAT_EQ(view.saved(Preset::MasterGain), 0.4f);
    const PngImage shownAfter = view.picture("volume-after.png");
    const RECT volumeKnob{kVolume.x - 50, kVolume.y - 28, kVolume.x + 50, kVolume.y + 60};
    EXPECT_GT(countDifferent(shownBefore, shownAfter, volumeKnob, 40), 20) << "the knob shows the new value";
    EXPECT_EQ(countDifferent(shownBefore, shownAfter, RECT{0, 0, 500, 300}, 0), 0) << "and nothing else changed";

    engine.restart();
    const Stereo after = engine.render(phrase, frames);
    const size_t steady = frames / 2;
    const double ratio = rms(after.left, steady, frames - steady) / rms(before.left, steady, frames - steady);
    EXPECT_NEAR(ratio, 0.5, 0.005);
}

TEST_F(ZunaViewTest, IdleRepaintsTheBreathMeterAfterABreathMessage)
{
    ViewHost view(engine, parent);
    view.tick();
    const PngImage quiet = view.picture("quiet.png");
    EXPECT_EQ(countNear(quiet, kBreathBar, kAccent, 40), 0);

    // A breath message through KSE_PROCESS, no note: only the breath meter changes.
    engine.render({breath(0, 0, 127)}, 256);
    ASSERT_EQ(zunaCall(view.view(), KSE_VIEW_IDLE), KSE_RESULT_OK);
    RECT dirty{};
    ASSERT_TRUE(GetUpdateRect(view.window(), &dirty, FALSE));
    EXPECT_GE(dirty.top, 0);
    EXPECT_LE(dirty.bottom, kBreathBar.bottom + 2) << "the breath meter's row only";
    EXPECT_GE(dirty.left, 500);
    ASSERT_TRUE(kxRunUntilIdle(5000));
    const PngImage breathing = view.picture("breathing.png");
    // The whole bar is lit (breath 127), except where its value is written.
    const int barPixels = (kBreathBar.right - kBreathBar.left) * (kBreathBar.bottom - kBreathBar.top);
    EXPECT_GT(countNear(breathing, kBreathBar, kAccent, 40), barPixels * 3 / 4);
    EXPECT_EQ(countNear(breathing, kPeakBar, kAccent, 40), 0);

    // Half the breath: about half the bar.
    engine.render({breath(0, 0, 64)}, 256);
    view.tick();
    const int half = countNear(view.picture("half-breath.png"), kBreathBar, kAccent, 40);
    EXPECT_GT(half, barPixels * 3 / 10);
    EXPECT_LT(half, barPixels * 6 / 10);

    // A note sounds: the note display and the output meter follow.
    engine.render({noteOn(0, 0, 69, 100)}, 4800);
    view.tick();
    const PngImage playing = view.picture("playing.png");
    EXPECT_GT(countDifferent(breathing, playing, kNoteBox, 40), 30) << "the note display shows A4";
    EXPECT_GT(countNear(playing, kPeakBar, kAccent, 40), 100) << "the output meter is lit";

    // The note ends and the sound dies away: the note display is empty again.
    engine.render({noteOff(0, 0, 69), breath(0, 0, 0)}, 48000 * 4);
    view.tick();
    const PngImage after = view.picture("after.png");
    EXPECT_EQ(countDifferent(quiet, after, RECT{0, 0, 760, 300}, 0), 0) << "back to the quiet picture";
}

// The host stops the engine (audio stopped, a dialog open, a device that does not
// start): nothing sounds, and the view says so instead of holding the last block's
// note and level; started again, it plays afresh from silence.
TEST_F(ZunaViewTest, AStoppedEngineShowsNoNoteBreathOrLevel)
{
    ViewHost view(engine, parent);
    view.tick();
    const PngImage quiet = view.picture("stopped-quiet.png");
    engine.render({breath(0, 0, 100), noteOn(0, 0, 69, 100)}, 4800);
    view.tick();
    const PngImage playing = view.picture("stopped-playing.png");
    ASSERT_GT(countDifferent(quiet, playing, kNoteBox, 40), 30);
    ASSERT_GT(countNear(playing, kPeakBar, kAccent, 40), 100);

    ASSERT_EQ(engine.call(KSE_STOP), KSE_RESULT_OK);
    view.tick();
    EXPECT_EQ(countDifferent(quiet, view.picture("stopped.png"), RECT{0, 0, 760, 300}, 0), 0)
        << "no note, no breath, no level";

    // Started again: the first block plays from a reset instrument, and the level held
    // from before the stop is gone with it.
    ASSERT_EQ(engine.call(KSE_START), KSE_RESULT_OK);
    view.tick();
    EXPECT_EQ(countDifferent(quiet, view.picture("started.png"), RECT{0, 0, 760, 300}, 0), 0);
    engine.render({}, 256);
    view.tick();
    EXPECT_EQ(countDifferent(quiet, view.picture("started-block.png"), RECT{0, 0, 760, 300}, 0), 0);
}

TEST_F(ZunaViewTest, IdleShowsValuesAChunkLoadChanged)
{
    ViewHost view(engine, parent);
    const PngImage initial = view.picture("initial-values.png");
    std::vector<uint8_t> chunk = engine.saveChunk();
    const float bright = 1.0f;
    std::memcpy(chunk.data() + Preset::kHeaderSize + 4 * Preset::Brightness, &bright, 4);
    resealChunk(chunk);
    ASSERT_EQ(engine.loadChunk(chunk), KSE_RESULT_OK);

    view.tick();
    const PngImage loaded = view.picture("loaded-values.png");
    const RECT brightnessKnob{kBrightness.x - 50, kBrightness.y - 28, kBrightness.x + 50, kBrightness.y + 60};
    EXPECT_GT(countDifferent(initial, loaded, brightnessKnob, 40), 20);
    RECT elsewhere{260, 0, 760, 300};
    EXPECT_EQ(countDifferent(initial, loaded, elsewhere, 0), 0);
    // The wheel goes on from the loaded value.
    view.wheel(kBrightness.x, kBrightness.y, -10);
    EXPECT_NEAR(view.saved(Preset::Brightness), 0.9f, 1e-6);
}
