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
#include "ZefConfigurationLayout.h"
#include "app/windows/ZefView.h"

using namespace korvex;
using namespace korvex::configtest;
using namespace zefconfiguration;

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
