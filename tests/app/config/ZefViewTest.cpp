// The configuration window with the stand-in Zuna engine's model view, headless, for a
// model of the test's own: its size and place from the view's, the close box that only
// hides it, the timer that ticks the view (also while hidden), edits reaching the
// model through the library, and a destructor that leaves nothing behind.
#include <gtest/gtest.h>

#include <kx/WindowPresenter.h>
#include <kx/WindowTestAPI.h>

#include <fstream>
#include <memory>

#include "ConfigTestSupport.h"
#include "PngImage.h"
#include "app/windows/ZefView.h"
#include "runtime/TextConversion.h"

using namespace korvex;
using namespace korvex::configtest;
using namespace zefconfiguration;
using korvex::samplerapp::ZefView;

namespace {

class ZefViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setUpToolkit(); }
    void TearDown() override
    {
        view.reset();
        kxRunUntilIdle(2000);
        EXPECT_TRUE(configurationWindows().empty());
    }

    void make(const std::wstring& description = installedDescription())
    {
        view = std::make_unique<ZefView>(description, &model);
        ASSERT_TRUE(kxRunUntilIdle(5000));
        window = configurationWindow();
        ASSERT_NE(window, nullptr);
    }

    TableModel model;
    std::unique_ptr<ZefView> view;
    HWND window = nullptr;
};

}  // namespace

TEST_F(ZefViewTest, IsAToolWindowAt120SizedToItsView)
{
    const std::string small = env("KX_TEST_HOME") + "/small.xml";
    std::ofstream(small) << R"(<view width="400" height="300">)"
                         << R"(<spin param="33" x="10" y="30" width="80" height="24" label="P" min="0" max="127" default="0"/>)"
                         << "</view>\n";
    struct Case {
        std::wstring description;
        int width;
        int height;
    };
    for (const Case& c : {Case{installedDescription(), 640, 500}, Case{toWide(small), 400, 300}}) {
        SCOPED_TRACE(toNarrow(c.description));
        const int initialised = model.initialised;
        make(c.description);
        EXPECT_TRUE(IsWindowVisible(window));
        EXPECT_TRUE(view->isShown());
        EXPECT_NE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)) & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX |
                                                                            WS_MAXIMIZEBOX | WS_THICKFRAME),
                  static_cast<DWORD>(WS_CAPTION | WS_SYSMENU));
        RECT outer{};
        RECT client{};
        GetWindowRect(window, &outer);
        GetClientRect(window, &client);
        EXPECT_EQ(outer.left, 120);
        EXPECT_EQ(outer.top, 120);
        // The client area is the view's size, 5 pixels wider; the frame comes on top.
        EXPECT_EQ(client.right, c.width + 5);
        EXPECT_EQ(client.bottom, c.height);
        HWND child = viewOf(window);
        ASSERT_NE(child, nullptr);
        RECT r{};
        GetClientRect(child, &r);
        EXPECT_EQ(r.right, c.width);
        EXPECT_EQ(r.bottom, c.height);
        EXPECT_EQ(model.viewCount(), 1u) << "registered with the model";
        EXPECT_EQ(model.initialised, initialised + 1);
        view.reset();
        kxRunUntilIdle(2000);
    }
}

TEST_F(ZefViewTest, EditsInTheViewReachTheModel)
{
    model.values[33] = 10.0f;
    make();
    HWND child = viewOf(window);
    ASSERT_TRUE(wheel(child, kProgram, 2));
    ASSERT_EQ(model.edits.size(), 1u);
    EXPECT_EQ(model.edits[0], (std::pair<int, float>{33, 12.0f}));
    ASSERT_TRUE(click(child, kControllerDefaults));
    ASSERT_EQ(model.edits.size(), 2u);
    EXPECT_EQ(model.edits[1], (std::pair<int, float>{47, 1.0f}));
}

TEST_F(ZefViewTest, TheCloseBoxHidesTheWindowAndShowBringsTheSameOneBack)
{
    make();
    HWND child = viewOf(window);
    EXPECT_FALSE(view->canClose(ZefView::kUserId)) << "its own window stays";
    EXPECT_TRUE(view->canClose(3)) << "another window's close is not its business";

    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(kxRunUntilIdle(5000));
    ASSERT_TRUE(IsWindow(window));
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_FALSE(view->isShown());
    EXPECT_EQ(viewOf(window), child) << "the view is kept";

    view->show(true);
    ASSERT_TRUE(kxRunUntilIdle(5000));
    EXPECT_EQ(configurationWindow(), window) << "no second window";
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_TRUE(view->isShown());
    EXPECT_EQ(GetActiveWindow(), window);
    EXPECT_EQ(viewOf(window), child);
    EXPECT_EQ(model.viewCount(), 1u);

    view->close();
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_FALSE(view->isShown());
    EXPECT_NE(view->getView(), 0);
}

TEST_F(ZefViewTest, TimerOneThousandAndOneTicksTheViewAlsoWhileHidden)
{
    make();
    const int before = model.updated;
    EXPECT_EQ(SendMessageW(window, WM_TIMER, ZefView::kTimerId, 0), 0);
    EXPECT_EQ(model.updated, before + 1);
    EXPECT_EQ(SendMessageW(window, WM_TIMER, 7, 0), 0) << "another timer: nothing";
    EXPECT_EQ(model.updated, before + 1);

    view->show(false);
    const int hidden = model.updated;
    kxRunFor(300);
    EXPECT_GE(model.updated, hidden + 3) << "about six ticks of 50 ms";
}

TEST_F(ZefViewTest, TheDestructorLeavesTheModelStopsTheTimerAndDestroysTheWindow)
{
    make();
    HWND child = viewOf(window);
    bool shownAtRemove = true;
    bool windowAtRemove = false;
    ZefView* going = view.get();  // reset() empties the pointer before the destructor runs
    model.onRemove = [&] {
        shownAtRemove = going->isShown();
        windowAtRemove = IsWindow(window) != FALSE;
    };
    view.reset();
    EXPECT_FALSE(shownAtRemove) << "the block thread's flag goes first";
    EXPECT_TRUE(windowAtRemove) << "the view leaves the model before the window goes";
    EXPECT_EQ(model.viewCount(), 0u);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(IsWindow(child));
    const int updated = model.updated;
    kxRunFor(200);
    EXPECT_EQ(model.updated, updated) << "no tick reaches anything gone";
}

TEST_F(ZefViewTest, AWindowDestroyedUnderTheViewIsForgotten)
{
    make();
    DestroyWindow(window);
    EXPECT_FALSE(view->isShown());
    view->show(true);
    view->idle();
    view->close();
    EXPECT_TRUE(configurationWindows().empty());
    view.reset();
    EXPECT_EQ(model.viewCount(), 0u) << "the view left the model all the same";
}

TEST_F(ZefViewTest, AValueTheModelChangesShowsAfterTheNextTick)
{
    make();
    HWND child = viewOf(window);
    const std::string before = env("KX_TEST_HOME") + "/tick-before.png";
    const std::string after = env("KX_TEST_HOME") + "/tick-after.png";
    ASSERT_TRUE(kxWriteWindowPng(child, before.c_str()));
    model.values[33] = 99.0f;
    model.values[48] = 12.34f;
    kxRunFor(200);
    ASSERT_TRUE(kxWriteWindowPng(child, after.c_str()));
    PngImage a;
    PngImage b;
    ASSERT_TRUE(a.load(before));
    ASSERT_TRUE(b.load(after));
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += a.at(x, y) != b.at(x, y) ? 1 : 0;
    EXPECT_GT(differing, 50);
}
