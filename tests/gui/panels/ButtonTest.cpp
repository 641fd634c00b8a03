// Push buttons and labels: creation, the listeners (order, ids, duplicates, changes and
// the window's destruction from inside a call), deletion when the window goes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "PanelHost.h"
#include "gui/NativeButton.h"
#include "gui/NativeStaticText.h"

using korvex::KVX::NativeButton;
using korvex::KVX::NativeStaticText;
using korvex::KVX::Point;
using korvex::KVX::Size;

namespace {

// What a button's deletion saw of its native window.
struct Deletion {
    int count = 0;
    LONG_PTR userData = -1;
    LONG_PTR windowProc = 0;
    LONG_PTR classProc = 0;
};

class CountedButton : public NativeButton {
public:
    CountedButton(HWND parentWindow, Deletion& deletion, bool checkBox = false)
        : NativeButton(nullptr, parentWindow, Point{20.9f, 30.7f}, Size{90.5f, 28.2f}, L"Press", checkBox, L"press",
                       1005),
          _deletion(deletion)
    {
    }
    ~CountedButton() override
    {
        ++_deletion.count;
        _deletion.userData = GetWindowLongPtrW(getHWND(), GWLP_USERDATA);
        _deletion.windowProc = GetWindowLongPtrW(getHWND(), GWLP_WNDPROC);
        _deletion.classProc = static_cast<LONG_PTR>(GetClassLongPtrW(getHWND(), GCLP_WNDPROC));
    }

private:
    Deletion& _deletion;
};

class ButtonTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        host = std::make_unique<PanelHost>();
        button = new CountedButton(host->panelHwnd(), deletion);
    }
    void TearDown() override
    {
        host.reset();
        ToolkitTest::TearDown();
    }
    void click(NativeButton* target)
    {
        kxInjectClick(target->getHWND(), 10, 10);
        settle();
    }

    std::unique_ptr<PanelHost> host;
    Deletion deletion;
    Deletion otherDeletion;
    CountedButton* button = nullptr;  // owned by its window
};

TEST_F(ButtonTest, MadeAsAFontedVisibleChildWithTruncatedGeometry)
{
    RECT r{};
    GetWindowRect(button->getHWND(), &r);
    MapWindowPoints(nullptr, host->panelHwnd(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(r.right - r.left, 90);
    EXPECT_EQ(r.bottom - r.top, 28);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(button->getHWND(), GWL_STYLE)), 0x50000000u);
    EXPECT_EQ(reinterpret_cast<HGDIOBJ>(SendMessageW(button->getHWND(), WM_GETFONT, 0, 0)),
              GetStockObject(DEFAULT_GUI_FONT));
    EXPECT_EQ(GetDlgCtrlID(button->getHWND()), 0);
    EXPECT_EQ(button->getId(), 1005);
    EXPECT_TRUE(korvex::KVX::NativeControl::isWrappedControl(button->getHWND()));
    EXPECT_FALSE(korvex::KVX::NativeControl::isWrappedControl(host->panelHwnd()));

    button->setPosition(5.99f, 6.5f);
    button->setSize(40.7f, 20.2f);
    GetWindowRect(button->getHWND(), &r);
    MapWindowPoints(nullptr, host->panelHwnd(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 6);
    EXPECT_EQ(r.right - r.left, 40);
    EXPECT_EQ(r.bottom - r.top, 20);
    EXPECT_EQ(button->getSize().width, 40.7f);
}

TEST_F(ButtonTest, CheckBoxFlagMakesAnAutomaticCheckBox)
{
    button->show(false);
    auto* box = new CountedButton(host->panelHwnd(), otherDeletion, true);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(box->getHWND(), GWL_STYLE)), 0x50000003u);
    std::vector<Press> log;
    PressLog listener(log, 1);
    box->addListener(&listener);
    click(box);
    EXPECT_EQ(SendMessageW(box->getHWND(), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(log, (std::vector<Press>{{1, 1005}}));
}

TEST_F(ButtonTest, ListenersAreCalledInOrderWithTheControlIdAndTwiceWhenAddedTwice)
{
    std::vector<Press> log;
    PressLog first(log, 1), second(log, 2);
    EXPECT_EQ(button->addListener(&first), 1);
    EXPECT_EQ(button->addListener(&second), 2);
    EXPECT_EQ(button->addListener(&first), 3);
    click(button);
    EXPECT_EQ(log, (std::vector<Press>{{1, 1005}, {2, 1005}, {1, 1005}}));

    log.clear();
    EXPECT_TRUE(button->removeListener(1));
    EXPECT_FALSE(button->removeListener(1));
    EXPECT_FALSE(button->removeListener(42));
    EXPECT_EQ(button->addListener(&second), 4);
    click(button);
    EXPECT_EQ(log, (std::vector<Press>{{2, 1005}, {1, 1005}, {2, 1005}}));
}

TEST_F(ButtonTest, OnlyTheClickNotificationNotifies)
{
    std::vector<Press> log;
    PressLog listener(log, 1);
    button->addListener(&listener);
    // The message number is not looked at, the notification code is.
    EXPECT_EQ(button->handleMessage(WM_HSCROLL, MAKEWPARAM(0, BN_CLICKED), 0), 0);
    EXPECT_EQ(button->handleMessage(WM_COMMAND, MAKEWPARAM(0, BN_SETFOCUS), 0), 0);
    EXPECT_EQ(log, (std::vector<Press>{{1, 1005}}));
}

TEST_F(ButtonTest, ListenerChangesDuringACallTakeEffectAsTheyHappen)
{
    std::vector<Press> log;
    PressLog first(log, 1), second(log, 2), late(log, 3);
    int secondId = 0;
    first.then = [&] {
        button->removeListener(secondId);  // removed before its turn: skipped
        button->addListener(&late);        // added meanwhile: waits for the next click
        first.then = nullptr;
    };
    button->addListener(&first);
    secondId = button->addListener(&second);
    click(button);
    EXPECT_EQ(log, (std::vector<Press>{{1, 1005}}));
    log.clear();
    click(button);
    EXPECT_EQ(log, (std::vector<Press>{{1, 1005}, {3, 1005}}));
}

TEST_F(ButtonTest, ListenerThatDestroysTheWindowEndsTheLoopAndTheButtonGoesOnceAfterIt)
{
    std::vector<Press> log;
    PressLog closer(log, 1), after(log, 2);
    int idSeenAfterDestruction = 0;
    closer.then = [&] {
        host->destroy();
        // The window is gone, the object still runs this call.
        EXPECT_EQ(deletion.count, 0);
        idSeenAfterDestruction = button->getId();
    };
    button->addListener(&closer);
    button->addListener(&after);
    kxInjectClick(button->getHWND(), 10, 10);
    settle();
    EXPECT_FALSE(host->alive());
    EXPECT_EQ(log, (std::vector<Press>{{1, 1005}}));
    EXPECT_EQ(idSeenAfterDestruction, 1005);
    EXPECT_EQ(deletion.count, 1);
    EXPECT_EQ(deletion.userData, 0);
}

TEST_F(ButtonTest, WindowDestructionDeletesOnceAndLeavesTheClassProcedure)
{
    HWND hwnd = button->getHWND();
    EXPECT_NE(GetWindowLongPtrW(hwnd, GWLP_WNDPROC), static_cast<LONG_PTR>(GetClassLongPtrW(hwnd, GCLP_WNDPROC)));
    DestroyWindow(hwnd);
    EXPECT_EQ(deletion.count, 1);
    EXPECT_EQ(deletion.userData, 0);
    EXPECT_EQ(deletion.windowProc, deletion.classProc);
    host->destroy();
    settle();
    EXPECT_EQ(deletion.count, 1);
}

TEST_F(ButtonTest, EnablingGoesToTheNativeWindow)
{
    button->setEnabled(false);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(IsWindowEnabled(button->getHWND()));
    button->setEnabled(true);
    EXPECT_TRUE(button->isEnabled());
    button->show(false);
    EXPECT_FALSE(IsWindowVisible(button->getHWND()));
    button->show(true);
    EXPECT_TRUE(IsWindowVisible(button->getHWND()));
}

TEST_F(ButtonTest, LabelShowsItsTextInTheDefaultFont)
{
    auto* label = new NativeStaticText(nullptr, host->panelHwnd(), Point{10, 100}, Size{150, 20}, L"Ready", L"status",
                                       9);
    wchar_t text[32] = {};
    GetWindowTextW(label->getHWND(), text, 32);
    EXPECT_STREQ(text, L"Ready");
    label->setText(L"Recording");
    GetWindowTextW(label->getHWND(), text, 32);
    EXPECT_STREQ(text, L"Recording");
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(label->getHWND(), GWL_STYLE)), 0x50000000u);
    EXPECT_EQ(reinterpret_cast<HGDIOBJ>(SendMessageW(label->getHWND(), WM_GETFONT, 0, 0)),
              GetStockObject(DEFAULT_GUI_FONT));
    EXPECT_EQ(korvex::KVX::NativeBaseObject::fromHWND(label->getHWND()), label);
}

}  // namespace
