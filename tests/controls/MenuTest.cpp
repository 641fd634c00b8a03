// Menus: building and reading items, destroying with submenus, the menu bar in the
// non-client area, and the menu loop of the bar and of TrackPopupMenu driven by
// injected clicks and keys.
#include <gtest/gtest.h>

#include <algorithm>

#include <windows.h>

#include "ControlTestHost.h"
#include "PngImage.h"

namespace {

enum : UINT { kOpen = 101, kSave = 102, kQuit = 103, kRecent1 = 111, kRecent2 = 112, kAbout = 201, kGrayed = 104 };

// File (Open, Save, separator, Recent > (One, Two), Grayed, Quit) and Help (About).
struct MenuSet {
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    HMENU recent = CreatePopupMenu();
    HMENU help = CreatePopupMenu();
    MenuSet()
    {
        AppendMenuW(file, MF_STRING, kOpen, L"&Open\tCtrl+O");
        AppendMenuW(file, MF_STRING, kSave, L"&Save");
        AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(recent, MF_STRING, kRecent1, L"One");
        AppendMenuW(recent, MF_STRING, kRecent2, L"Two");
        AppendMenuW(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), L"&Recent");
        AppendMenuW(file, MF_STRING | MF_GRAYED, kGrayed, L"Grayed");
        AppendMenuW(file, MF_STRING, kQuit, L"&Quit");
        AppendMenuW(help, MF_STRING, kAbout, L"&About");
        AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
        AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help), L"&Help");
    }
};

// Menu commands (lParam 0) that reached the host.
std::vector<WORD> menuCommands(const Host& host)
{
    std::vector<WORD> out;
    for (const Note& n : host.notes) {
        if (n.msg == WM_COMMAND && n.lParam == 0) {
            EXPECT_EQ(HIWORD(n.wParam), 0) << "a menu command has notification code 0";
            out.push_back(LOWORD(n.wParam));
        }
    }
    return out;
}

int count(const Host& host, UINT msg)
{
    return static_cast<int>(host.only(msg).size());
}

RECT itemRect(HWND owner, HMENU menu, UINT position)
{
    RECT r{0, 0, 0, 0};
    EXPECT_TRUE(GetMenuItemRect(owner, menu, position, &r)) << "item " << position;
    return r;
}

// A click on item `position` of a popup menu shown by the running loop.
std::function<void()> clickItem(HWND host, HMENU menu, UINT position)
{
    return [host, menu, position] { clickScreen(host, itemRect(nullptr, menu, position)); };
}

// The mouse moved (with its buttons as they are) to the middle of item `position` of a
// popup menu shown by the running loop.
std::function<void()> hoverItem(HWND host, HMENU menu, UINT position)
{
    return [host, menu, position] {
        const POINT p = toClient(host, centre(itemRect(nullptr, menu, position)));
        kxInjectMouseMove(host, p.x, p.y);
    };
}

// TrackPopupMenu for menu, shown 100 by 60 pixels into the host window.
BOOL trackInHost(const Host& host, HMENU menu, UINT flags)
{
    RECT wr{};
    GetWindowRect(host.hwnd(), &wr);
    return TrackPopupMenu(menu, flags, wr.left + 100, wr.top + 60, 0, host.hwnd(), nullptr);
}

std::function<void()> key(UINT vk)
{
    return [vk] {
        kxInjectKey(vk, TRUE, 0);
        kxInjectKey(vk, FALSE, 0);
    };
}

std::wstring itemText(HMENU menu, UINT item, BOOL byPosition, UINT cch = 64)
{
    std::wstring buf(cch, L'#');
    MENUITEMINFOW mii{};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_STRING;
    mii.dwTypeData = buf.data();
    mii.cch = cch;
    if (!GetMenuItemInfoW(menu, item, byPosition, &mii)) {
        return L"<none>";
    }
    EXPECT_EQ(mii.cch, wcslen(buf.c_str())) << "cch is the length copied";
    return buf.c_str();
}

UINT itemState(HMENU menu, UINT item, BOOL byPosition)
{
    MENUITEMINFOW mii{};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_STATE;
    EXPECT_TRUE(GetMenuItemInfoW(menu, item, byPosition, &mii));
    return mii.fState;
}

}  // namespace

TEST(MenuItems, AppendedItemsReadBackByPositionAndByCommand)
{
    MenuSet m;
    ASSERT_NE(m.bar, nullptr);
    EXPECT_EQ(GetMenuItemCount(m.bar), 2);
    EXPECT_EQ(GetMenuItemCount(m.file), 6);
    EXPECT_EQ(GetSubMenu(m.bar, 0), m.file);
    EXPECT_EQ(GetSubMenu(m.file, 3), m.recent);
    EXPECT_EQ(GetMenuItemID(m.file, 1), kSave);
    EXPECT_EQ(GetMenuItemID(m.file, 3), UINT(-1)) << "a submenu item has no command";

    struct Case {
        HMENU menu;
        UINT item;
        BOOL byPosition;
        const wchar_t* text;
        UINT type;
        UINT state;
    };
    const Case cases[] = {
        {m.file, 0, TRUE, L"&Open\tCtrl+O", MFT_STRING, 0},
        {m.file, 2, TRUE, L"", MFT_SEPARATOR, 0},
        {m.file, 3, TRUE, L"&Recent", MFT_STRING, 0},
        {m.file, kGrayed, FALSE, L"Grayed", MFT_STRING, MFS_GRAYED},
        // By command the search goes down into the submenus.
        {m.bar, kRecent2, FALSE, L"Two", MFT_STRING, 0},
        {m.bar, kAbout, FALSE, L"&About", MFT_STRING, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "item " << c.item << (c.byPosition ? " by position" : " by command"));
        MENUITEMINFOW mii{};
        mii.cbSize = sizeof(mii);
        mii.fMask = MIIM_FTYPE | MIIM_STATE;
        ASSERT_TRUE(GetMenuItemInfoW(c.menu, c.item, c.byPosition, &mii));
        EXPECT_EQ(mii.fType, c.type);
        EXPECT_EQ(mii.fState, c.state);
        if (c.type != MFT_SEPARATOR) {
            EXPECT_EQ(itemText(c.menu, c.item, c.byPosition), c.text);
        }
    }

    // A short buffer takes cch - 1 characters and a terminating null; a null buffer
    // asks for the length.
    EXPECT_EQ(itemText(m.file, kOpen, FALSE, 4), L"&Op");
    MENUITEMINFOW len{};
    len.cbSize = sizeof(len);
    len.fMask = MIIM_STRING;
    ASSERT_TRUE(GetMenuItemInfoW(m.file, kOpen, FALSE, &len));
    EXPECT_EQ(len.cch, 12u);

    // Wrong record size, missing item, bad menu.
    MENUITEMINFOW bad{};
    bad.cbSize = sizeof(bad) - 4;
    bad.fMask = MIIM_STATE;
    EXPECT_FALSE(GetMenuItemInfoW(m.file, kOpen, FALSE, &bad));
    len.cbSize = sizeof(len);
    EXPECT_FALSE(GetMenuItemInfoW(m.file, 999, FALSE, &len));
    EXPECT_FALSE(GetMenuItemInfoW(m.file, 6, TRUE, &len));
    EXPECT_FALSE(AppendMenuW(reinterpret_cast<HMENU>(0x1234), MF_STRING, 1, L"x"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
    DestroyMenu(m.bar);
}

TEST(MenuItems, SetMenuItemInfoChangesStateAndText)
{
    MenuSet m;
    // The state alone, as a checked / disabled toggle sets it: by command, in a submenu.
    const struct {
        UINT state;
    } states[] = {{MFS_CHECKED}, {MFS_GRAYED}, {0}, {MFS_CHECKED | MFS_GRAYED}};
    for (const auto& s : states) {
        MENUITEMINFOW mii{};
        mii.cbSize = sizeof(mii);
        mii.fMask = MIIM_STATE;
        mii.fState = s.state;
        ASSERT_TRUE(SetMenuItemInfoW(m.bar, kRecent1, FALSE, &mii));
        EXPECT_EQ(itemState(m.recent, 0, TRUE), s.state);
        EXPECT_EQ(itemText(m.recent, 0, TRUE), L"One") << "the state mask leaves the text alone";
    }
    MENUITEMINFOW text{};
    text.cbSize = sizeof(text);
    text.fMask = MIIM_STRING;
    wchar_t renamed[] = L"Renamed";
    text.dwTypeData = renamed;
    ASSERT_TRUE(SetMenuItemInfoW(m.file, 1, TRUE, &text));
    EXPECT_EQ(itemText(m.file, kSave, FALSE), L"Renamed");
    EXPECT_EQ(itemState(m.file, kSave, FALSE), 0u);
    EXPECT_FALSE(SetMenuItemInfoW(m.file, 999, FALSE, &text));
    DestroyMenu(m.bar);
}

TEST(MenuItems, ByCommandACommandItemComesBeforeASubmenuOfTheSameId)
{
    // A submenu item's id is its handle's low half; a command item with that number
    // deeper down is still the one found by command.
    HMENU outer = CreatePopupMenu();
    HMENU first = CreatePopupMenu();
    HMENU second = CreatePopupMenu();
    const UINT clash = static_cast<UINT>(reinterpret_cast<uintptr_t>(first));
    AppendMenuW(second, MF_STRING, clash, L"Deep");
    AppendMenuW(outer, MF_POPUP, reinterpret_cast<UINT_PTR>(first), L"First");
    AppendMenuW(outer, MF_POPUP, reinterpret_cast<UINT_PTR>(second), L"Second");
    EXPECT_EQ(itemText(outer, clash, FALSE), L"Deep");
    // Without such a command the submenu item answers to its id.
    DeleteMenu(second, 0, MF_BYPOSITION);
    EXPECT_EQ(itemText(outer, clash, FALSE), L"First");
    DestroyMenu(outer);
}

TEST(MenuItems, DestroyMenuTakesItsSubmenus)
{
    MenuSet m;
    ASSERT_TRUE(DestroyMenu(m.bar));
    for (HMENU h : {m.bar, m.file, m.recent, m.help}) {
        EXPECT_FALSE(IsMenu(h));
    }
    EXPECT_FALSE(DestroyMenu(m.bar)) << "a stale handle fails";
    EXPECT_EQ(GetMenuItemCount(m.file), -1);

    // DeleteMenu destroys the submenu of the item, RemoveMenu leaves it.
    MenuSet n;
    ASSERT_TRUE(RemoveMenu(n.bar, 1, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(n.help));
    ASSERT_TRUE(DeleteMenu(n.file, 3, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(n.recent));
    EXPECT_EQ(GetMenuItemCount(n.file), 5);
    DestroyMenu(n.help);
    DestroyMenu(n.bar);

    // The bar of a window goes with the window.
    MenuSet w;
    {
        Host host;
        ASSERT_TRUE(SetMenu(host.hwnd(), w.bar));
    }
    EXPECT_FALSE(IsMenu(w.bar));
    EXPECT_FALSE(IsMenu(w.file));
}

TEST(MenuBar, SetMenuMakesRoomInTheNonClientAreaAndDrawsTheBar)
{
    Host host(360, 240);
    RECT before{};
    GetClientRect(host.hwnd(), &before);
    RECT windowBefore{};
    GetWindowRect(host.hwnd(), &windowBefore);
    MenuSet m;
    ASSERT_TRUE(SetMenu(host.hwnd(), m.bar));
    EXPECT_EQ(GetMenu(host.hwnd()), m.bar);
    kxRunUntilIdle(2000);

    RECT after{};
    GetClientRect(host.hwnd(), &after);
    RECT windowAfter{};
    GetWindowRect(host.hwnd(), &windowAfter);
    EXPECT_EQ(after.bottom, before.bottom - GetSystemMetrics(SM_CYMENU));
    EXPECT_EQ(windowAfter.bottom - windowAfter.top, windowBefore.bottom - windowBefore.top) << "the window keeps its size";

    // The bar lies between the caption and the client area; its items carry text.
    const RECT file = itemRect(host.hwnd(), m.bar, 0);
    const RECT help = itemRect(host.hwnd(), m.bar, 1);
    POINT clientOrigin{0, 0};
    ClientToScreen(host.hwnd(), &clientOrigin);
    EXPECT_EQ(file.bottom, clientOrigin.y);
    EXPECT_EQ(file.bottom - file.top, GetSystemMetrics(SM_CYMENU));
    EXPECT_EQ(help.left, file.right);
    EXPECT_EQ(MenuItemFromPoint(host.hwnd(), m.bar, centre(help)), 1);

    const std::string path = snapshot(host.hwnd(), "menu_bar");
    PngImage png;
    ASSERT_TRUE(png.load(path));
    int dark = 0;
    for (int y = file.top - windowAfter.top; y < file.bottom - windowAfter.top; ++y) {
        for (int x = file.left - windowAfter.left; x < file.right - windowAfter.left; ++x) {
            const COLORREF c = png.at(x, y);
            dark += (GetRValue(c) + GetGValue(c) + GetBValue(c)) < 200 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 10) << "the bar item shows its text";

    // A child window has no bar; null removes the bar and gives the room back.
    HWND child = host.add(WC_STATICW, L"", 0, 0, 0, 10, 10, 5);
    EXPECT_FALSE(SetMenu(child, m.bar));
    ASSERT_TRUE(SetMenu(host.hwnd(), nullptr));
    RECT none{};
    GetClientRect(host.hwnd(), &none);
    EXPECT_EQ(none.bottom, before.bottom);
    EXPECT_TRUE(IsMenu(m.bar)) << "the old bar is not destroyed";
    DestroyMenu(m.bar);
}

namespace {

// A window with the menu bar set and drawn, and nothing noted yet.
class MenuBarLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SetMenu(host.hwnd(), m.bar));
        kxRunUntilIdle(2000);
        host.clear();
    }
    Host host{360, 240};
    MenuSet m;
};

}  // namespace

TEST_F(MenuBarLoop, ClickingABarItemAndThenAnItemPostsItsCommandOnce)
{
    std::string popupPng;
    Script script({
        [&] {
            ASSERT_EQ(popupMenus().size(), 1u) << "the File menu is open";
            popupPng = snapshot(popupMenus()[0], "menu_bar_popup");
            clickScreen(host.hwnd(), itemRect(nullptr, m.file, 1));
        },
    });
    clickScreen(host.hwnd(), itemRect(host.hwnd(), m.bar, 0));
    runScript(script);
    ASSERT_TRUE(script.finished());

    EXPECT_EQ(menuCommands(host), std::vector<WORD>{kSave});
    EXPECT_EQ(count(host, WM_INITMENU), 1);
    ASSERT_EQ(count(host, WM_INITMENUPOPUP), 1);
    EXPECT_EQ(host.only(WM_INITMENUPOPUP)[0].wParam, reinterpret_cast<WPARAM>(m.file));
    EXPECT_EQ(count(host, WM_ENTERMENULOOP), 1);
    EXPECT_EQ(count(host, WM_EXITMENULOOP), 1);
    EXPECT_TRUE(popupMenus().empty());

    PngImage png;
    ASSERT_TRUE(png.load(popupPng));
    EXPECT_GT(png.width(), 40);
    EXPECT_GT(png.height(), 6 * 8) << "six items and a separator";
}

TEST_F(MenuBarLoop, SubmenuItemAndMovingAlongTheBar)
{
    // Open File, hover over Recent (opens the submenu), click Two.
    Script script({
        hoverItem(host.hwnd(), m.file, 3),
        [&] {
            ASSERT_EQ(popupMenus().size(), 2u) << "Recent opened beside File";
            clickScreen(host.hwnd(), itemRect(nullptr, m.recent, 1));
        },
    });
    clickScreen(host.hwnd(), itemRect(host.hwnd(), m.bar, 0));
    runScript(script);
    EXPECT_EQ(menuCommands(host), std::vector<WORD>{kRecent2});

    // Open File, move the mouse to Help on the bar (Help opens), Enter on About.
    host.clear();
    Script along({
        [&] {
            const POINT p = toClient(host.hwnd(), centre(itemRect(host.hwnd(), m.bar, 1)));
            kxInjectMouseMove(host.hwnd(), p.x, p.y);
        },
        [&] {
            ASSERT_EQ(popupMenus().size(), 1u);
            RECT r{};
            EXPECT_TRUE(GetMenuItemRect(nullptr, m.help, 0, &r)) << "Help is the open menu";
            EXPECT_FALSE(GetMenuItemRect(nullptr, m.file, 0, &r));
            key(VK_DOWN)();
        },
        key(VK_RETURN),
    });
    clickScreen(host.hwnd(), itemRect(host.hwnd(), m.bar, 0));
    runScript(along);
    EXPECT_EQ(menuCommands(host), std::vector<WORD>{kAbout});
    EXPECT_EQ(count(host, WM_INITMENUPOPUP), 2) << "File, then Help";
}

TEST_F(MenuBarLoop, PressOnTheBarDragAndReleaseOnAnItem)
{
    // The button stays down from the bar into the open menu; its release chooses.
    Script script({
        hoverItem(host.hwnd(), m.file, 0),
        hoverItem(host.hwnd(), m.file, 1),
        [&] {
            EXPECT_TRUE(menuCommands(host).empty()) << "passing over items chooses nothing";
            const POINT p = toClient(host.hwnd(), centre(itemRect(nullptr, m.file, 1)));
            kxInjectMouseButton(host.hwnd(), p.x, p.y, KX_MOUSE_LEFT, FALSE);
        },
    });
    const POINT bar = toClient(host.hwnd(), centre(itemRect(host.hwnd(), m.bar, 0)));
    kxInjectMouseButton(host.hwnd(), bar.x, bar.y, KX_MOUSE_LEFT, TRUE);
    runScript(script);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(menuCommands(host), std::vector<WORD>{kSave});
    EXPECT_TRUE(popupMenus().empty());
}

TEST_F(MenuBarLoop, EscapeOrAClickOutsidePostsNothing)
{
    Script script({key(VK_ESCAPE)});
    clickScreen(host.hwnd(), itemRect(host.hwnd(), m.bar, 0));
    runScript(script);
    EXPECT_TRUE(menuCommands(host).empty());

    Script outside({[&] { kxInjectClick(host.hwnd(), 300, 150); }});
    clickScreen(host.hwnd(), itemRect(host.hwnd(), m.bar, 1));
    runScript(outside);
    EXPECT_TRUE(menuCommands(host).empty());
    EXPECT_TRUE(popupMenus().empty());
    EXPECT_EQ(count(host, WM_EXITMENULOOP), 2);
}

namespace {

struct PopupCase {
    const char* name;
    UINT flags;
    // Steps given the host and the menus; the expected result of TrackPopupMenu.
    std::function<std::vector<std::function<void()>>(HWND, const MenuSet&)> steps;
    UINT expected;
};

}  // namespace

TEST(PopupMenu, TrackPopupMenuReturnsTheChosenCommand)
{
    const PopupCase cases[] = {
        {"click an item", TPM_RETURNCMD,
         [](HWND h, const MenuSet& m) { return std::vector<std::function<void()>>{clickItem(h, m.file, 5)}; }, kQuit},
        {"keys down and enter", TPM_RETURNCMD,
         [](HWND, const MenuSet&) { return std::vector<std::function<void()>>{key(VK_DOWN), key(VK_DOWN), key(VK_RETURN)}; },
         kSave},
        {"mnemonic", TPM_RETURNCMD,
         [](HWND, const MenuSet&) {
             return std::vector<std::function<void()>>{[] {
                 kxInjectKey('S', TRUE, L's');
                 kxInjectKey('S', FALSE, 0);
             }};
         },
         kSave},
        {"right release with TPM_RIGHTBUTTON", TPM_RETURNCMD | TPM_RIGHTBUTTON,
         [](HWND h, const MenuSet& m) {
             return std::vector<std::function<void()>>{[h, m] {
                 const POINT p = toClient(h, centre(itemRect(nullptr, m.file, 0)));
                 kxInjectMouseButton(h, p.x, p.y, KX_MOUSE_RIGHT, TRUE);
                 kxInjectMouseButton(h, p.x, p.y, KX_MOUSE_RIGHT, FALSE);
             }};
         },
         kOpen},
        {"submenu by keys", TPM_RETURNCMD,
         [](HWND, const MenuSet&) {
             return std::vector<std::function<void()>>{key(VK_UP), key(VK_UP), key(VK_UP), key(VK_RIGHT), key(VK_DOWN),
                                                       key(VK_RETURN)};
         },
         kRecent2},
        {"escape", TPM_RETURNCMD, [](HWND, const MenuSet&) { return std::vector<std::function<void()>>{key(VK_ESCAPE)}; },
         0},
        {"click outside", TPM_RETURNCMD,
         [](HWND h, const MenuSet&) {
             return std::vector<std::function<void()>>{[h] { kxInjectClick(h, 5, 5); }};
         },
         0},
        // A grayed item and the separator choose nothing; the menu stays open.
        {"grayed item, then escape", TPM_RETURNCMD,
         [](HWND h, const MenuSet& m) {
             return std::vector<std::function<void()>>{clickItem(h, m.file, 4), clickItem(h, m.file, 2),
                                                       [] { EXPECT_EQ(popupMenus().size(), 1u); }, key(VK_ESCAPE)};
         },
         0},
    };
    for (const PopupCase& c : cases) {
        SCOPED_TRACE(c.name);
        Host host(360, 240);
        MenuSet m;
        host.clear();
        Script script(c.steps(host.hwnd(), m));
        const BOOL r = trackInHost(host, m.file, c.flags);
        EXPECT_TRUE(script.finished());
        EXPECT_EQ(static_cast<UINT>(r), c.expected);
        kxRunUntilIdle(1000);
        EXPECT_TRUE(menuCommands(host).empty()) << "TPM_RETURNCMD posts nothing";
        EXPECT_TRUE(popupMenus().empty());
        EXPECT_EQ(count(host, WM_INITMENUPOPUP), c.name == std::string("submenu by keys") ? 2 : 1);
        DestroyMenu(m.bar);
    }
}

TEST(PopupMenu, WithoutReturnCmdTheCommandIsPostedOnce)
{
    Host host(360, 240);
    MenuSet m;
    host.clear();
    std::string path;
    RECT first{};
    RECT window{};
    Script script({
        hoverItem(host.hwnd(), m.file, 0),
        [&] {
            ASSERT_EQ(popupMenus().size(), 1u);
            path = snapshot(popupMenus()[0], "popup_menu");
            first = itemRect(nullptr, m.file, 0);
            GetWindowRect(popupMenus()[0], &window);
        },
        clickItem(host.hwnd(), m.file, 0),
    });
    EXPECT_TRUE(trackInHost(host, m.file, 0));
    EXPECT_TRUE(menuCommands(host).empty()) << "posted, so not there before the loop runs";
    kxRunUntilIdle(1000);
    EXPECT_EQ(menuCommands(host), std::vector<WORD>{kOpen});

    // The picture: the hovered first item is highlighted, the next one is not.
    PngImage png;
    ASSERT_TRUE(png.load(path));
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    const auto highlightedIn = [&](int y) {
        int n = 0;
        for (int x = 0; x < png.width(); ++x) {
            n += png.at(x, y) == highlight ? 1 : 0;
        }
        return n;
    };
    const int row = (first.top + first.bottom) / 2 - window.top;
    const int height = first.bottom - first.top;
    EXPECT_GT(highlightedIn(row - height / 3), png.width() / 2) << "the first row shows the selection";
    EXPECT_EQ(highlightedIn(row + height), 0);
    DestroyMenu(m.bar);
}

// Without submenus, the popup is as wide as its longest text: that text is drawn whole,
// up to where it was measured, not cut short by room kept for an arrow.
TEST(PopupMenu, TheLongestTextIsDrawnWhole)
{
    Host host(360, 240);
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, kOpen, L"Load");
    AppendMenuW(menu, MF_STRING, kSave, L"Save as default");
    std::string path;
    RECT item{};
    RECT window{};
    Script script({
        [&] {
            ASSERT_EQ(popupMenus().size(), 1u);
            path = snapshot(popupMenus()[0], "popup_menu_long_text");
            item = itemRect(nullptr, menu, 1);
            GetWindowRect(popupMenus()[0], &window);
        },
        key(VK_ESCAPE),
    });
    EXPECT_EQ(trackInHost(host, menu, TPM_RETURNCMD), 0);
    ASSERT_FALSE(path.empty());

    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE text{};
    GetTextExtentPoint32W(dc, L"Save as default", 15, &text);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);

    PngImage png;
    ASSERT_TRUE(png.load(path));
    const COLORREF background = GetSysColor(COLOR_MENU);
    int inkRight = -1;
    for (int y = item.top - window.top; y < item.bottom - window.top; ++y) {
        for (int x = 3; x < png.width() - 3; ++x) {  // inside the popup's frame
            if (png.at(x, y) != background) {
                inkRight = std::max(inkRight, x);
            }
        }
    }
    // The text starts after the check-mark column (20 pixels inside the 3-pixel border).
    const int measuredRight = 3 + 20 + text.cx;
    EXPECT_GE(inkRight, measuredRight - 3) << "the last letters are cut off";
    DestroyMenu(menu);
}

TEST(PopupMenu, SecondLoopAndBadArgumentsFail)
{
    Host host(200, 150);
    MenuSet m;
    EXPECT_FALSE(TrackPopupMenu(reinterpret_cast<HMENU>(0x77), TPM_RETURNCMD, 10, 10, 0, host.hwnd(), nullptr));
    EXPECT_FALSE(TrackPopupMenu(m.file, TPM_RETURNCMD, 10, 10, 0, nullptr, nullptr));
    BOOL inner = TRUE;
    DWORD innerError = 0;
    Script script({
        [&] {
            inner = TrackPopupMenu(m.help, TPM_RETURNCMD, 10, 10, 0, host.hwnd(), nullptr);
            innerError = GetLastError();
        },
        key(VK_ESCAPE),
    });
    EXPECT_EQ(TrackPopupMenu(m.file, TPM_RETURNCMD, 10, 10, 0, host.hwnd(), nullptr), 0);
    EXPECT_FALSE(inner);
    EXPECT_EQ(innerError, static_cast<DWORD>(ERROR_POPUP_ALREADY_ACTIVE));
    DestroyMenu(m.bar);
}

TEST(Presenter, RealDisplayWhenOneIsSet)
{
    const char* display = getenv("DISPLAY");
    EXPECT_STREQ(kxGetPresenterName(), display != nullptr && *display != 0 ? "x11" : "headless");
}
