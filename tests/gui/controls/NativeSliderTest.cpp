// The slider reports only real changes: each distinct position of a drag once, nothing
// for repeated WM_HSCROLL at one position, a move to 0 from any start; setValue leaves
// out the named listener.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "ControlParent.h"
#include "gui/NativeSlider.h"
#include "kx/WindowTestAPI.h"

using korvex::KVX::kNoListenerSkipped;
using korvex::KVX::NativeSlider;
using korvex::KVX::Point;
using korvex::KVX::Size;

namespace {

constexpr int kId = 1005;

class SliderTest : public ListenedControlTest {
protected:
    // 0 to 100 on a 216 pixel wide slider: two pixels a step.
    void make(int initial)
    {
        slider = new NativeSlider(nullptr, parent.hwnd(), Point{20, 20}, Size{216, 30}, 0, 100, initial, L"position",
                                  kId);
        ASSERT_NE(slider->getHWND(), nullptr);
        for (Recorder& r : recorders)
            slider->addListener(&r);
        settle();
    }
    POINT thumbCentre() const
    {
        RECT t{};
        SendMessageW(slider->getHWND(), TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&t));
        return POINT{(t.left + t.right) / 2, (t.top + t.bottom) / 2};
    }
    // Every listener's call for each position, in listener order.
    std::vector<Call> calls(const std::vector<int>& positions, int skipped = 0) const
    {
        std::vector<Call> out;
        for (int p : positions) {
            const std::vector<Call> each = eachListener(3, kId, p, L"", skipped);
            out.insert(out.end(), each.begin(), each.end());
        }
        return out;
    }

    NativeSlider* slider = nullptr;
};

}  // namespace

TEST_F(SliderTest, DragReportsEachDistinctPositionOnce)
{
    make(50);
    HWND h = slider->getHWND();
    const POINT t = thumbCentre();
    // Sideways moves, and the release's THUMBPOSITION and ENDTRACK, arrive at a position
    // already reported.
    const POINT path[] = {{t.x + 20, t.y}, {t.x + 20, t.y + 3}, {t.x + 40, t.y}, {t.x + 40, t.y - 2}};
    kxInjectMouseButton(h, t.x, t.y, KX_MOUSE_LEFT, TRUE);
    for (const POINT& p : path) {
        settle();
        kxInjectMouseMove(h, p.x, p.y);
    }
    kxInjectMouseButton(h, t.x + 40, t.y, KX_MOUSE_LEFT, FALSE);
    settle();
    EXPECT_EQ(slider->getValue(), 70);
    EXPECT_GE(parent.scrolls(h), 4) << "the slider sent WM_HSCROLL for the same position more than once";
    EXPECT_EQ(log, calls({60, 70}));
}

TEST_F(SliderTest, RepeatedScrollAtOnePositionReportsNothing)
{
    make(50);
    HWND h = slider->getHWND();
    for (int i = 0; i < 3; ++i)
        SendMessageW(parent.hwnd(), WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(h));
    EXPECT_TRUE(log.empty());

    // A position set natively (no notification) is reported at the next WM_HSCROLL only.
    SendMessageW(h, TBM_SETPOS, TRUE, 30);
    for (int i = 0; i < 3; ++i)
        SendMessageW(parent.hwnd(), WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(h));
    EXPECT_EQ(log, calls({30}));
}

TEST_F(SliderTest, UserMovesFromAnyStartAreReported)
{
    struct Case {
        int initial;
        std::vector<UINT> keys;
        std::vector<int> reported;
    };
    const Case cases[] = {
        {5, {VK_HOME}, {0}},
        {0, {VK_END, VK_HOME}, {100, 0}},
        {50, {VK_RIGHT, VK_LEFT}, {51, 50}},
        // Keys at an end move nothing.
        {0, {VK_LEFT, VK_HOME}, {}},
        {100, {VK_END}, {}},
        // An initial position outside the range stands at the end; a move there is none.
        {150, {VK_END, VK_LEFT}, {99}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "initial " << c.initial);
        log.clear();
        make(c.initial);
        SetFocus(slider->getHWND());
        settle();
        for (UINT vk : c.keys)
            tapKey(vk);
        EXPECT_EQ(log, calls(c.reported));
        DestroyWindow(slider->getHWND());
        settle();
    }
}

TEST_F(SliderTest, SetValueReportsNewPositionsWithoutTheSkippedListener)
{
    make(50);
    HWND h = slider->getHWND();
    struct Step {
        int position;
        int skipTag;  // 0: nobody left out
        std::vector<int> reported;
    };
    const Step steps[] = {
        {50, 0, {}},        // the initial position: nothing moves, nobody is told
        {70, 2, {70}},      // listener 2 caused it
        {70, 0, {}},        // the same again
        {0, 0, {0}},        // back to 0
        {0, 3, {}},
        {100, 1, {100}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "setValue " << s.position << " skipping " << s.skipTag);
        log.clear();
        // Listener ids count from 1 in the order added, so the tag is the id.
        slider->setValue(s.position, s.skipTag == 0 ? kNoListenerSkipped : s.skipTag);
        EXPECT_EQ(SendMessageW(h, TBM_GETPOS, 0, 0), s.position);
        EXPECT_EQ(log, calls(s.reported, s.skipTag));
    }
    // The user's scroll at the position set is no news.
    log.clear();
    SendMessageW(parent.hwnd(), WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(h));
    EXPECT_TRUE(log.empty());
}
