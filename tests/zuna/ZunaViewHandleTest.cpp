// The view opcodes' refusals and lifetimes: description files that make no view,
// handles that are no live view (or no live engine) refused without being used, and a
// view whose window went with its parent before the view was torn down.
#include <gtest/gtest.h>

#include <kx/WindowTestAPI.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ZunaViewHost.h"

using namespace zunatest;
namespace Preset = korvex::Zuna::Preset;

namespace {

std::string writeFile(const std::string& name, const std::string& text)
{
    const std::string path = testFilePath(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

int32_t createView(const std::string& path, intptr_t& view, intptr_t engine = 0)
{
    view = 0x55;
    return zunaCall(0, KSE_VIEW_CREATE, reinterpret_cast<intptr_t>(path.c_str()), reinterpret_cast<intptr_t>(&view),
                    engine, 0);
}

const char kGoodKnob[] =
    R"(<knob param="brightness" x="10" y="10" size="40" label="B" min="0" max="1" default="0.5"/>)";

std::string viewWith(const std::string& inside, const std::string& attributes = R"(width="300" height="200")")
{
    return "<?xml version=\"1.0\"?>\n<view " + attributes + ">\n" + inside + "\n</view>\n";
}

std::string repeated(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

struct BadFile {
    const char* name;
    std::string text;
};

std::vector<BadFile> badFiles()
{
    return {
        {"empty", ""},
        {"not_xml", "this is not a view\n"},
        {"cut_short", viewWith(kGoodKnob).substr(0, 60)},
        {"other_root", R"(<panel width="300" height="200"/>)"},
        {"unknown_element", viewWith(R"(<slider param="brightness" x="1" y="1" width="9" height="9"/>)")},
        {"unknown_attribute",
         viewWith(R"(<knob param="brightness" x="10" y="10" size="40" label="B" min="0" max="1" default="0.5" colour="red"/>)")},
        {"missing_range", viewWith(R"(<knob param="brightness" x="10" y="10" size="40" label="B" min="0" default="0.5"/>)")},
        {"number_with_unit", viewWith(R"(<knob param="brightness" x="10px" y="10" size="40" label="B" min="0" max="1" default="0.5"/>)")},
        {"no_view_size", viewWith(kGoodKnob, R"(width="300")")},
        {"huge_view", viewWith(kGoodKnob, R"(width="300000" height="200")")},
        {"unknown_parameter",
         viewWith(R"(<knob param="loudness" x="10" y="10" size="40" label="L" min="0" max="1" default="0.5"/>)")},
        {"range_outside_the_engines",
         viewWith(R"(<knob param="brightness" x="10" y="10" size="40" label="B" min="0" max="2" default="0.5"/>)")},
        {"default_outside_the_range",
         viewWith(R"(<knob param="brightness" x="10" y="10" size="40" label="B" min="0" max="1" default="1.5"/>)")},
        {"empty_range",
         viewWith(R"(<knob param="brightness" x="10" y="10" size="40" label="B" min="0.5" max="0.5" default="0.5"/>)")},
        {"log_taper_from_zero",
         viewWith(R"(<knob param="glideMs" x="10" y="10" size="40" label="G" min="0" max="100" default="5" taper="log"/>)")},
        {"format_with_a_string",
         viewWith(R"(<knob param="brightness" x="10" y="10" size="40" label="B" min="0" max="1" default="0.5" format="%s"/>)")},
        {"format_with_two_numbers",
         viewWith(R"(<knob param="brightness" x="10" y="10" size="40" label="B" min="0" max="1" default="0.5" format="%.1f %.1f"/>)")},
        {"control_outside_the_view",
         viewWith(R"(<knob param="brightness" x="280" y="10" size="40" label="B" min="0" max="1" default="0.5"/>)")},
        {"group_child_outside_the_view",
         viewWith(std::string(R"(<group x="280" y="150" width="20" height="50">)") + kGoodKnob + "</group>")},
        {"bad_colour", viewWith(kGoodKnob, R"(width="300" height="200" accent="#12345")")},
        {"meter_of_nothing", viewWith(R"(<meter x="1" y="1" width="50" height="10" source="pitch"/>)")},
        {"choice_of_halves",
         viewWith(R"(<choice param="voiceMode" x="1" y="30" width="90" height="20" label="V" default="0"><item value="0" text="a"/><item value="0.5" text="b"/></choice>)")},
        {"whole_parameter_on_a_continuous_knob",
         viewWith(R"(<knob param="voiceMode" x="10" y="10" size="40" label="V" min="0" max="2" default="1"/>)")},
        {"external_entity", "<?xml version=\"1.0\"?>\n<!DOCTYPE view [<!ENTITY secret SYSTEM \"/etc/hostname\">]>\n" +
                                viewWith(R"(<label x="1" y="1" width="90" height="20" text="&secret;"/>)").substr(22)},
        // 13 kB of file that would read as 10 MB of label text (and a few more kB as
        // gigabytes): entity references in attributes are expanded where they are read.
        {"entity_expansion", "<?xml version=\"1.0\"?>\n<!DOCTYPE view [<!ENTITY e \"" + std::string(10000, 'x') +
                                 "\">]>\n" +
                                 viewWith(R"(<label x="1" y="1" width="90" height="20" text=")" + repeated("&e;", 1000) +
                                          "\"/>")
                                     .substr(22)},
    };
}

class ZunaViewHandles : public ::testing::Test {
protected:
    ZunaHost engine;
    ParentWindow parent;
};

}  // namespace

TEST(ZunaViewDescription, AFileThatDescribesNoDrawableViewMakesNoView)
{
    ZunaHost engine;
    intptr_t view = 0;
    EXPECT_EQ(createView(testFilePath("no-such-description.xml"), view, engine.handle()), KSE_RESULT_BAD_DESCRIPTION);
    EXPECT_EQ(view, 0);
    EXPECT_EQ(createView(testFilePath(""), view, engine.handle()), KSE_RESULT_BAD_DESCRIPTION) << "a folder";
    EXPECT_EQ(view, 0);
    for (const BadFile& bad : badFiles()) {
        SCOPED_TRACE(bad.name);
        EXPECT_EQ(createView(writeFile(std::string(bad.name) + ".xml", bad.text), view, engine.handle()),
                  KSE_RESULT_BAD_DESCRIPTION);
        EXPECT_EQ(view, 0);
    }

    // A document type without declarations is no fault.
    ASSERT_EQ(createView(writeFile("doctype.xml", "<!DOCTYPE view>\n" + viewWith(kGoodKnob).substr(22)), view,
                         engine.handle()),
              KSE_RESULT_OK);
    EXPECT_EQ(zunaCall(view, KSE_VIEW_DESTROY), KSE_RESULT_OK);

    // The same small file, put right, makes a view of its size.
    ASSERT_EQ(createView(writeFile("good.xml", viewWith(kGoodKnob)), view, engine.handle()), KSE_RESULT_OK);
    int height = 0, width = 0;
    EXPECT_EQ(zunaCall(view, KSE_VIEW_GET_SIZE, reinterpret_cast<intptr_t>(&height), reinterpret_cast<intptr_t>(&width)),
              KSE_RESULT_OK);
    EXPECT_EQ(width, 300);
    EXPECT_EQ(height, 200);
    EXPECT_EQ(zunaCall(view, KSE_VIEW_DESTROY), KSE_RESULT_OK);
}

TEST_F(ZunaViewHandles, HandlesThatAreNoLiveViewAreRefusedAndLeaveEverythingAlone)
{
    intptr_t destroyed = 0;
    ASSERT_EQ(createView(instrumentDescription(), destroyed, engine.handle()), KSE_RESULT_OK);
    ASSERT_EQ(zunaCall(destroyed, KSE_VIEW_DESTROY), KSE_RESULT_OK);

    ViewHost live(engine, parent);
    int notAView[16] = {};
    const std::vector<intptr_t> bad = {0,
                                       destroyed,
                                       engine.handle(),
                                       reinterpret_cast<intptr_t>(notAView),
                                       live.view() + 2,           // another slot
                                       live.view() ^ (1 << 12),   // another serial
                                       live.view() - 1};
    for (intptr_t handle : bad) {
        SCOPED_TRACE(handle);
        int height = -7, width = -7;
        EXPECT_EQ(zunaCall(handle, KSE_VIEW_GET_SIZE, reinterpret_cast<intptr_t>(&height),
                           reinterpret_cast<intptr_t>(&width)),
                  KSE_RESULT_FAILED);
        EXPECT_EQ(height, -7);
        EXPECT_EQ(zunaCall(handle, KSE_VIEW_ATTACH, reinterpret_cast<intptr_t>(parent.hwnd())), KSE_RESULT_FAILED);
        EXPECT_EQ(zunaCall(handle, KSE_VIEW_IDLE), KSE_RESULT_FAILED);
        EXPECT_EQ(zunaCall(engine.handle(), KSE_VIEW_REGISTER, handle), KSE_RESULT_FAILED);
        EXPECT_EQ(zunaCall(engine.handle(), KSE_VIEW_UNREGISTER, handle), KSE_RESULT_FAILED);
        EXPECT_EQ(zunaCall(handle, KSE_VIEW_DESTROY), KSE_RESULT_FAILED);
    }
    // The live view was not touched: still the parent's one child, still editing.
    EXPECT_NE(live.window(), nullptr);
    EXPECT_EQ(GetWindow(live.window(), GW_HWNDNEXT), nullptr);
    live.wheel(510 + 122 + 28, 56 + 128 + 28, 1);
    EXPECT_EQ(live.saved(Preset::BendRange), 3.0f);
}

TEST_F(ZunaViewHandles, RegistrationTakesOnlyALiveEngineAndUnregistrationOnlyItsOwn)
{
    ViewHost view(engine, parent);
    ZunaHost other;
    intptr_t deadEngine = 0;
    {
        ZunaHost gone;
        deadEngine = gone.handle();
    }
    int notAnEngine[16] = {};
    for (intptr_t handle : {intptr_t{0}, view.view(), deadEngine, reinterpret_cast<intptr_t>(notAnEngine)}) {
        EXPECT_EQ(zunaCall(handle, KSE_VIEW_REGISTER, view.view()), KSE_RESULT_FAILED) << handle;
    }
    EXPECT_EQ(zunaCall(other.handle(), KSE_VIEW_UNREGISTER, view.view()), KSE_RESULT_FAILED);
    // Still registered with the first engine: an edit reaches it, not the other.
    view.wheel(510 + 122 + 28, 56 + 128 + 28, 2);
    EXPECT_EQ(view.saved(Preset::BendRange), 4.0f);
    EXPECT_EQ(other.saveChunk(), ZunaHost().saveChunk());

    // Registering with another engine moves the view there; the first keeps its value.
    ASSERT_EQ(zunaCall(other.handle(), KSE_VIEW_REGISTER, view.view()), KSE_RESULT_OK);
    view.wheel(510 + 122 + 28, 56 + 128 + 28, 1);
    EXPECT_EQ(view.saved(Preset::BendRange), 4.0f);
    const std::vector<uint8_t> otherChunk = other.saveChunk();
    float moved = 0.0f;
    std::memcpy(&moved, otherChunk.data() + Preset::kHeaderSize + 4 * Preset::BendRange, 4);
    EXPECT_EQ(moved, 3.0f) << "the other engine's 2 plus one step";
    EXPECT_EQ(zunaCall(engine.handle(), KSE_VIEW_UNREGISTER, view.view()), KSE_RESULT_FAILED);
    EXPECT_EQ(zunaCall(other.handle(), KSE_VIEW_UNREGISTER, view.view()), KSE_RESULT_OK);
    ASSERT_EQ(zunaCall(engine.handle(), KSE_VIEW_REGISTER, view.view()), KSE_RESULT_OK);
}

TEST_F(ZunaViewHandles, CreationRefusesWrongKindsAndBadArguments)
{
    intptr_t view = 0x55;
    const std::string path = instrumentDescription();
    const auto text = reinterpret_cast<intptr_t>(path.c_str());
    const auto out = reinterpret_cast<intptr_t>(&view);
    int notAModel[16] = {};
    EXPECT_EQ(zunaCall(reinterpret_cast<intptr_t>(notAModel), KSE_VIEW_CREATE, text, out, 0, 1),
              KSE_RESULT_BAD_DESCRIPTION)
        << "the instrument view's description names no model parameters";
    EXPECT_EQ(view, 0);
    view = 0x55;
    EXPECT_EQ(zunaCall(0, KSE_VIEW_CREATE, text, out, 0, 7), KSE_RESULT_FAILED) << "no such kind";
    EXPECT_EQ(view, 0);
    view = 0x55;
    EXPECT_EQ(zunaCall(reinterpret_cast<intptr_t>(notAModel), KSE_VIEW_CREATE, text, out, 0, 0), KSE_RESULT_FAILED)
        << "an instrument view is created with handle 0";
    EXPECT_EQ(view, 0);
    view = 0x55;
    EXPECT_EQ(zunaCall(0, KSE_VIEW_CREATE, text, out, reinterpret_cast<intptr_t>(notAModel), 0), KSE_RESULT_FAILED)
        << "argument 3 is a live engine or 0";
    EXPECT_EQ(view, 0);
    EXPECT_EQ(zunaCall(0, KSE_VIEW_CREATE, 0, out, engine.handle(), 0), KSE_RESULT_FAILED) << "no path";
    EXPECT_EQ(zunaCall(0, KSE_VIEW_CREATE, text, 0, engine.handle(), 0), KSE_RESULT_FAILED) << "no out-pointer";

    // A view made without an engine shows the file's defaults; registering brings it
    // the engine's values.
    ASSERT_EQ(zunaCall(0, KSE_VIEW_CREATE, text, out, 0, 0), KSE_RESULT_OK);
    ASSERT_EQ(zunaCall(view, KSE_VIEW_ATTACH, reinterpret_cast<intptr_t>(parent.hwnd())), KSE_RESULT_OK);
    ASSERT_EQ(zunaCall(view, KSE_VIEW_IDLE), KSE_RESULT_OK);
    ASSERT_EQ(zunaCall(engine.handle(), KSE_VIEW_REGISTER, view), KSE_RESULT_OK);
    EXPECT_EQ(zunaCall(view, KSE_VIEW_DESTROY), KSE_RESULT_OK);
    EXPECT_EQ(GetWindow(parent.hwnd(), GW_CHILD), nullptr) << "the view's window went with it";
}

// The instrument window's order at the end: the main window (and the view's window
// with it) is destroyed first; then 22, 24 and 10.
TEST_F(ZunaViewHandles, TearDownAfterTheParentWindowIsGoneIsHarmless)
{
    intptr_t view = 0;
    ASSERT_EQ(createView(instrumentDescription(), view, engine.handle()), KSE_RESULT_OK);
    ASSERT_EQ(zunaCall(view, KSE_VIEW_ATTACH, reinterpret_cast<intptr_t>(parent.hwnd())), KSE_RESULT_OK);
    ASSERT_EQ(zunaCall(engine.handle(), KSE_VIEW_REGISTER, view), KSE_RESULT_OK);
    ASSERT_TRUE(kxRunUntilIdle(5000));
    const HWND child = GetWindow(parent.hwnd(), GW_CHILD);
    ASSERT_NE(child, nullptr);

    parent.destroy();
    EXPECT_FALSE(IsWindow(child));
    engine.render({breath(0, 0, 90), noteOn(0, 0, 60, 100)}, 2048);
    EXPECT_EQ(zunaCall(view, KSE_VIEW_IDLE), KSE_RESULT_OK);
    int height = 0, width = 0;
    EXPECT_EQ(zunaCall(view, KSE_VIEW_GET_SIZE, reinterpret_cast<intptr_t>(&height), reinterpret_cast<intptr_t>(&width)),
              KSE_RESULT_OK);
    EXPECT_EQ(zunaCall(engine.handle(), KSE_VIEW_UNREGISTER, view), KSE_RESULT_OK);
    EXPECT_EQ(zunaCall(view, KSE_VIEW_DESTROY), KSE_RESULT_OK);
    EXPECT_TRUE(kxRunUntilIdle(5000));
}

TEST_F(ZunaViewHandles, AViewOutlivesItsParentAndItsEngine)
{
    intptr_t view = 0;
    ASSERT_EQ(createView(instrumentDescription(), view, engine.handle()), KSE_RESULT_OK);
    {
        ParentWindow first;
        ASSERT_EQ(zunaCall(view, KSE_VIEW_ATTACH, reinterpret_cast<intptr_t>(first.hwnd())), KSE_RESULT_OK);
        // A second attach moves the view: the first parent is left without a child.
        ASSERT_EQ(zunaCall(view, KSE_VIEW_ATTACH, reinterpret_cast<intptr_t>(parent.hwnd())), KSE_RESULT_OK);
        EXPECT_EQ(GetWindow(first.hwnd(), GW_CHILD), nullptr);
        EXPECT_NE(GetWindow(parent.hwnd(), GW_CHILD), nullptr);
        ASSERT_EQ(zunaCall(view, KSE_VIEW_ATTACH, reinterpret_cast<intptr_t>(first.hwnd())), KSE_RESULT_OK);
    }
    // Attached to a window that went: attaching again to a live one works.
    ParentWindow gone;
    const HWND goneWindow = gone.hwnd();
    gone.destroy();
    for (HWND notAWindow : {HWND{nullptr}, goneWindow, reinterpret_cast<HWND>(engine.handle())}) {
        EXPECT_EQ(zunaCall(view, KSE_VIEW_ATTACH, reinterpret_cast<intptr_t>(notAWindow)), KSE_RESULT_FAILED);
    }
    ASSERT_EQ(zunaCall(view, KSE_VIEW_ATTACH, reinterpret_cast<intptr_t>(parent.hwnd())), KSE_RESULT_OK);
    ASSERT_TRUE(kxRunUntilIdle(5000));

    // The engine goes first: the view is left registered with none, and a new engine
    // (which may sit where the old one was) is not edited through it.
    auto first = std::make_unique<ZunaHost>();
    ASSERT_EQ(zunaCall(first->handle(), KSE_VIEW_REGISTER, view), KSE_RESULT_OK);
    const intptr_t firstHandle = first->handle();
    first.reset();
    EXPECT_EQ(zunaCall(view, KSE_VIEW_IDLE), KSE_RESULT_OK);
    ZunaHost next;
    const HWND child = GetWindow(parent.hwnd(), GW_CHILD);
    ASSERT_TRUE(kxInjectMouseWheel(child, 510 + 122 + 28, 56 + 128 + 28, 3 * WHEEL_DELTA));
    ASSERT_TRUE(kxRunUntilIdle(5000));
    EXPECT_EQ(next.saveChunk(), ZunaHost().saveChunk());
    EXPECT_EQ(zunaCall(firstHandle, KSE_VIEW_UNREGISTER, view), KSE_RESULT_FAILED) << "registered with none";
    EXPECT_EQ(zunaCall(view, KSE_VIEW_DESTROY), KSE_RESULT_OK);
    EXPECT_FALSE(IsWindow(child));
}
