// The progress window on a real X server, with close requests sent as a window manager
// sends them (WM_DELETE_WINDOW): the disabled owner refuses them while the progress
// window runs, the progress window takes its own as Cancel, and both stay.
#include <windows.h>
#include <kx/WindowPresenter.h>
#include <kx/WindowTestAPI.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "DialogTestSupport.h"
#include "XPeer.h"
#include "gui/KxProgressDialog.h"

using korvex::KxProgressDialog;

namespace {

TEST(ProgressX11, CloseRequestsLeaveTheOwnerAndTheProgressWindowAlive)
{
    ASSERT_STREQ(kxGetPresenterName(), "x11");
    XPeer peer;
    ASSERT_NE(peer.display(), nullptr);
    HWND owner = makeOwnerWindow(L"Render owner", 60, 60, 600, 400);
    ASSERT_TRUE(kxRunUntilIdle(5000));
    const ::Window ownerX = peer.findByTitle("Render owner");
    ASSERT_NE(ownerX, 0u);

    auto dialog = std::make_unique<KxProgressDialog>(L"Rendering", owner, 100, true);
    HWND progress = GetActiveWindow();
    ASSERT_TRUE(kxRunUntilIdle(5000));
    const ::Window progressX = peer.findByTitle("Rendering");
    ASSERT_NE(progressX, 0u);

    // The owner's close request while the work runs: refused, and not kept for later.
    peer.closeRequest(ownerX);
    for (int i = 0; i < 40; ++i) {
        EXPECT_TRUE(dialog->step(L"working")) << i;
    }
    ASSERT_TRUE(kxRunUntilIdle(5000));
    EXPECT_TRUE(IsWindow(owner));
    EXPECT_TRUE(IsWindow(progress));

    // The progress window's own close request is Cancel; the window stays for the work.
    peer.closeRequest(progressX);
    bool cancelled = false;
    for (int i = 0; i < 40 && !cancelled; ++i) {
        cancelled = !dialog->step(L"working");
    }
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(IsWindow(progress));
    EXPECT_TRUE(IsWindow(owner));

    dialog.reset();
    ASSERT_TRUE(kxRunUntilIdle(5000));
    EXPECT_FALSE(IsWindow(progress));
    ASSERT_TRUE(IsWindow(owner));
    EXPECT_TRUE(IsWindowEnabled(owner));

    // Enabled again, the owner follows a close request as before.
    peer.closeRequest(ownerX);
    for (int i = 0; i < 100 && IsWindow(owner); ++i) {
        kxRunFor(20);
    }
    EXPECT_FALSE(IsWindow(owner));
}

}  // namespace
