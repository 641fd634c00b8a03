// The panel: notifications brought back to the toolkit control that sent them, and
// only to a wrapped control directly inside the panel; its background.
#include <gtest/gtest.h>

#include <vector>

#include "PanelHost.h"
#include "gui/Application.h"
#include "gui/NativeControl.h"
#include "kx/WindowPresenter.h"

using korvex::KVX::Application;
using korvex::KVX::NativeControl;
using korvex::KVX::Panel;
using korvex::KVX::Point;
using korvex::KVX::Size;

namespace {

struct Note {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// A wrapped control of any native class that notes what its parent hands it.
class NotingControl : public NativeControl {
public:
    NotingControl(HWND parentWindow, const wchar_t* nativeClass, Point position, Size size, std::vector<Note>& notes)
        : NativeControl(nullptr, position, size, L"noting", 7), _notes(notes)
    {
        createControl(parentWindow, nativeClass, L"", WS_CHILD | WS_VISIBLE, Application::getDefaultExStyle(), true);
    }
    // Records every message and answers 0, so a test sees exactly what was handed over and in what
    // order.
    int handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        _notes.push_back(Note{message, wParam, lParam});
        return 0;
    }

private:
    std::vector<Note>& _notes;
};

class PanelTest : public ToolkitTest {};

TEST_F(PanelTest, ClickOnAButtonReachesItsObjectWithTheCommandParameters)
{
    PanelHost host;
    std::vector<Note> notes;
    auto* button = new NotingControl(host.panelHwnd(), L"BUTTON", Point{20, 20}, Size{80, 30}, notes);
    settle();
    // The point is the middle of the 80 by 30 button. The click runs through the button's own
    // handling, which sends WM_COMMAND to the panel; settle() lets that happen before the notes
    // are read.
    kxInjectClick(button->getHWND(), 40, 15);
    settle();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].message, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(HIWORD(notes[0].wParam), BN_CLICKED);
    EXPECT_EQ(notes[0].lParam, reinterpret_cast<LPARAM>(button->getHWND()));
}

TEST_F(PanelTest, TrackbarScrollReachesItsObject)
{
    PanelHost host;
    std::vector<Note> notes;
    auto* slider = new NotingControl(host.panelHwnd(), TRACKBAR_CLASSW, Point{20, 60}, Size{200, 30}, notes);
    settle();
    // A new trackbar has its thumb at the left end, so a click at 180 of 200 pixels lands on the
    // channel to the right of it and makes the control scroll.
    kxInjectClick(slider->getHWND(), 180, 15);
    settle();
    // How many scroll messages a click brings is left open, but at least one must come, or the
    // loop would pass without checking anything.
    ASSERT_FALSE(notes.empty());
    for (const Note& note : notes) {
        EXPECT_EQ(note.message, static_cast<UINT>(WM_HSCROLL));
        EXPECT_EQ(note.lParam, reinterpret_cast<LPARAM>(slider->getHWND()));
    }
}

// A window whose user data holds a toolkit object but which is not a wrapped control
// directly inside the panel gets nothing handed to that object: its user data may be
// anything (a foreign control's, another toolkit class's object).
TEST_F(PanelTest, OnlyWrappedControlsInsideThePanelAreTrusted)
{
    PanelHost host;
    PanelHost other;
    std::vector<Note> decoyNotes;
    std::vector<Note> otherNotes;
    // A plain button of the panel whose user data points at a live toolkit object.
    auto* decoy = new NotingControl(other.panelHwnd(), L"STATIC", Point{0, 0}, Size{10, 10}, decoyNotes);
    HWND foreign = CreateWindowExW(0, L"BUTTON", L"plain", WS_CHILD | WS_VISIBLE, 20, 20, 80, 30, host.panelHwnd(),
                                   nullptr, nullptr, nullptr);
    // Pointing at a live object keeps a wrong hand-over visible: it would end up in decoyNotes.
    SetWindowLongPtrW(foreign, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(decoy));
    // A wrapped control of another panel.
    auto* elsewhere = new NotingControl(other.panelHwnd(), L"BUTTON", Point{20, 20}, Size{80, 30}, otherNotes);
    settle();

    kxInjectClick(foreign, 40, 15);
    settle();
    struct Sender {
        const char* what;
        LPARAM lParam;
    };
    // The first two senders fail in one respect each: one isn't wrapped, the other is wrapped but
    // sits in a different panel. A menu's WM_COMMAND carries 0 in lParam.
    const Sender senders[] = {
        {"a plain child", reinterpret_cast<LPARAM>(foreign)},
        {"a wrapped control of another panel", reinterpret_cast<LPARAM>(elsewhere->getHWND())},
        {"the toolkit window holding the panel", reinterpret_cast<LPARAM>(host.windowHwnd())},
        {"the panel itself", reinterpret_cast<LPARAM>(host.panelHwnd())},
        {"no window (a menu)", 0},
        {"a handle that names no window", 0x7FFF1234},
    };
    for (const Sender& sender : senders) {
        SCOPED_TRACE(sender.what);
        // SendMessageW returns only after the panel has handled the message, so the notes can be
        // checked without another settle().
        SendMessageW(host.panelHwnd(), WM_COMMAND, MAKEWPARAM(3, BN_CLICKED), sender.lParam);
        SendMessageW(host.panelHwnd(), WM_HSCROLL, TB_LINEDOWN, sender.lParam);
    }
    EXPECT_TRUE(decoyNotes.empty());
    EXPECT_TRUE(otherNotes.empty());
    // `other` is declared after `host` and so destroyed first, taking the decoy's window with it;
    // clearing the user data keeps the plain button from pointing at the decoy during that
    // teardown.
    SetWindowLongPtrW(foreign, GWLP_USERDATA, 0);
}

TEST_F(PanelTest, BackgroundFillsTheStoredSizeOnlyWhenSet)
{
    PanelHost host(Size{120, 80});
    const DWORD face = GetSysColor(COLOR_BTNFACE);
    Picture plain = pictureOf(host.panelHwnd());
    // Building the expected picture from the measured size keeps differences() from returning its
    // size-mismatch count, so the 0 speaks only about colour.
    EXPECT_EQ(plain.differences(Picture{plain.width, plain.height,
                                        std::vector<DWORD>(plain.pixels.size(), face)}),
              0);

    const float blue[4] = {0, 0, 1, 255};
    host.panel()->setBackground(blue);
    EXPECT_TRUE(host.panel()->hasBackground());
    EXPECT_EQ(host.panel()->getBackground()[2], 1.0f);
    EXPECT_EQ(host.panel()->getBackground()[3], 255.0f);
    // Requests the repaint explicitly, so the test doesn't rest on setBackground doing so.
    InvalidateRect(host.panelHwnd(), nullptr, TRUE);
    settle();
    keepPicture(host.windowHwnd(), "panel-blue");
    Picture filled = pictureOf(host.panelHwnd());
    ASSERT_EQ(filled.width, 120);
    ASSERT_EQ(filled.height, 80);
    EXPECT_EQ(filled.differences(Picture{120, 80, std::vector<DWORD>(filled.pixels.size(), RGB(0, 0, 255))}), 0);
}

TEST_F(PanelTest, BackgroundBytesAreTruncatedTimes255)
{
    PanelHost host(Size{40, 30});
    const float colour[4] = {0.5f, 0.999f, 0.2f, 255};
    host.panel()->setBackground(colour);
    InvalidateRect(host.panelHwnd(), nullptr, TRUE);
    settle();
    // 0.5 * 255 = 127.5 becomes 127, 0.999 * 255 = 254.745 becomes 254 and 0.2 * 255 gives 51;
    // rounding to nearest would give 128 and 255 for the first two.
    EXPECT_EQ(kxGetWindowPixel(host.panelHwnd(), 5, 5), RGB(127, 254, 51));
}

TEST_F(PanelTest, ListenersGetIdsFromOneAndUnknownIdsAreRefused)
{
    PanelHost host;
    korvex::KVX::PanelListener first, second;
    EXPECT_EQ(host.panel()->addListener(&first), 1);
    EXPECT_EQ(host.panel()->addListener(&second), 2);
    EXPECT_TRUE(host.panel()->removeListener(1));
    EXPECT_FALSE(host.panel()->removeListener(1));
    EXPECT_FALSE(host.panel()->removeListener(9));
    // The id 1 given up above isn't handed out again, even to the same listener: numbering goes on
    // from 2 to 3.
    EXPECT_EQ(host.panel()->addListener(&first), 3);
}

TEST_F(PanelTest, PanelWindowIsAPlainVisibleChildWithoutId)
{
    PanelHost host;
    EXPECT_EQ(GetWindowLongW(host.panelHwnd(), GWL_STYLE) & (WS_CHILD | WS_VISIBLE), WS_CHILD | WS_VISIBLE);
    // The native control id stays 0 although the panel was made with 77; that number comes back
    // from the toolkit object's getId() instead.
    EXPECT_EQ(GetDlgCtrlID(host.panelHwnd()), 0);
    EXPECT_EQ(host.panel()->getId(), 77);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(host.panelHwnd(), GWL_EXSTYLE)), Application::getDefaultExStyle());
    wchar_t text[32] = {};
    GetWindowTextW(host.panelHwnd(), text, 32);
    EXPECT_STREQ(text, L"panel");
    EXPECT_EQ(korvex::KVX::NativeBaseObject::fromHWND(host.panelHwnd()), host.panel());
}

}  // namespace
