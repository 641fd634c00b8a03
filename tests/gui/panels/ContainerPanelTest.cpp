// The container panel: mouse messages turned into widget events with a captured widget,
// the buttons and modifiers read from the messages, repaint requests, widget removal,
// and painting of the background picture and the widgets.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "PanelHost.h"
#include "gui/ContainerPanel.h"
#include "gui/Image.h"
#include "gui/ImageManager.h"

using korvex::KVX::ContainerPanel;
using korvex::KVX::DrawContext;
using korvex::KVX::Image;
using korvex::KVX::ImageManager;
using korvex::KVX::Point;
using korvex::KVX::Rect;
using korvex::KVX::Size;
using korvex::KVX::Widget;

namespace {

struct Event {
    std::string widget;
    std::string what;
    float x;
    float y;
    int button;
    int modifiers;
    bool operator==(const Event& other) const
    {
        return widget == other.widget && what == other.what && x == other.x && y == other.y &&
               button == other.button && modifiers == other.modifiers;
    }
};

std::ostream& operator<<(std::ostream& os, const Event& e)
{
    return os << "{" << e.widget << " " << e.what << " (" << e.x << ", " << e.y << ") button " << e.button
              << " modifiers " << e.modifiers << "}";
}

// A rectangle that logs its events and paints itself in one colour.
class BoxWidget : public Widget {
public:
    BoxWidget(std::vector<Event>& log, std::string name, Rect area, COLORREF colour = RGB(0, 0, 0),
              int* deletions = nullptr)
        : _log(log), _name(std::move(name)), _area(area), _colour(colour), _deletions(deletions)
    {
    }
    ~BoxWidget() override
    {
        if (_deletions != nullptr)
            ++*_deletions;
    }
    bool needsRedraw() override { return redraw; }
    void draw(DrawContext& context) override
    {
        HBRUSH brush = CreateSolidBrush(_colour);
        RECT r{static_cast<int>(_area.x), static_cast<int>(_area.y), static_cast<int>(_area.x + _area.width),
               static_cast<int>(_area.y + _area.height)};
        FillRect(context.getHDC(), &r, brush);
        DeleteObject(brush);
    }
    bool contains(Point p) override
    {
        return p.x >= _area.x && p.y >= _area.y && p.x < _area.x + _area.width && p.y < _area.y + _area.height;
    }
    void hover(Point p, int modifiers) override { note("hover", p, -1, modifiers); }
    void mouseDown(Point p, int button, int modifiers) override { note("down", p, button, modifiers); }
    void mouseUp(Point p, int button, int modifiers) override { note("up", p, button, modifiers); }
    void drag(Point p, int button, int modifiers) override { note("drag", p, button, modifiers); }

    bool redraw = false;

private:
    void note(const char* what, Point p, int button, int modifiers)
    {
        _log.push_back(Event{_name, what, p.x, p.y, button, modifiers});
    }
    std::vector<Event>& _log;
    std::string _name;
    Rect _area;
    COLORREF _colour;
    int* _deletions;
};

// Injected input also moves the pointer before each press and release, so a widget may
// see the same hover or drag more than once: the events in the order they first came.
std::vector<Event> distinct(const std::vector<Event>& log)
{
    std::vector<Event> events;
    for (const Event& e : log) {
        if (std::find(events.begin(), events.end(), e) == events.end())
            events.push_back(e);
    }
    return events;
}

std::vector<Event> pressesAndReleases(const std::vector<Event>& log)
{
    std::vector<Event> events;
    for (const Event& e : log) {
        if (e.what == "down" || e.what == "up")
            events.push_back(e);
    }
    return events;
}

class ContainerPanelTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        // The host's own panel is kept out of the way in the corner.
        host = std::make_unique<PanelHost>(Size{4, 4});
        container = new ContainerPanel(host->window(), host->window()->getContainerHWND(), Point{20, 20},
                                       Size{200, 150}, L"widgets");
        a = new BoxWidget(log, "a", Rect{10, 10, 100, 80}, RGB(255, 0, 0));
        b = new BoxWidget(log, "b", Rect{50, 30, 100, 80}, RGB(0, 255, 0));
        container->addWidget(a);
        container->addWidget(b);
        settle();
    }
    void TearDown() override
    {
        host.reset();
        ToolkitTest::TearDown();
    }
    HWND hwnd() const { return container->getHWND(); }
    void send(UINT message, WPARAM wParam, int x, int y)
    {
        SendMessageW(hwnd(), message, wParam, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    }

    std::unique_ptr<PanelHost> host;
    ContainerPanel* container = nullptr;
    BoxWidget* a = nullptr;
    BoxWidget* b = nullptr;
    std::vector<Event> log;
};

TEST_F(ContainerPanelTest, MadeAsAVisibleChildWithTheNoListenerId)
{
    EXPECT_EQ(container->getId(), 0x0FFFFFFF);
    EXPECT_EQ(GetDlgCtrlID(hwnd()), 0);
    EXPECT_EQ(GetWindowLongW(hwnd(), GWL_STYLE) & (WS_CHILD | WS_VISIBLE), WS_CHILD | WS_VISIBLE);
    EXPECT_EQ(korvex::KVX::NativeBaseObject::fromHWND(hwnd()), container);
}

TEST_F(ContainerPanelTest, OverlappingWidgetsBothHoverButOnlyTheFirstIsPressedDraggedAndReleased)
{
    kxInjectMouseMove(hwnd(), 60, 40);
    settle();
    kxInjectMouseButton(hwnd(), 60, 40, KX_MOUSE_LEFT, TRUE);
    settle();
    // Out of both widgets, still over the panel: the captured widget gets it all.
    kxInjectMouseMove(hwnd(), 180, 130);
    settle();
    kxInjectMouseButton(hwnd(), 180, 130, KX_MOUSE_LEFT, FALSE);
    settle();
    const std::vector<Event> expected = {
        {"a", "hover", 60, 40, -1, 0}, {"b", "hover", 60, 40, -1, 0},  {"a", "down", 60, 40, 0, 0},
        {"a", "drag", 180, 130, 0, 0}, {"a", "up", 180, 130, 0, 0},
    };
    EXPECT_EQ(distinct(log), expected);
    EXPECT_EQ(container->getCapturedWidget(), nullptr);

    // With nobody captured a release and a drag do nothing.
    log.clear();
    send(WM_LBUTTONUP, 0, 60, 40);
    send(WM_MOUSEMOVE, MK_LBUTTON, 60, 40);
    EXPECT_TRUE(log.empty());
}

TEST_F(ContainerPanelTest, RightPressWithLeftHeldReportsButtonOneAndTheLeftReleaseButtonZero)
{
    kxInjectMouseButton(hwnd(), 20, 20, KX_MOUSE_LEFT, TRUE);
    settle();
    kxInjectMouseButton(hwnd(), 20, 20, KX_MOUSE_RIGHT, TRUE);
    settle();
    kxInjectMouseButton(hwnd(), 20, 20, KX_MOUSE_LEFT, FALSE);
    settle();
    // The capture went with the left release: the right one reaches nobody.
    kxInjectMouseButton(hwnd(), 20, 20, KX_MOUSE_RIGHT, FALSE);
    settle();
    const std::vector<Event> expected = {
        {"a", "down", 20, 20, 0, 0},
        {"a", "down", 20, 20, 1, 0},
        {"a", "up", 20, 20, 0, 0},
    };
    EXPECT_EQ(pressesAndReleases(log), expected);
}

TEST_F(ContainerPanelTest, ButtonsAndModifiersComeFromTheMessages)
{
    struct Case {
        UINT message;
        WPARAM wParam;
        int x, y;
        Event expected;
    };
    const Case cases[] = {
        {WM_MOUSEMOVE, 0, 20, 20, {"a", "hover", 20, 20, -1, 0}},
        {WM_MOUSEMOVE, MK_SHIFT, 20, 20, {"a", "hover", 20, 20, -1, 2}},
        {WM_MOUSEMOVE, MK_CONTROL, 20, 20, {"a", "hover", 20, 20, -1, 4}},
        {WM_MOUSEMOVE, MK_XBUTTON1, 20, 20, {"a", "hover", 20, 20, -1, 8}},
        {WM_MOUSEMOVE, MK_SHIFT | MK_CONTROL | MK_XBUTTON1, 20, 20, {"a", "hover", 20, 20, -1, 14}},
        // Presses take the button from the held buttons, the middle one winning.
        {WM_MBUTTONDOWN, MK_MBUTTON, 20, 20, {"a", "down", 20, 20, 2, 0}},
        {WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, 20, 20, {"a", "down", 20, 20, 1, 4}},
        {WM_LBUTTONDOWN, MK_LBUTTON | MK_MBUTTON, 20, 20, {"a", "down", 20, 20, 2, 0}},
        {WM_LBUTTONDOWN, MK_LBUTTON | MK_RBUTTON | MK_SHIFT, 20, 20, {"a", "down", 20, 20, 1, 2}},
        // Drags of the captured widget: the last held button in the order left, right,
        // middle; coordinates are signed.
        {WM_MOUSEMOVE, MK_LBUTTON, -5, -7, {"a", "drag", -5, -7, 0, 0}},
        {WM_MOUSEMOVE, MK_RBUTTON, 30, 30, {"a", "drag", 30, 30, 1, 0}},
        {WM_MOUSEMOVE, MK_LBUTTON | MK_RBUTTON, 30, 30, {"a", "drag", 30, 30, 1, 0}},
        {WM_MOUSEMOVE, MK_LBUTTON | MK_MBUTTON | MK_SHIFT, 30, 30, {"a", "drag", 30, 30, 2, 2}},
        // Releases take the button from the message.
        {WM_MBUTTONUP, MK_LBUTTON, 190, 140, {"a", "up", 190, 140, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        log.clear();
        send(c.message, c.wParam, c.x, c.y);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0], c.expected);
    }
    for (UINT up : {static_cast<UINT>(WM_LBUTTONUP), static_cast<UINT>(WM_RBUTTONUP)}) {
        send(WM_LBUTTONDOWN, MK_LBUTTON, 20, 20);
        log.clear();
        send(up, 0, 20, 20);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].button, up == WM_LBUTTONUP ? 0 : 1);
    }
}

TEST_F(ContainerPanelTest, PressOverNoWidgetLeavesTheCaptureAsItWas)
{
    send(WM_LBUTTONDOWN, MK_LBUTTON, 20, 20);
    send(WM_LBUTTONDOWN, MK_LBUTTON, 190, 5);
    EXPECT_EQ(container->getCapturedWidget(), a);
    send(WM_LBUTTONUP, 0, 190, 5);
    const std::vector<Event> expected = {{"a", "down", 20, 20, 0, 0}, {"a", "up", 190, 5, 0, 0}};
    EXPECT_EQ(log, expected);
}

TEST_F(ContainerPanelTest, WidgetAskingForRedrawHasThePanelRepainted)
{
    struct Case {
        const char* what;
        UINT message;
        WPARAM wParam;
    };
    const Case cases[] = {
        {"press", WM_LBUTTONDOWN, MK_LBUTTON},
        {"drag", WM_MOUSEMOVE, MK_LBUTTON},
        {"release", WM_LBUTTONUP, 0},
    };
    for (bool redraw : {false, true}) {
        a->redraw = redraw;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (redraw ? " asking for redraw" : ""));
            settle();
            ASSERT_FALSE(GetUpdateRect(hwnd(), nullptr, FALSE));
            send(c.message, c.wParam, 20, 20);
            RECT update{};
            EXPECT_EQ(GetUpdateRect(hwnd(), &update, FALSE) != FALSE, redraw);
            if (redraw) {
                EXPECT_EQ(update.right - update.left, 200);
                EXPECT_EQ(update.bottom - update.top, 150);
            }
        }
    }
}

TEST_F(ContainerPanelTest, RemovingAWidget)
{
    std::vector<Event> otherLog;
    BoxWidget stranger(otherLog, "stranger", Rect{0, 0, 200, 150});
    send(WM_LBUTTONDOWN, MK_LBUTTON, 20, 20);
    container->removeWidget(&stranger);
    EXPECT_EQ(container->getWidgets(), (std::vector<Widget*>{a, b}));
    EXPECT_EQ(container->getCapturedWidget(), a);

    // The captured widget goes: the capture goes with it, and its release reaches
    // nobody (the remover owns the widget now and may have deleted it).
    container->removeWidget(a);
    delete a;
    a = nullptr;
    EXPECT_EQ(container->getWidgets(), (std::vector<Widget*>{b}));
    EXPECT_EQ(container->getCapturedWidget(), nullptr);
    log.clear();
    send(WM_MOUSEMOVE, MK_LBUTTON, 60, 40);
    send(WM_LBUTTONUP, 0, 60, 40);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(otherLog.empty());
}

// Widget code may take widgets out of the panel and delete them, itself included, from
// inside its own event: the panel asks nothing more of a widget that has gone, and the
// round of hovers still reaches every widget that stays.
TEST_F(ContainerPanelTest, WidgetsTakenOutAndDeletedDuringAnEvent)
{
    // On one kind of event, takes the victim (itself unless told otherwise) out of the
    // panel and deletes it; it asks for a redraw after every event.
    class Taking : public BoxWidget {
    public:
        Taking(std::vector<Event>& log, ContainerPanel* panel, const char* on, int* deletions)
            : BoxWidget(log, "taking", Rect{10, 10, 100, 80}, RGB(0, 0, 0), deletions), _panel(panel), _on(on)
        {
            redraw = true;
        }
        void hover(Point p, int m) override { BoxWidget::hover(p, m), take("hover"); }
        void mouseDown(Point p, int b, int m) override { BoxWidget::mouseDown(p, b, m), take("down"); }
        void mouseUp(Point p, int b, int m) override { BoxWidget::mouseUp(p, b, m), take("up"); }
        void drag(Point p, int b, int m) override { BoxWidget::drag(p, b, m), take("drag"); }
        Widget* victim = this;

    private:
        void take(const std::string& what)
        {
            if (what != _on || victim == nullptr)
                return;
            Widget* going = victim;
            victim = nullptr;  // before the delete, which may be of this widget
            _panel->removeWidget(going);
            delete going;
        }
        ContainerPanel* _panel;
        std::string _on;
    };
    // Itself on its press, drag or release; on a hover, the widget in front of it.
    for (const char* on : {"down", "drag", "up", "hover"}) {
        SCOPED_TRACE(testing::Message() << "on " << on);
        const bool itself = std::string(on) != "hover";
        int deletions = 0;
        auto* taking = new Taking(log, container, on, &deletions);
        auto* other = new BoxWidget(log, "other", Rect{10, 10, 100, 80}, RGB(0, 0, 0), &deletions);
        container->removeWidget(a);
        container->removeWidget(b);
        if (itself) {
            container->addWidget(taking);
            container->addWidget(other);
        } else {
            taking->victim = other;
            container->addWidget(other);
            container->addWidget(taking);
        }
        container->addWidget(a);
        container->addWidget(b);
        settle();
        log.clear();
        send(WM_MOUSEMOVE, 0, 20, 20);
        send(WM_LBUTTONDOWN, MK_LBUTTON, 20, 20);
        send(WM_MOUSEMOVE, MK_LBUTTON, 25, 25);
        send(WM_LBUTTONUP, 0, 25, 25);

        EXPECT_EQ(deletions, 1);
        const std::string gone = itself ? "taking" : "other";
        const auto last = std::find_if(log.rbegin(), log.rend(), [&](const Event& e) { return e.widget == gone; });
        ASSERT_NE(last, log.rend());
        EXPECT_EQ(last->what, on) << "the deleted widget was called after it went";
        EXPECT_EQ(std::count(log.begin(), log.end(), Event{"a", "hover", 20, 20, -1, 0}), 1);
        EXPECT_EQ(container->getWidgets(), (std::vector<Widget*>{itself ? other : taking, a, b}));
        EXPECT_EQ(container->getCapturedWidget(), nullptr);
        Widget* left = container->getWidgets().front();
        container->removeWidget(left);
        delete left;
    }
}

// The panel holds one use of its picture: a picture it replaces goes back to the cache,
// which loads the file again when it is asked for next.
TEST_F(ContainerPanelTest, ReplacedBackgroundPictureGoesBackToTheCache)
{
    const std::wstring first = writePicturePng("replaced-first", 8, 8, PngBlock{0, 0, 0, 0, 255, 0, 0, 255});
    const std::wstring second = writePicturePng("replaced-second", 8, 8, PngBlock{0, 0, 0, 0, 0, 0, 255, 255});
    ImageManager* cache = ImageManager::getInstance();
    container->setBackgroundImage(cache->getImage(first));
    container->setBackgroundImage(cache->getImage(second));
    // The same picture given again is still held once.
    container->setBackgroundImage(container->getBackgroundImage());
    ASSERT_TRUE(container->getBackgroundImage()->isLoaded());

    // The first file changes on disk: only a picture that went back is loaded anew.
    writePicturePng("replaced-first", 8, 8, PngBlock{0, 0, 0, 0, 0, 255, 0, 255});
    Image* again = cache->getImage(first);
    container->setBackgroundImage(again);
    InvalidateRect(hwnd(), nullptr, TRUE);
    settle();
    EXPECT_EQ(kxGetWindowPixel(hwnd(), 150, 3), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(kxGetWindowPixel(hwnd(), 3, 3), RGB(0, 254, 0)) << "the replaced picture stayed in the cache";

    // Taken off the panel, the last one goes back too: the cache reads the file again.
    container->setBackgroundImage(nullptr);
    writePicturePng("replaced-first", 8, 8, PngBlock{0, 0, 0, 0, 0, 0, 255, 255});
    container->setBackgroundImage(cache->getImage(first));
    InvalidateRect(hwnd(), nullptr, TRUE);
    settle();
    EXPECT_EQ(kxGetWindowPixel(hwnd(), 3, 3), RGB(0, 0, 254));
}

TEST_F(ContainerPanelTest, DestructionDeletesTheWidgetsOnce)
{
    int deletions = 0;
    container->addWidget(new BoxWidget(log, "c", Rect{0, 0, 5, 5}, RGB(0, 0, 0), &deletions));
    container->addWidget(new BoxWidget(log, "d", Rect{0, 0, 5, 5}, RGB(0, 0, 0), &deletions));
    DestroyWindow(hwnd());
    EXPECT_EQ(deletions, 2);
    host.reset();
    EXPECT_EQ(deletions, 2);
}

TEST_F(ContainerPanelTest, WidgetsAreDrawnInListOrderOverTheBackground)
{
    InvalidateRect(hwnd(), nullptr, TRUE);
    settle();
    keepPicture(host->windowHwnd(), "container-widgets");
    EXPECT_EQ(kxGetWindowPixel(hwnd(), 20, 20), RGB(255, 0, 0));
    EXPECT_EQ(kxGetWindowPixel(hwnd(), 60, 40), RGB(0, 255, 0));  // b over a
    EXPECT_EQ(kxGetWindowPixel(hwnd(), 190, 140), GetSysColor(COLOR_BTNFACE));
}

// The picture is blended at the panel's size, or at its own where it is smaller (the
// blend cannot read beyond the picture).
TEST_F(ContainerPanelTest, BackgroundPictureSmallerThanThePanelIsDrawnAtItsOwnSize)
{
    container->removeWidget(a);
    container->removeWidget(b);
    delete a;
    delete b;
    a = b = nullptr;
    const std::wstring path = writePicturePng("container-background", 40, 30, PngBlock{0, 0, 0, 0, 0, 0, 255, 255});
    Image* image = ImageManager::getInstance()->getImage(path);
    ASSERT_TRUE(image->isLoaded());
    container->setBackgroundImage(image);
    EXPECT_EQ(container->getBackgroundImage(), image);
    InvalidateRect(hwnd(), nullptr, TRUE);
    settle();
    keepPicture(host->windowHwnd(), "container-background");
    const DWORD picture = RGB(0, 0, 254);  // 255 x 255 / 256
    EXPECT_EQ(kxGetWindowPixel(hwnd(), 0, 0), picture);
    EXPECT_EQ(kxGetWindowPixel(hwnd(), 39, 29), picture);
    EXPECT_EQ(kxGetWindowPixel(hwnd(), 40, 10), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(kxGetWindowPixel(hwnd(), 10, 30), GetSysColor(COLOR_BTNFACE));
}

}  // namespace
