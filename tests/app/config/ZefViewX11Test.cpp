// The configuration window shown by the X11 presenter on a real X server, with the
// controller's factory set-up and firmware 12.34 in the model: its picture compared with
// the stored one; a wheel turn given through the X server reaches the model; and the
// window manager's close request (WM_DELETE_WINDOW) only hides it.
#include <gtest/gtest.h>

#include <kx/WindowPresenter.h>
#include <kx/WindowTestAPI.h>

#include <memory>

#include "ConfigTestSupport.h"
#include "ReferencePicture.h"
#include "XPeer.h"
#include "app/windows/ZefView.h"

using namespace korvex;
using namespace korvex::configtest;

namespace {

void fillFactorySetup(std::vector<float>& values)
{
    const int sensor[6] = {0x40, 0x40, 0x40, 0x40, 0x07, 0x7F};
    for (int i = 0; i < 6; ++i)
        values[i] = i == 4 ? sensor[i] * 0.06666667f : sensor[i] * 0.007874016f;
    const int controller[11] = {0x00, 0x00, 0x40, 0x78, 0x02, 0x7F, 0x00, 0x7F, 0x00, 0x7F, 0x7F};
    for (int i = 0; i < 11; ++i)
        values[32 + i] = i == 6 ? controller[i] * 0.007874016f : static_cast<float>(controller[i]);
    values[48] = 12.34f;
}

}  // namespace

TEST(ZefViewX11, ShowsTheSetupTakesTheWheelAndHidesOnTheWindowManagersCloseRequest)
{
    ASSERT_STREQ(kxGetPresenterName(), "x11");
    setUpToolkit();
    XPeer peer;
    ASSERT_NE(peer.display(), nullptr);
    TableModel model;
    fillFactorySetup(model.values);
    auto view = std::make_unique<samplerapp::ZefView>(installedDescription(), &model);
    ASSERT_TRUE(kxRunUntilIdle(5000));
    HWND window = configurationWindow();
    ASSERT_NE(window, nullptr);
    kxRunFor(200);

    std::string why;
    EXPECT_TRUE(matchesReferencePicture(window, "tests/app/config/reference", "configuration-window-x11.png", 8, why))
        << why;

    const ::Window xWindow = peer.findByTitle("Zef Configuration");
    ASSERT_NE(xWindow, 0u);
    // One notch up over the program number (the view sits at the window's corner).
    peer.wheel(xWindow, kProgram.x, kProgram.y, Button4);
    ASSERT_TRUE(runUntil([&] { return !model.edits.empty(); }));
    EXPECT_EQ(model.edits.back(), (std::pair<int, float>{33, 1.0f}));

    peer.closeRequest(xWindow);
    ASSERT_TRUE(runUntil([&] { return !view->isShown(); }));
    EXPECT_TRUE(IsWindow(window));
    EXPECT_FALSE(IsWindowVisible(window));
    view.reset();
    EXPECT_TRUE(configurationWindows().empty());
}
