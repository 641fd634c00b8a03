// The Zuna engine's model view, as the controller configuration window uses it: made
// from the installed GUI/ZefConfiguration.xml for a host model (a recording model of
// the test's own), in a headless top-level window. It registers with the model it was
// made with only, shows the model's values with their ranges, asks the model for them
// on each idle tick, reports wheel turns, drags and button presses as parameter
// changes and file buttons as commands with the path chosen in a file dialog (answered
// by injected input), and leaves the model before its window goes.
#include <gtest/gtest.h>

#include <kx/WindowPresenter.h>
#include <kx/WindowTestAPI.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "DialogDriver.h"
#include "RecordingModel.h"
#include "ReferencePicture.h"
#include "ZefConfigurationLayout.h"
#include "ZunaViewHost.h"

using namespace zunatest;
using namespace zefconfiguration;

namespace {

std::string configurationDescription()
{
    const char* folder = std::getenv("KX_DATA_DIR");
    EXPECT_NE(folder, nullptr);
    return std::string(folder != nullptr ? folder : ".") + "/GUI/ZefConfiguration.xml";
}

int32_t createModelView(intptr_t model, const std::string& path, intptr_t& view, intptr_t engine = 0)
{
    view = 0x55;
    return zunaCall(model, KSE_VIEW_CREATE, reinterpret_cast<intptr_t>(path.c_str()), reinterpret_cast<intptr_t>(&view),
                    engine, 1);
}

class ModelViewTest : public ::testing::Test {
protected:
    void SetUp() override { fillFactorySetup(model.values); }

    void TearDown() override
    {
        if (view != 0) {
            EXPECT_EQ(zunaCall(view, KSE_VIEW_DESTROY), KSE_RESULT_OK);
        }
    }

    // Made, attached and registered as the configuration window does it (23, 25, 21).
    void open()
    {
        ASSERT_EQ(createModelView(model.handle(), configurationDescription(), view), KSE_RESULT_OK);
        ASSERT_NE(view, 0);
        ASSERT_EQ(zunaCall(view, KSE_VIEW_ATTACH, reinterpret_cast<intptr_t>(parent.hwnd())), KSE_RESULT_OK);
        ASSERT_EQ(zunaCall(model.handle(), KSE_VIEW_REGISTER, view), KSE_RESULT_OK);
        model.watchedWindow = window();
        ASSERT_TRUE(kxRunUntilIdle(5000));
    }

    HWND window() const { return GetWindow(parent.hwnd(), GW_CHILD); }

    void tick()
    {
        EXPECT_EQ(zunaCall(view, KSE_VIEW_IDLE), KSE_RESULT_OK);
        EXPECT_TRUE(kxRunUntilIdle(5000));
    }

    PngImage picture(const std::string& name)
    {
        const std::string path = testFilePath(name);
        EXPECT_TRUE(kxWriteWindowPng(window(), path.c_str())) << path;
        PngImage png;
        EXPECT_TRUE(png.load(path)) << path;
        return png;
    }

    void wheel(Spot at, int notches)
    {
        EXPECT_TRUE(kxInjectMouseWheel(window(), at.x, at.y, notches * WHEEL_DELTA));
        EXPECT_TRUE(kxRunUntilIdle(5000));
    }

    void drag(Spot at, int dy)
    {
        EXPECT_TRUE(kxInjectMouseButton(window(), at.x, at.y, KX_MOUSE_LEFT, TRUE));
        EXPECT_TRUE(kxInjectMouseMove(window(), at.x, at.y + dy / 2));
        EXPECT_TRUE(kxInjectMouseMove(window(), at.x, at.y + dy));
        EXPECT_TRUE(kxInjectMouseButton(window(), at.x, at.y + dy, KX_MOUSE_LEFT, FALSE));
        EXPECT_TRUE(kxRunUntilIdle(5000));
    }

    void click(Spot at)
    {
        EXPECT_TRUE(kxInjectClick(window(), at.x, at.y));
        EXPECT_TRUE(kxRunUntilIdle(5000));
    }

    // A click on a file button, with the file dialog that opens answered by the steps.
    bool clickWithDialog(Spot at, std::vector<UserScript::Step> steps)
    {
        UserScript script(std::move(steps));
        EXPECT_TRUE(kxInjectClick(window(), at.x, at.y));
        while (!script.finished() && !script.timedOut()) {
            kxRunUntilIdle(100);
            kxRunFor(1);
        }
        kxRunUntilIdle(5000);
        return script.finished() && !script.timedOut();
    }

    RecordingModel model;
    ParentWindow parent{kWidth, kHeight};
    intptr_t view = 0;
};

}  // namespace

// Look at tests/zuna/reference/model-view.png: the firmware version, the six sensor
// knobs, the three performance numbers (channel 1 to 16, transpose about 0), the
// controller numbers and the velocity knob, each with its value and its range, and the
// Defaults, Load and Save buttons.
TEST_F(ModelViewTest, ShowsEveryParameterWithItsRangeAndTheModelsValue)
{
    open();
    const PngImage got = picture("model-view.png");
    ASSERT_EQ(got.width(), kWidth);
    ASSERT_EQ(got.height(), kHeight);

    const std::string reference = referencePath("tests/zuna/reference", "model-view.png");
    ASSERT_FALSE(reference.empty()) << "KX_SOURCE_DIR is not set";
    if (storeAsReference(testFilePath("model-view.png"), reference))
        GTEST_SKIP() << "reference written: " << reference;
    PngImage want;
    ASSERT_TRUE(want.load(reference)) << reference;
    ASSERT_EQ(want.width(), got.width());
    ASSERT_EQ(want.height(), got.height());
    EXPECT_LE(pictureDistance(got, want, 24).pixelsOver, 40) << "see " << testFilePath("model-view.png");
}

namespace {

std::string writeFile(const std::string& name, const std::string& text)
{
    const std::string path = testFilePath(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::string viewWith(const std::string& inside, const std::string& attributes = R"(width="300" height="200")")
{
    return "<?xml version=\"1.0\"?>\n<view " + attributes + ">\n" + inside + "\n</view>\n";
}

const char kSpin[] = R"(<spin param="33" x="10" y="30" width="80" height="24" label="P" min="0" max="127" default="0"/>)";

}  // namespace

TEST_F(ModelViewTest, IsMadeOnlyForAModelFromADescriptionOfParameterNumbers)
{
    ZunaHost engine;
    const std::string path = configurationDescription();
    EXPECT_EQ(createModelView(0, path, view), KSE_RESULT_FAILED) << "no model";
    EXPECT_EQ(createModelView(engine.handle(), path, view), KSE_RESULT_FAILED) << "an engine is no model";
    EXPECT_EQ(createModelView(model.handle(), path, view, engine.handle()), KSE_RESULT_FAILED) << "nor shows an engine";
    EXPECT_EQ(createModelView(model.handle(), instrumentDescription(), view), KSE_RESULT_BAD_DESCRIPTION)
        << "parameters named, not numbered";
    EXPECT_EQ(view, 0);

    struct Bad {
        const char* name;
        std::string text;
    };
    const Bad bad[] = {
        {"parameter_beyond_16_bits", viewWith(R"(<spin param="65536" x="10" y="30" width="80" height="24" label="P" min="0" max="127" default="0"/>)")},
        {"meter", viewWith(std::string(kSpin) + R"(<meter x="100" y="1" width="50" height="10" source="breath"/>)")},
        {"button_of_no_number", viewWith(R"(<button param="reset" value="1" x="1" y="1" width="50" height="20" label="R"/>)")},
        {"steps_and_step", viewWith(R"(<knob param="4" x="10" y="10" size="40" label="C" min="0" max="1" default="0" steps="16" step="0.1"/>)")},
        {"spin_without_steps", viewWith(R"(<spin param="33" x="10" y="30" width="80" height="24" label="P" min="0" max="127" default="0" step="0"/>)")},
        {"file_button_without_dialog", viewWith(R"(<filebutton command="load:sen" x="1" y="1" width="50" height="20" label="L" extension="syx"/>)")},
        {"file_button_with_a_path_for_extension", viewWith(R"(<filebutton command="load:sen" dialog="open" x="1" y="1" width="50" height="20" label="L" extension="../syx"/>)")},
        {"ranges_maybe", viewWith(kSpin, R"(width="300" height="200" ranges="maybe")")},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        EXPECT_EQ(createModelView(model.handle(), writeFile(std::string(b.name) + ".xml", b.text), view),
                  KSE_RESULT_BAD_DESCRIPTION);
        EXPECT_EQ(view, 0);
    }
    // The instrument view edits an engine: no buttons or displays there.
    for (const char* inside : {R"(<button param="brightness" value="1" x="1" y="1" width="50" height="20" label="R"/>)",
                               R"(<display param="brightness" x="1" y="1" width="90" height="20" label="B"/>)"}) {
        SCOPED_TRACE(inside);
        const std::string file = writeFile("instrument.xml", viewWith(inside));
        EXPECT_EQ(zunaCall(0, KSE_VIEW_CREATE, reinterpret_cast<intptr_t>(file.c_str()), reinterpret_cast<intptr_t>(&view),
                           engine.handle(), 0),
                  KSE_RESULT_BAD_DESCRIPTION);
    }
    EXPECT_TRUE(model.calls.empty()) << "creation alone does not call the model";

    ASSERT_EQ(createModelView(model.handle(), path, view), KSE_RESULT_OK);
    int height = 0, width = 0;
    ASSERT_EQ(zunaCall(view, KSE_VIEW_GET_SIZE, reinterpret_cast<intptr_t>(&height), reinterpret_cast<intptr_t>(&width)),
              KSE_RESULT_OK);
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);
}

TEST_F(ModelViewTest, RegistersOnlyWithItsOwnModelAndIsBroughtUpToDateAtOnce)
{
    ZunaHost engine;
    RecordingModel other;
    ASSERT_EQ(createModelView(model.handle(), configurationDescription(), view), KSE_RESULT_OK);
    ASSERT_EQ(zunaCall(view, KSE_VIEW_ATTACH, reinterpret_cast<intptr_t>(parent.hwnd())), KSE_RESULT_OK);
    ASSERT_TRUE(kxRunUntilIdle(5000));
    const PngImage defaults = picture("model-view-defaults.png");

    EXPECT_EQ(zunaCall(other.handle(), KSE_VIEW_REGISTER, view), KSE_RESULT_FAILED);
    EXPECT_EQ(zunaCall(engine.handle(), KSE_VIEW_REGISTER, view), KSE_RESULT_FAILED);
    EXPECT_TRUE(other.calls.empty());
    EXPECT_TRUE(model.calls.empty());

    // The factory set-up the file gives as defaults differs from the model's values in
    // the firmware display only.
    model.values[48] = 0.0f;
    ASSERT_EQ(zunaCall(model.handle(), KSE_VIEW_REGISTER, view), KSE_RESULT_OK);
    EXPECT_EQ(model.calls, (std::vector<std::string>{"add", "notify"}));
    ASSERT_EQ(model.views.size(), 1u);
    ASSERT_TRUE(kxRunUntilIdle(5000));
    EXPECT_EQ(countDifferent(picture("model-view-registered.png"), defaults, RECT{0, 0, kWidth, kHeight}, 24), 0);

    model.values[33] = 99.0f;
    ASSERT_EQ(zunaCall(model.handle(), KSE_VIEW_REGISTER, view), KSE_RESULT_OK) << "again: still one view";
    EXPECT_EQ(model.views.size(), 1u);
    ASSERT_TRUE(kxRunUntilIdle(5000));
    const RECT program{kProgram.x - 42, kProgram.y - 12, kProgram.x + 42, kProgram.y + 12};
    const PngImage shown = picture("model-view-program.png");
    EXPECT_GT(countDifferent(shown, defaults, program, 24), 20) << "the program number shows 99";
    EXPECT_EQ(countDifferent(shown, defaults, RECT{0, 0, kWidth, program.top}, 24), 0);

    EXPECT_EQ(zunaCall(other.handle(), KSE_VIEW_UNREGISTER, view), KSE_RESULT_FAILED);
    EXPECT_EQ(model.views.size(), 1u);
}

TEST_F(ModelViewTest, EachIdleTickAsksTheModelAndRepaintsWhatChanged)
{
    open();
    const int before = model.notifications;
    tick();
    tick();
    EXPECT_EQ(model.notifications, before + 2);
    const PngImage first = picture("model-view-tick1.png");

    model.values[42] = 5.0f;
    model.values[0] = 0.0f;
    model.values[48] = 13.5f;
    tick();
    const PngImage second = picture("model-view-tick2.png");
    const RECT volume{kVolume.x - 42, kVolume.y - 12, kVolume.x + 42, kVolume.y + 12};
    const RECT breathGain{kBreathGain.x - 50, kBreathGain.y - 24, kBreathGain.x + 50, kBreathGain.y + 34};
    const RECT firmware{kFirmware.x - 80, kFirmware.y - 12, kFirmware.x + 80, kFirmware.y + 12};
    EXPECT_GT(countDifferent(first, second, volume, 24), 20);
    EXPECT_GT(countDifferent(first, second, breathGain, 24), 50);
    EXPECT_GT(countDifferent(first, second, firmware, 24), 10);
    const RECT controllersFirstRow{0, 336 + 20, kWidth, 336 + 90};
    EXPECT_EQ(countDifferent(first, second, controllersFirstRow, 24), 0) << "the rest stays";

    // A value that is no number is not taken.
    model.values[42] = std::nanf("");
    tick();
    EXPECT_EQ(countDifferent(second, picture("model-view-tick3.png"), RECT{0, 0, kWidth, kHeight}, 24), 0);
}

namespace {

enum class Gesture { Wheel, Drag, Click };

struct GestureCase {
    const char* name;
    Gesture gesture;
    Spot at;
    int amount;  // notches, or pixels down for a drag
    int number;  // -1: no edit reaches the model
    float value;
};

}  // namespace

TEST_F(ModelViewTest, GesturesAndButtonsReachTheModelAsParameterChanges)
{
    open();
    const GestureCase cases[] = {
        {"sensor knob, one notch up: one of 128 steps", Gesture::Wheel, kBreathGain, 1, 0,
         static_cast<float>(double(0x40 * 0.007874016f) + 1.0 / 127.0)},
        {"curve knob dragged 30 pixels up: on its 16 steps", Gesture::Drag, kBreathCurve, -30, 4, static_cast<float>(9.0 / 15.0)},
        {"program, three notches up", Gesture::Wheel, kProgram, 3, 33, 3.0f},
        {"channel 1, one notch down: stays", Gesture::Wheel, kChannel, -1, -1, 0.0f},
        {"velocity, two notches up", Gesture::Wheel, kVelocity, 2, 38, static_cast<float>(2 * (0.93700787 / 119))},
        {"a display takes no wheel", Gesture::Wheel, kFirmware, 1, -1, 0.0f},
        {"sensor Defaults", Gesture::Click, kSensorDefaults, 0, 15, 1.0f},
        {"controller Defaults", Gesture::Click, kControllerDefaults, 0, 47, 1.0f},
    };
    for (const GestureCase& c : cases) {
        SCOPED_TRACE(c.name);
        model.edits.clear();
        switch (c.gesture) {
        case Gesture::Wheel:
            wheel(c.at, c.amount);
            break;
        case Gesture::Drag:
            drag(c.at, c.amount);
            break;
        case Gesture::Click:
            click(c.at);
            break;
        }
        if (c.number < 0) {
            EXPECT_TRUE(model.edits.empty());
            continue;
        }
        ASSERT_FALSE(model.edits.empty());
        EXPECT_EQ(model.edits.back().number, c.number);
        EXPECT_FLOAT_EQ(model.edits.back().value, c.value);
    }
    // A press that slides off the button before the release is no press.
    model.edits.clear();
    EXPECT_TRUE(kxInjectMouseButton(window(), kSensorDefaults.x, kSensorDefaults.y, KX_MOUSE_LEFT, TRUE));
    EXPECT_TRUE(kxInjectMouseMove(window(), kSensorDefaults.x + 200, kSensorDefaults.y));
    EXPECT_TRUE(kxInjectMouseButton(window(), kSensorDefaults.x + 200, kSensorDefaults.y, KX_MOUSE_LEFT, FALSE));
    EXPECT_TRUE(kxRunUntilIdle(5000));
    EXPECT_TRUE(model.edits.empty());
}

TEST_F(ModelViewTest, FileButtonsSendTheirCommandWithThePathChosen)
{
    open();
    TempFolder folder;
    folder.layOut({L"kept.syx", L"notes.txt", L"older/"});
    std::wstring title;
    std::vector<std::wstring> shown;

    // Save: the dialog's title is the button's; a name typed without extension gets ".syx".
    ASSERT_TRUE(clickWithDialog(kSensorSave, {onDialog([&](HWND dlg) {
                                    title = windowText(dlg);
                                    return typeInto(dlg, edt1, folder.sub(L"mine")) && clickControl(dlg, IDOK);
                                })}));
    EXPECT_EQ(title, L"Save sensor set-up");
    ASSERT_EQ(model.commands.size(), 1u);
    EXPECT_EQ(model.commands[0].name, "save:sen");
    EXPECT_EQ(model.commands[0].value, folder.sub(L"mine.syx"));

    // Load: the dialog lists folders and .syx files only.
    ASSERT_TRUE(clickWithDialog(kSensorLoad, {onDialog([&](HWND dlg) {
                                                  title = windowText(dlg);
                                                  return typeInto(dlg, edt1, folder.path()) && clickControl(dlg, IDOK);
                                              }),
                                              onDialog([&](HWND dlg) {
                                                  shown = listed(dlg);
                                                  return clickItem(dlg, L"kept.syx", 2);
                                              })}));
    EXPECT_EQ(title, L"Load sensor set-up");
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"older/", L"kept.syx"}));
    ASSERT_EQ(model.commands.size(), 2u);
    EXPECT_EQ(model.commands[1].name, "load:sen");
    EXPECT_EQ(model.commands[1].value, folder.sub(L"kept.syx"));

    // Cancelled: nothing.
    ASSERT_TRUE(clickWithDialog(kControllerSave, {onDialog([](HWND dlg) { return clickControl(dlg, IDCANCEL); })}));
    EXPECT_EQ(model.commands.size(), 2u);
    ASSERT_TRUE(clickWithDialog(kControllerSave, {onDialog([&](HWND dlg) {
                                    return typeInto(dlg, edt1, folder.sub(L"all.syx")) && clickControl(dlg, IDOK);
                                })}));
    ASSERT_EQ(model.commands.size(), 3u);
    EXPECT_EQ(model.commands[2].name, "save:con");
    EXPECT_EQ(model.commands[2].value, folder.sub(L"all.syx"));
}

TEST_F(ModelViewTest, AViewDestroyedWhileItsDialogIsOpenReportsNothing)
{
    open();
    TempFolder folder;
    folder.layOut({L"kept.syx"});
    ASSERT_TRUE(clickWithDialog(kSensorLoad, {onDialog([&](HWND dlg) {
                                    EXPECT_EQ(zunaCall(view, KSE_VIEW_DESTROY), KSE_RESULT_OK);
                                    return typeInto(dlg, edt1, folder.sub(L"kept.syx")) && clickControl(dlg, IDOK);
                                })}));
    view = 0;
    EXPECT_TRUE(model.commands.empty());
    EXPECT_EQ(model.calls.back(), "remove");
    EXPECT_TRUE(model.views.empty());
    EXPECT_EQ(window(), nullptr);
}

TEST_F(ModelViewTest, LeavesTheModelFirstAndThenKeepsToItself)
{
    open();
    ASSERT_EQ(zunaCall(model.handle(), KSE_VIEW_UNREGISTER, view), KSE_RESULT_OK);
    EXPECT_EQ(model.calls.back(), "remove");
    EXPECT_TRUE(model.views.empty());
    EXPECT_EQ(zunaCall(model.handle(), KSE_VIEW_UNREGISTER, view), KSE_RESULT_FAILED) << "not registered";

    // Unregistered: the ticks ask nobody, the gestures change what it shows only, the
    // buttons do nothing.
    const size_t calls = model.calls.size();
    tick();
    wheel(kProgram, 2);
    click(kSensorDefaults);
    EXPECT_EQ(model.calls.size(), calls);

    ASSERT_EQ(zunaCall(model.handle(), KSE_VIEW_REGISTER, view), KSE_RESULT_OK);
    EXPECT_EQ(std::vector<std::string>(model.calls.end() - 2, model.calls.end()),
              (std::vector<std::string>{"add", "notify"}));

    // Destroyed: it leaves the model while its window still exists.
    model.watchedWindowAliveAtRemove = false;
    ASSERT_EQ(zunaCall(view, KSE_VIEW_DESTROY), KSE_RESULT_OK);
    view = 0;
    EXPECT_EQ(model.calls.back(), "remove");
    EXPECT_TRUE(model.watchedWindowAliveAtRemove);
    EXPECT_TRUE(model.views.empty());
    EXPECT_EQ(window(), nullptr);

    // The parent went first: the view still leaves the model when destroyed.
    open();
    parent.destroy();
    ASSERT_EQ(zunaCall(view, KSE_VIEW_IDLE), KSE_RESULT_OK);
    ASSERT_EQ(zunaCall(view, KSE_VIEW_DESTROY), KSE_RESULT_OK);
    view = 0;
    EXPECT_EQ(model.calls.back(), "remove");
    EXPECT_TRUE(model.views.empty());
}
