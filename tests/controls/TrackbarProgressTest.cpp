// "msctls_trackbar32" driven by injected drags, clicks and keys (WM_HSCROLL after each
// move with the TB_* code and, for the thumb, the position), its TBM_* messages, and
// "msctls_progress32" with its PBM_* messages and picture.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "ControlTestHost.h"
#include "PngImage.h"

namespace {

constexpr int kId = 500;

// One WM_HSCROLL: low and high word of wParam, and the position when it arrived.
struct Scroll {
    WORD code;
    WORD hiword;
    LRESULT posSeen;
};

bool operator==(const Scroll& a, const Scroll& b)
{
    return a.code == b.code && a.hiword == b.hiword && a.posSeen == b.posSeen;
}

std::ostream& operator<<(std::ostream& os, const Scroll& s)
{
    return os << "{code " << s.code << ", hiword " << s.hiword << ", pos " << s.posSeen << "}";
}

class TrackbarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // As the toolkit creates its slider: no ticks; range and position set after.
        slider = host.add(TRACKBAR_CLASSW, L"position", TBS_NOTICKS, 20, 20, 216, 30, kId);
        ASSERT_NE(slider, nullptr);
        SendMessageW(slider, TBM_SETRANGEMIN, TRUE, 0);
        SendMessageW(slider, TBM_SETRANGEMAX, TRUE, 100);
        SendMessageW(slider, TBM_SETPOS, TRUE, 50);
        kxRunUntilIdle(1000);
        host.clear();
    }

    std::vector<Scroll> scrolls() const
    {
        std::vector<Scroll> out;
        for (const Note& n : host.only(WM_HSCROLL)) {
            EXPECT_EQ(n.lParam, reinterpret_cast<LPARAM>(slider));
            out.push_back(Scroll{LOWORD(n.wParam), HIWORD(n.wParam), n.pos});
        }
        return out;
    }
    LRESULT pos() const { return SendMessageW(slider, TBM_GETPOS, 0, 0); }
    POINT thumbCentre() const
    {
        RECT t{};
        SendMessageW(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&t));
        return centre(t);
    }

    Host host;
    HWND slider = nullptr;
};

}  // namespace

TEST_F(TrackbarTest, DraggingTheThumbReportsEachNewPositionOnce)
{
    // The channel runs 200 pixels for 100 positions: two pixels a step.
    // Moves waiting together are merged into one, as real ones are: each is handled
    // before the next.
    const POINT t = thumbCentre();
    const POINT path[] = {{t.x + 20, t.y}, {t.x + 20, t.y + 3}, {t.x + 40, t.y}, {t.x + 40, t.y - 2}};
    kxInjectMouseButton(slider, t.x, t.y, KX_MOUSE_LEFT, TRUE);
    for (const POINT& p : path) {
        kxRunUntilIdle(1000);
        kxInjectMouseMove(slider, p.x, p.y);
    }
    kxInjectMouseButton(slider, t.x + 40, t.y, KX_MOUSE_LEFT, FALSE);
    kxRunUntilIdle(1000);
    EXPECT_EQ(pos(), 70);
    // The position has moved when each message arrives.
    const std::vector<Scroll> want = {
        {TB_THUMBTRACK, 60, 60}, {TB_THUMBTRACK, 70, 70}, {TB_THUMBPOSITION, 70, 70}, {TB_ENDTRACK, 0, 70}};
    EXPECT_EQ(scrolls(), want);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(GetFocus(), slider);

    // Dragging past the end stops at the maximum.
    host.clear();
    const POINT u = thumbCentre();
    kxInjectMouseButton(slider, u.x, u.y, KX_MOUSE_LEFT, TRUE);
    kxInjectMouseMove(slider, u.x + 400, u.y);
    kxInjectMouseButton(slider, u.x + 400, u.y, KX_MOUSE_LEFT, FALSE);
    kxRunUntilIdle(1000);
    EXPECT_EQ(pos(), 100);
    const std::vector<Scroll> end = {{TB_THUMBTRACK, 100, 100}, {TB_THUMBPOSITION, 100, 100}, {TB_ENDTRACK, 0, 100}};
    EXPECT_EQ(scrolls(), end);
}

TEST_F(TrackbarTest, KeysMoveByLineAndPage)
{
    SetFocus(slider);
    kxRunUntilIdle(1000);
    struct Case {
        UINT vk;
        WORD code;
        LRESULT posAfter;
    };
    // Line 1, page a fifth of the range; at an end a key moves nothing and only the
    // key's release is reported.
    const Case cases[] = {
        {VK_RIGHT, TB_LINEDOWN, 51}, {VK_LEFT, TB_LINEUP, 50},  {VK_UP, TB_LINEUP, 49},
        {VK_NEXT, TB_PAGEDOWN, 69},  {VK_PRIOR, TB_PAGEUP, 49}, {VK_END, TB_BOTTOM, 100},
        {VK_RIGHT, 0xFFFF, 100},     {VK_HOME, TB_TOP, 0},      {VK_LEFT, 0xFFFF, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.vk);
        host.clear();
        kxInjectKey(c.vk, TRUE, 0);
        kxInjectKey(c.vk, FALSE, 0);
        kxRunUntilIdle(1000);
        EXPECT_EQ(pos(), c.posAfter);
        std::vector<Scroll> want;
        if (c.code != 0xFFFF) {
            want.push_back(Scroll{c.code, 0, c.posAfter});
        }
        want.push_back(Scroll{TB_ENDTRACK, 0, c.posAfter});
        EXPECT_EQ(scrolls(), want);
    }
}

TEST_F(TrackbarTest, ClickBesideTheThumbPagesTowardsIt)
{
    const POINT t = thumbCentre();
    kxInjectClick(slider, t.x + 80, t.y);
    kxRunUntilIdle(1000);
    EXPECT_EQ(pos(), 70);
    std::vector<Scroll> want = {{TB_PAGEDOWN, 0, 70}, {TB_ENDTRACK, 0, 70}};
    EXPECT_EQ(scrolls(), want);
    host.clear();
    // Close to the thumb the page stops at the point clicked.
    const POINT u = thumbCentre();
    kxInjectClick(slider, u.x - 16, u.y);
    kxRunUntilIdle(1000);
    EXPECT_EQ(pos(), 62);
    want = {{TB_PAGEUP, 0, 62}, {TB_ENDTRACK, 0, 62}};
    EXPECT_EQ(scrolls(), want);
}

TEST_F(TrackbarTest, ProgramChangesAreClampedAndNotReported)
{
    struct Case {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT posAfter;
    };
    const Case cases[] = {
        {TBM_SETPOS, TRUE, 30, 30},        {TBM_SETPOS, TRUE, 500, 100},   {TBM_SETPOS, FALSE, -5, 0},
        {TBM_SETRANGEMIN, TRUE, 10, 10},   {TBM_SETPOS, TRUE, 80, 80},     {TBM_SETRANGEMAX, TRUE, 60, 60},
        {TBM_SETRANGE, TRUE, MAKELPARAM(0, 200), 60},
    };
    for (const Case& c : cases) {
        SendMessageW(slider, c.msg, c.wParam, c.lParam);
        EXPECT_EQ(pos(), c.posAfter) << "message " << c.msg << " lParam " << c.lParam;
    }
    EXPECT_EQ(SendMessageW(slider, TBM_GETRANGEMIN, 0, 0), 0);
    EXPECT_EQ(SendMessageW(slider, TBM_GETRANGEMAX, 0, 0), 200);
    EXPECT_EQ(SendMessageW(slider, TBM_SETLINESIZE, 0, 5), 1);
    EXPECT_EQ(SendMessageW(slider, TBM_GETLINESIZE, 0, 0), 5);
    EXPECT_EQ(SendMessageW(slider, TBM_SETPAGESIZE, 0, 25), 40);
    EXPECT_EQ(SendMessageW(slider, TBM_GETPAGESIZE, 0, 0), 25);
    kxRunUntilIdle(1000);
    EXPECT_TRUE(host.only(WM_HSCROLL).empty());

    // The thumb is drawn where the position says.
    SendMessageW(slider, TBM_SETPOS, TRUE, 200);
    kxRunUntilIdle(1000);
    PngImage png;
    ASSERT_TRUE(png.load(snapshot(slider, "trackbar")));
    const POINT t = thumbCentre();
    EXPECT_GT(t.x, 190);
    EXPECT_NE(png.at(t.x - 4, 5), png.at(t.x - 30, 5)) << "the thumb stands out from the background";
}

TEST(ProgressBar, MessagesAndPicture)
{
    Host host;
    HWND bar = host.add(PROGRESS_CLASSW, L"", 0, 20, 50, 360, 17, 600);
    ASSERT_NE(bar, nullptr);
    struct Case {
        const char* name;
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT result;
        LRESULT posAfter;
    };
    // The progress window's use: range 0..100 in the high word, step 1, positions.
    const Case cases[] = {
        {"range", PBM_SETRANGE, 0, MAKELPARAM(0, 100), MAKELRESULT(0, 100), 0},
        {"step", PBM_SETSTEP, 1, 0, 10, 0},
        {"step it", PBM_STEPIT, 0, 0, 0, 1},
        {"set pos", PBM_SETPOS, 45, 0, 1, 45},
        {"past the end", PBM_SETPOS, 150, 0, 45, 100},
        {"step past the end starts over", PBM_STEPIT, 0, 0, 100, 1},
        {"delta", PBM_DELTAPOS, 9, 0, 1, 10},
        {"below the start", PBM_SETPOS, static_cast<WPARAM>(-3), 0, 10, 0},
        {"32-bit range", PBM_SETRANGE32, 0, 1000, MAKELRESULT(0, 100), 0},
        {"set in the new range", PBM_SETPOS, 500, 0, 0, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SendMessageW(bar, c.msg, c.wParam, c.lParam), c.result);
        EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), c.posAfter);
    }
    PBRANGE range{};
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range)), 1000);
    EXPECT_EQ(range.iLow, 0);
    EXPECT_EQ(range.iHigh, 1000);
    EXPECT_EQ(SendMessageW(bar, PBM_GETSTEP, 0, 0), 1);

    // Half way: the left half is filled, the right half is not.
    kxRunUntilIdle(1000);
    PngImage png;
    ASSERT_TRUE(png.load(snapshot(bar, "progress_half")));
    const COLORREF fill = GetSysColor(COLOR_HIGHLIGHT);
    int left = 0;
    int right = 0;
    for (int x = 0; x < png.width(); ++x) {
        (x < png.width() / 2 ? left : right) += png.at(x, png.height() / 2) == fill ? 1 : 0;
    }
    EXPECT_GT(left, png.width() / 4);
    EXPECT_EQ(right, 0);
    EXPECT_TRUE(host.notes.empty() || host.only(WM_COMMAND).empty()) << "a progress bar notifies nothing";
}
