// The main window as the program shows it on a real X server: the menu bar, the
// instrument view and the recorder panel below it. The menu bar and the recorder's strip
// are compared with the stored picture (reference/main-window.png) within a tolerance;
// the view's area must show the view (many colours, not an empty background).
//
// After a deliberate change of the window's look, regenerate the picture with
//     KX_UPDATE_GUI_REFERENCE=1 ctest --test-dir <build> -R instrument_main_window_picture
// and look at it before committing it.
#include <kx/WindowPresenter.h>
#include <kx/WindowTestAPI.h>

#include <set>

#include <KorvexEngine.h>
#include <gtest/gtest.h>

#include "MainWindowSupport.h"
#include "ReferencePicture.h"

using namespace korvex::mainwindowtest;

namespace {

constexpr int kTolerance = 24;

TEST(MainWindowPicture, ShowsTheMenuBarTheViewAndTheRecorderPanel)
{
    setUpProgram();
    EXPECT_STREQ(kxGetPresenterName(), "x11");
    ASSERT_EQ(op(KE_ENGINE_INITIALIZE), KE_RESULT_DONE);
    ASSERT_EQ(op(KE_ENGINE_AUDIODEVICE_SETTINGS, 0, 0, 48000, 256), KE_RESULT_DONE);
    ASSERT_EQ(op(KE_ENGINE_INSTRUMENT_ADD), KE_RESULT_UNHANDLED);
    HWND window = showMainWindow(5000);
    ASSERT_NE(window, nullptr);

    const std::string picture = env("KX_TEST_HOME") + "/main-window.png";
    ASSERT_TRUE(kxWriteWindowPng(window, picture.c_str()));
    const std::string reference = referencePath("tests/instrument/reference", "main-window.png");
    ASSERT_FALSE(reference.empty()) << "KX_SOURCE_DIR is not set";
    storeAsReference(picture, reference);

    PngImage got;
    PngImage want;
    ASSERT_TRUE(got.load(picture));
    ASSERT_TRUE(want.load(reference)) << reference;
    ASSERT_EQ(got.width(), want.width());
    ASSERT_EQ(got.height(), want.height());

    // Window coordinates: the menu bar on top, then the client area.
    RECT client{};
    GetClientRect(window, &client);
    const int menu = got.height() - client.bottom;
    ASSERT_GT(menu, 0);
    const RECT bar{0, 0, got.width(), menu};
    const RECT strip{0, menu + client.bottom - 40, 290, got.height()};
    EXPECT_LE(pictureDistance(got, want, kTolerance, bar).worst, kTolerance) << "the menu bar, see " << picture;
    EXPECT_LE(pictureDistance(got, want, kTolerance, strip).worst, kTolerance) << "the recorder panel, see " << picture;

    std::set<COLORREF> colours;
    for (int y = menu; y < menu + client.bottom - 40; y += 3)
        for (int x = 0; x < got.width(); x += 3)
            colours.insert(got.at(x, y));
    EXPECT_GT(colours.size(), 20u) << "the view's area shows the view, see " << picture;

    closeMainWindows();
    op(KE_ENGINE_SHUTDOWN);
}

}  // namespace
