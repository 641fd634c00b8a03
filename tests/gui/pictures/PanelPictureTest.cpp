// The picture of a panel as the program's panels are made: three picture buttons with
// the data installation's pictures, a label, a choice, a slider and a text box inside a
// toolkit window. The same program runs once headless and once on a real X server:
//  - the first paint matches the stored reference within the tolerance below;
//  - what the presenter shows (headless: the window's picture; on X: the X server's
//    screen under the window) is written to KX_PANEL_PICTURE_DIR as
//    panel-<presenter>.png, where the presenters' comparison (PresenterPicturesTest.cpp)
//    finds both;
//  - repaints after pressing and releasing, and after disabling and enabling, each
//    button give the first paint's pixels exactly.
//
// The reference is reference/panel.png beside this file. After a deliberate change of
// how the panel looks (controls, pictures, fonts), regenerate it with
//     KX_UPDATE_GUI_REFERENCE=1 ctest -R gui_pictures_test
// and look at the new picture before committing it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "PanelHost.h"
#include "PictureFiles.h"
#include "PngImage.h"
#include "ScreenPicture.h"
#include "gui/NativeButtonBitmap.h"
#include "gui/NativeChoice.h"
#include "gui/NativeSlider.h"
#include "gui/NativeStaticText.h"
#include "gui/NativeTextBox.h"

using korvex::KVX::NativeButtonBitmap;
using korvex::KVX::NativeChoice;
using korvex::KVX::NativeSlider;
using korvex::KVX::NativeStaticText;
using korvex::KVX::NativeTextBox;
using korvex::KVX::Point;
using korvex::KVX::Size;

namespace {

// Everything but text is drawn without antialiasing or blended with fixed integer
// arithmetic, so those pixels come back exactly wherever the same code runs; a
// per-channel tolerance of kChannelTolerance covers rounding only. Text goes through
// fontconfig, FreeType and cairo: another font package version or hinting setting
// changes the grey levels of some glyph edges, so up to kTextPixelsAllowed pixels may
// differ by more. That stays below what a real change moves: one character of a text
// changed or dropped moves about 30 pixels, the slider's thumb one step about 150, a
// control moved by one pixel about 200.
constexpr int kChannelTolerance = 2;
constexpr int kTextPixelsAllowed = 16;

std::wstring dataPicture(const char* name)
{
    const std::string path = environmentValue("KX_DATA_DIR") + "/GUI/" + name;
    return std::wstring(path.begin(), path.end());
}

// The panel in a toolkit window (panel at 10, 10 in the window), on the class's
// button-face ground as the program's panels are; the picture buttons blend their
// pictures' transparent edges over it.
class PanelScene {
public:
    PanelScene() : host(Size{360, 110}, Size{380, 150})
    {
        HWND panel = host.panelHwnd();
        const char* pictures[] = {"media-record22.png", "media-playback-stop22.png", "media-eject22.png"};
        const wchar_t* names[] = {L"record", L"stop", L"eject"};
        for (int i = 0; i < 3; ++i) {
            buttons.push_back(new NativeButtonBitmap(host.panel(), panel, Point{10.0f + 36 * i, 10}, Size{30, 30}, L"",
                                                     false, names[i], 1001 + i, dataPicture(pictures[i])));
        }
        label = new NativeStaticText(host.panel(), panel, Point{130, 16}, Size{60, 20}, L"Source", L"label", 1004);
        choice = new NativeChoice(host.panel(), panel, Point{200, 12}, Size{150, 24},
                                  {L"Microphone", L"Line in", L"Instrument"}, L"source", 1005);
        slider = new NativeSlider(host.panel(), panel, Point{10, 60}, Size{200, 30}, 0, 100, 60, L"level", 1006);
        textBox = new NativeTextBox(host.panel(), panel, Point{230, 62}, Size{120, 24}, L"Take 1", L"take", 1007);
        settle();
    }

    PanelHost host;
    std::vector<NativeButtonBitmap*> buttons;
    NativeStaticText* label = nullptr;
    NativeChoice* choice = nullptr;
    NativeSlider* slider = nullptr;
    NativeTextBox* textBox = nullptr;
};

class PanelPictureTest : public ToolkitTest {};

TEST_F(PanelPictureTest, FirstPaintMatchesTheReference)
{
    const std::string presenter = environmentValue("KX_EXPECT_PRESENTER");
    const std::string folder = environmentValue("KX_PANEL_PICTURE_DIR");
    ASSERT_FALSE(presenter.empty());
    ASSERT_FALSE(folder.empty());
    ASSERT_EQ(kxGetPresenterName(), presenter);

    PanelScene scene;
    HWND window = scene.host.windowHwnd();
    const std::string picture = testFilePath("panel.png");
    ASSERT_TRUE(kxWriteWindowPng(window, picture.c_str())) << picture;
    // What the presenter shows, for the presenters' comparison: the window's picture
    // itself headless, the X server's screen under the window on X.
    const std::string shown = folder + "/panel-" + presenter + ".png";
    std::filesystem::create_directories(folder);
    std::filesystem::remove(shown);
    if (presenter == "x11") {
        // The presenter's copy to the screen travels on its own connection: a moment
        // late on a busy machine. A difference that stays is for the comparison.
        RECT area{};
        GetWindowRect(window, &area);
        PngImage painted;
        ASSERT_TRUE(painted.load(picture));
        for (int attempt = 0; attempt < 50; ++attempt) {
            ASSERT_TRUE(writeScreenPicture(area, shown)) << shown;
            PngImage screen;
            const PictureDistance distance =
                screen.load(shown) ? pictureDistance(painted, screen, 0) : PictureDistance{};
            if (distance.sameSize && distance.pixelsOver == 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    } else {
        std::filesystem::copy_file(picture, shown);
    }

    const std::string reference = referencePath("tests/gui/pictures/reference", "panel.png");
    ASSERT_FALSE(reference.empty()) << "KX_SOURCE_DIR is not set";
    if (storeAsReference(picture, reference))
        GTEST_SKIP() << "reference written: " << reference;
    PngImage got;
    PngImage want;
    ASSERT_TRUE(got.load(picture)) << picture;
    ASSERT_TRUE(want.load(reference)) << reference;
    const PictureDistance distance = pictureDistance(got, want, kChannelTolerance);
    ASSERT_TRUE(distance.sameSize) << got.width() << " x " << got.height() << " against " << want.width() << " x "
                                   << want.height();
    EXPECT_LE(distance.pixelsOver, kTextPixelsAllowed)
        << "largest channel difference " << distance.worst << "; see " << picture << " and " << reference;
}

TEST_F(PanelPictureTest, RepaintsAfterPressReleaseAndDisableEnableGiveTheFirstPaint)
{
    PanelScene scene;
    HWND window = scene.host.windowHwnd();
    const Picture first = pictureOf(window);

    // Each step changes the button's look (the middle picture must differ, or the step
    // did nothing) and changes it back.
    struct Step {
        const char* what;
        void (*change)(NativeButtonBitmap*);
        void (*back)(NativeButtonBitmap*);
    };
    const Step steps[] = {
        {"press and release",
         [](NativeButtonBitmap* b) { kxInjectMouseButton(b->getHWND(), 15, 15, KX_MOUSE_LEFT, TRUE); },
         [](NativeButtonBitmap* b) { kxInjectMouseButton(b->getHWND(), 15, 15, KX_MOUSE_LEFT, FALSE); }},
        {"disable and enable", [](NativeButtonBitmap* b) { b->setEnabled(false); },
         [](NativeButtonBitmap* b) { b->setEnabled(true); }},
    };
    const char* names[] = {"record", "stop", "eject"};
    for (int i = 0; i < 3; ++i) {
        for (const Step& step : steps) {
            SCOPED_TRACE(testing::Message() << names[i] << ": " << step.what);
            step.change(scene.buttons[i]);
            settle();
            EXPECT_GT(pictureOf(window).differences(first), 0);
            step.back(scene.buttons[i]);
            settle();
            const int differences = pictureOf(window).differences(first);
            EXPECT_EQ(differences, 0);
            if (differences != 0)
                keepPicture(window, std::string("panel-after-") + names[i]);
        }
    }
}

}  // namespace
