// The popup menu: a chosen item handed to every listener with its command and text, a
// dismissed menu calling nobody, the menu shown at the point from the owner control,
// the checked and greyed state bits changed one at a time, and the counted lifetime.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "ControlParent.h"
#include "ControlTestHost.h"
#include "gui/NativeMenu.h"
#include "gui/NativeTextBox.h"
#include "kx/WindowTestAPI.h"

using korvex::KVX::NativeMenu;
using korvex::KVX::NativeTextBox;
using korvex::KVX::Point;
using korvex::KVX::Size;

namespace {

constexpr int kMenuId = 77;
enum : int { kOne = 10, kTwelve = 12, kThirteen = 13, kInner = 21 };

using Steps = std::vector<std::function<void()>>;

class MenuTest : public ::testing::Test {
public:
    void SetUp() override
    {
        owner = new NativeTextBox(nullptr, parent.hwnd(), Point{40, 30}, Size{120, 24}, L"", L"owner", 1);
        menu = new NativeMenu(L"context", kMenuId);
        menu->addItem(kOne, L"One");
        menu->addItem(kTwelve, L"Twelve");
        menu->addSeparator();
        menu->addItem(kThirteen, L"Thirteen");
        inner = new NativeMenu(L"inner", 78);
        inner->addItem(kInner, L"Inner");
        menu->addSubMenu(inner, L"More");
        for (Recorder& r : recorders)
            menu->addListener(&r);
        settle();
    }
    void TearDown() override
    {
        delete menu;
        // Its native menu went with the outer one's.
        delete inner;
    }
    RECT itemRect(UINT position) const
    {
        RECT r{};
        EXPECT_TRUE(GetMenuItemRect(nullptr, menu->getMenuHandle(), position, &r)) << "item " << position;
        return r;
    }
    std::function<void()> clickItem(UINT position)
    {
        return [this, position] { clickScreen(parent.hwnd(), itemRect(position)); };
    }
    static std::function<void()> key(UINT vk)
    {
        return [vk] {
            kxInjectKey(vk, TRUE, 0);
            kxInjectKey(vk, FALSE, 0);
        };
    }
    void popupWith(const Steps& steps, Point at = Point{5, 7})
    {
        Script script(steps);
        menu->popup(owner, at);
        EXPECT_TRUE(script.finished());
        settle();
        EXPECT_TRUE(popupMenus().empty());
    }
    static std::vector<Call> calls(int command, const std::wstring& text)
    {
        return eachListener(2, kMenuId, command, text);
    }
    UINT state(UINT command) const
    {
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_STATE;
        EXPECT_TRUE(GetMenuItemInfoW(menu->getMenuHandle(), command, FALSE, &info));
        return info.fState;
    }
    void setState(UINT command, UINT fState)
    {
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_STATE;
        info.fState = fState;
        ASSERT_TRUE(SetMenuItemInfoW(menu->getMenuHandle(), command, FALSE, &info));
    }

    ControlParent parent;
    std::vector<Call> log;
    Recorder recorders[2] = {{log, 1}, {log, 2}};
    NativeTextBox* owner = nullptr;
    NativeMenu* menu = nullptr;
    NativeMenu* inner = nullptr;
};

}  // namespace

TEST_F(MenuTest, ChosenItemIsReportedWithItsCommandAndText)
{
    struct Case {
        const char* what;
        std::function<Steps(MenuTest&)> steps;
        std::vector<Call> reported;
    };
    const Case cases[] = {
        {"click on the second item", [](MenuTest& t) { return Steps{t.clickItem(1)}; }, calls(kTwelve, L"Twelve")},
        {"keys", [](MenuTest&) { return Steps{key(VK_DOWN), key(VK_DOWN), key(VK_RETURN)}; },
         calls(kTwelve, L"Twelve")},
        {"item of the submenu", [](MenuTest&) { return Steps{key(VK_UP), key(VK_RIGHT), key(VK_RETURN)}; },
         calls(kInner, L"Inner")},
        {"escape", [](MenuTest&) { return Steps{key(VK_ESCAPE)}; }, {}},
        {"click outside", [](MenuTest& t) { return Steps{[&t] { kxInjectClick(t.parent.hwnd(), 380, 250); }}; }, {}},
        {"separator, then escape", [](MenuTest& t) { return Steps{t.clickItem(2), key(VK_ESCAPE)}; }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        popupWith(c.steps(*this));
        EXPECT_EQ(log, c.reported);
    }
}

TEST_F(MenuTest, ShownAtThePointFromTheOwnerControl)
{
    RECT ownerRect{};
    GetWindowRect(owner->getHWND(), &ownerRect);
    RECT shown{};
    popupWith({[&] {
                   ASSERT_EQ(popupMenus().size(), 1u);
                   GetWindowRect(popupMenus()[0], &shown);
               },
               key(VK_ESCAPE)},
              Point{5.9f, 7.6f});
    EXPECT_EQ(shown.left, ownerRect.left + 5);
    EXPECT_EQ(shown.top, ownerRect.top + 7);
}

TEST_F(MenuTest, CheckedAndEnabledChangeOnlyTheirOwnBit)
{
    struct Case {
        UINT before;
        std::function<void(NativeMenu&)> change;
        UINT after;
    };
    const Case cases[] = {
        {0, [](NativeMenu& m) { m.setItemChecked(kThirteen, true); }, MFS_CHECKED},
        {MFS_GRAYED, [](NativeMenu& m) { m.setItemChecked(kThirteen, true); }, MFS_GRAYED | MFS_CHECKED},
        {MFS_GRAYED | MFS_CHECKED, [](NativeMenu& m) { m.setItemChecked(kThirteen, false); }, MFS_GRAYED},
        {MFS_CHECKED, [](NativeMenu& m) { m.setItemChecked(kThirteen, true); }, MFS_CHECKED},
        {MFS_CHECKED, [](NativeMenu& m) { m.setItemEnabled(kThirteen, false); }, MFS_CHECKED | MFS_GRAYED},
        {MFS_CHECKED | MFS_GRAYED, [](NativeMenu& m) { m.setItemEnabled(kThirteen, true); }, MFS_CHECKED},
        {MFS_DEFAULT, [](NativeMenu& m) { m.setItemEnabled(kThirteen, false); }, MFS_DEFAULT | MFS_GRAYED},
        {MFS_DEFAULT | MFS_CHECKED, [](NativeMenu& m) { m.setItemChecked(kThirteen, false); }, MFS_DEFAULT},
        {0, [](NativeMenu& m) { m.setItemEnabled(kThirteen, true); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.before << " to " << c.after);
        setState(kThirteen, c.before);
        c.change(*menu);
        EXPECT_EQ(state(kThirteen), c.after);
        EXPECT_EQ(state(kTwelve), 0u) << "other items stay";
    }

    // By command the submenu's items are found too; a missing command changes nothing.
    menu->setItemChecked(kInner, true);
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STATE;
    ASSERT_TRUE(GetMenuItemInfoW(inner->getMenuHandle(), kInner, FALSE, &info));
    EXPECT_EQ(info.fState, static_cast<UINT>(MFS_CHECKED));
    menu->setItemEnabled(999, false);

    // A greyed item cannot be chosen.
    setState(kThirteen, 0);
    menu->setItemEnabled(kTwelve, false);
    log.clear();
    popupWith({clickItem(1), key(VK_ESCAPE)});
    EXPECT_TRUE(log.empty());
    menu->setItemEnabled(kTwelve, true);
    popupWith({clickItem(1)});
    EXPECT_EQ(log, calls(kTwelve, L"Twelve"));
}

namespace {

int menusDeleted = 0;

class CountedMenu : public NativeMenu {
public:
    using NativeMenu::NativeMenu;
    ~CountedMenu() override { ++menusDeleted; }
};

}  // namespace

TEST_F(MenuTest, TheLastReleaseDeletesTheMenuAfterTheRunningCall)
{
    menusDeleted = 0;
    auto* counted = new CountedMenu(L"counted", 5);
    HMENU handle = counted->getMenuHandle();
    counted->retain();
    counted->retain();
    counted->release();
    EXPECT_EQ(menusDeleted, 0);
    EXPECT_TRUE(IsMenu(handle));
    counted->release();
    EXPECT_EQ(menusDeleted, 1);
    EXPECT_FALSE(IsMenu(handle));

    // A listener that releases the menu it was called from: the menu stays until the
    // popup returns, the listeners after it are not called.
    menusDeleted = 0;
    counted = new CountedMenu(L"counted", 6);
    handle = counted->getMenuHandle();
    counted->addItem(kOne, L"One");
    std::vector<Call> calls;
    Recorder releasing(calls, 1);
    Recorder after(calls, 2);
    releasing.then = [&] {
        counted->release();
        EXPECT_EQ(menusDeleted, 0);
        EXPECT_TRUE(IsMenu(handle));
    };
    counted->addListener(&releasing);
    counted->addListener(&after);
    counted->retain();
    Script script({key(VK_DOWN), key(VK_RETURN)});
    counted->popup(owner, Point{5, 5});
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(menusDeleted, 1);
    EXPECT_FALSE(IsMenu(handle));
    EXPECT_EQ(calls, std::vector<Call>({Call{1, 6, kOne, L"One"}}));
}
