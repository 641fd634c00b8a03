// "ComboBox" as a drop-down list driven by injected clicks and keys: the popup list,
// CBN_SELCHANGE once for each change the user makes and never for the program's own
// CB_SETCURSEL, the CB_* item messages, and the pictures of the closed and open box.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "ControlTestHost.h"
#include "PngImage.h"

namespace {

constexpr int kId = 400;

class ComboTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // As the toolkit creates its choice box: the list's room added to the height.
        combo = host.add(WC_COMBOBOXW, L"choice", WS_VSCROLL | WS_HSCROLL | CBS_DROPDOWNLIST, 20, 20, 160, 24 + 100,
                         kId);
        ASSERT_NE(combo, nullptr);
        for (const wchar_t* s : {L"44100", L"48000", L"88200", L"96000"}) {
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        }
        SendMessageW(combo, CB_SETCURSEL, 0, 0);
        kxRunUntilIdle(1000);
        host.clear();
    }

    int sel() const { return static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0)); }
    int selChanges() const { return host.commands(kId, CBN_SELCHANGE); }
    std::vector<WORD> codes() const
    {
        std::vector<WORD> out;
        for (const Note& n : host.only(WM_COMMAND)) {
            if (LOWORD(n.wParam) == kId) {
                out.push_back(HIWORD(n.wParam));
            }
        }
        return out;
    }
    HWND list() const
    {
        COMBOBOXINFO info{};
        info.cbSize = sizeof(info);
        EXPECT_TRUE(GetComboBoxInfo(combo, &info));
        return info.hwndList;
    }
    bool dropped() const { return SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0; }
    void clickField()
    {
        RECT c{};
        GetClientRect(combo, &c);
        kxInjectClick(combo, c.right / 2, c.bottom / 2);
        kxRunUntilIdle(1000);
    }
    // A click on row i of the open list.
    void clickRow(int i)
    {
        const int h = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
        kxInjectClick(list(), 20, 1 + i * h + h / 2);
        kxRunUntilIdle(1000);
    }
    void tap(UINT vk, WCHAR ch = 0)
    {
        kxInjectKey(vk, TRUE, ch);
        kxInjectKey(vk, FALSE, 0);
        kxRunUntilIdle(1000);
    }
    std::wstring itemText(int i) const
    {
        wchar_t buf[64] = {};
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
        return buf;
    }

    Host host;
    HWND combo = nullptr;
};

}  // namespace

TEST_F(ComboTest, ClosedBoxIsOneItemHighAndTheListOpensBelowIt)
{
    RECT wr{};
    GetWindowRect(combo, &wr);
    EXPECT_LT(wr.bottom - wr.top, 40) << "the given height includes the open list";
    RECT dropRect{};
    SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropRect));
    EXPECT_GT(dropRect.bottom, wr.bottom);

    clickField();
    ASSERT_TRUE(dropped());
    HWND l = list();
    ASSERT_TRUE(IsWindowVisible(l));
    RECT lr{};
    GetWindowRect(l, &lr);
    EXPECT_EQ(lr.top, wr.bottom);
    EXPECT_EQ(lr.left, wr.left);
    EXPECT_EQ(codes(), std::vector<WORD>({CBN_SETFOCUS, CBN_DROPDOWN}));
    PngImage png;
    ASSERT_TRUE(png.load(snapshot(l, "combo_list")));
    EXPECT_GE(png.height(), 4 * static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0)))
        << "all four items fit";
    // The selected item is highlighted in the open list.
    EXPECT_EQ(png.at(png.width() / 2, 3), GetSysColor(COLOR_HIGHLIGHT));

    // A second click on the field closes it without a choice.
    host.clear();
    clickField();
    EXPECT_FALSE(dropped());
    EXPECT_FALSE(IsWindowVisible(l));
    EXPECT_EQ(codes(), std::vector<WORD>({CBN_SELENDCANCEL, CBN_CLOSEUP}));
}

TEST_F(ComboTest, ChoosingFromTheListNotifiesOnceForARealChange)
{
    struct Case {
        const char* name;
        int row;
        int selAfter;
        std::vector<WORD> codes;
    };
    const Case cases[] = {
        {"another item", 2, 2, {CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}},
        {"the selected item", 0, 0, {CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SendMessageW(combo, CB_SETCURSEL, 0, 0);
        SetFocus(combo);
        kxRunUntilIdle(1000);
        host.clear();
        clickField();
        ASSERT_TRUE(dropped());
        // The parent reads the new selection in its CBN_SELCHANGE handler.
        clickRow(c.row);
        EXPECT_FALSE(dropped());
        EXPECT_EQ(sel(), c.selAfter);
        EXPECT_EQ(codes(), c.codes);
        wchar_t shown[32] = {};
        GetWindowTextW(combo, shown, 32);
        EXPECT_EQ(shown, itemText(c.selAfter));
    }
}

TEST_F(ComboTest, ClickOutsideTheOpenListChoosesNothing)
{
    clickField();
    ASSERT_TRUE(dropped());
    host.clear();
    kxInjectClick(host.hwnd(), 350, 250);
    kxRunUntilIdle(1000);
    EXPECT_FALSE(dropped());
    EXPECT_EQ(sel(), 0);
    EXPECT_EQ(selChanges(), 0);
    EXPECT_EQ(host.commands(kId, CBN_SELENDCANCEL), 1);
    EXPECT_TRUE(host.only(WM_LBUTTONDOWN).empty()) << "the click only closes the list";
}

TEST_F(ComboTest, KeysChangeTheSelectionAsTheUserDoes)
{
    SetFocus(combo);
    kxRunUntilIdle(1000);
    host.clear();
    struct Step {
        UINT vk;
        WCHAR ch;
        int selAfter;
        int changesAfter;
    };
    const Step steps[] = {
        {VK_DOWN, 0, 1, 1},  {VK_DOWN, 0, 2, 2},    {VK_END, 0, 3, 3},   {VK_DOWN, 0, 3, 3},  // at the end: no change
        {VK_HOME, 0, 0, 4},  {'8', L'8', 2, 5},     {VK_UP, 0, 1, 6},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "key " << s.vk);
        tap(s.vk, s.ch);
        EXPECT_EQ(sel(), s.selAfter);
        EXPECT_EQ(selChanges(), s.changesAfter);
    }
    // Alt+Down opens the list; keys move in it; Enter chooses.
    host.clear();
    kxInjectKey(VK_MENU, TRUE, 0);
    tap(VK_DOWN);
    kxInjectKey(VK_MENU, FALSE, 0);
    kxRunUntilIdle(1000);
    ASSERT_TRUE(dropped());
    tap(VK_DOWN);
    tap(VK_DOWN);
    EXPECT_EQ(selChanges(), 0) << "moving in the open list is not a choice yet";
    tap(VK_RETURN);
    EXPECT_FALSE(dropped());
    EXPECT_EQ(sel(), 3);
    EXPECT_EQ(selChanges(), 1);
    // Escape leaves the selection as it was.
    tap(VK_F4);
    ASSERT_TRUE(dropped());
    tap(VK_UP);
    tap(VK_ESCAPE);
    EXPECT_FALSE(dropped());
    EXPECT_EQ(sel(), 3);
    EXPECT_EQ(selChanges(), 1);
}

TEST_F(ComboTest, ProgramChangesNotifyNothing)
{
    EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(SendMessageW(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"96")), 3);
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"192000"));
    SendMessageW(combo, CB_DELETESTRING, 0, 0);
    EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0), CB_ERR);
    EXPECT_EQ(sel(), -1);
    EXPECT_TRUE(host.only(WM_COMMAND).empty());
}

TEST_F(ComboTest, ItemMessages)
{
    struct Case {
        const char* name;
        UINT msg;
        WPARAM wParam;
        const wchar_t* text;
        LRESULT result;
    };
    const Case cases[] = {
        {"count", CB_GETCOUNT, 0, nullptr, 4},
        {"find exact", CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), L"88200", 2},
        {"find exact is whole", CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), L"882", CB_ERR},
        {"find prefix", CB_FINDSTRING, static_cast<WPARAM>(-1), L"9", 3},
        {"find prefix after a start", CB_FINDSTRING, 0, L"4", 1},
        {"text length", CB_GETLBTEXTLEN, 1, nullptr, 5},
        {"text length outside", CB_GETLBTEXTLEN, 9, nullptr, CB_ERR},
        {"insert at 1", CB_INSERTSTRING, 1, L"22050", 1},
        {"count after insert", CB_GETCOUNT, 0, nullptr, 5},
        {"delete 0 leaves 4", CB_DELETESTRING, 0, nullptr, 4},
        {"delete outside", CB_DELETESTRING, 7, nullptr, CB_ERR},
        {"data outside", CB_SETITEMDATA, 9, nullptr, CB_ERR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SendMessageW(combo, c.msg, c.wParam, reinterpret_cast<LPARAM>(c.text)), c.result);
    }
    EXPECT_EQ(itemText(0), L"22050");
    EXPECT_EQ(sel(), -1) << "the selected item was deleted";
    SendMessageW(combo, CB_SETCURSEL, 2, 0);
    SendMessageW(combo, CB_DELETESTRING, 0, 0);
    EXPECT_EQ(sel(), 1) << "the selection follows its item";
    EXPECT_EQ(SendMessageW(combo, CB_SETITEMDATA, 1, 77), CB_OKAY);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 1, 0), 77);
    wchar_t buf[8] = L"#######";
    EXPECT_EQ(SendMessageW(combo, WM_GETTEXT, 3, reinterpret_cast<LPARAM>(buf)), 2);
    EXPECT_STREQ(buf, L"88");
    EXPECT_EQ(SendMessageW(combo, CB_RESETCONTENT, 0, 0), CB_OKAY);
    EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(sel(), -1);
    EXPECT_TRUE(host.only(WM_COMMAND).empty());
}

TEST_F(ComboTest, PictureShowsTheSelectedText)
{
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    kxRunUntilIdle(1000);
    PngImage png;
    ASSERT_TRUE(png.load(snapshot(combo, "combo_closed")));
    int dark = 0;
    for (int y = 0; y < png.height(); ++y) {
        for (int x = 4; x < png.width() / 2; ++x) {
            const COLORREF c = png.at(x, y);
            dark += GetRValue(c) + GetGValue(c) + GetBValue(c) < 200 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 20) << "\"48000\" is drawn in the field";
    // The drop button carries its arrow near the right end.
    int arrow = 0;
    for (int y = 0; y < png.height(); ++y) {
        for (int x = png.width() - 16; x < png.width() - 4; ++x) {
            const COLORREF c = png.at(x, y);
            arrow += GetRValue(c) + GetGValue(c) + GetBValue(c) < 100 ? 1 : 0;
        }
    }
    EXPECT_GT(arrow, 5);
}

namespace {

WNDPROC hostProc = nullptr;

// A parent that destroys the combo box as soon as the user changes its selection.
LRESULT CALLBACK destroyingParent(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE) {
        DestroyWindow(reinterpret_cast<HWND>(lParam));
    }
    return CallWindowProcW(hostProc, hwnd, msg, wParam, lParam);
}

}  // namespace

TEST_F(ComboTest, ParentMayDestroyTheBoxFromItsNotification)
{
    hostProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(host.hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&destroyingParent)));
    clickField();
    HWND l = list();
    ASSERT_TRUE(dropped());
    clickRow(1);
    EXPECT_FALSE(IsWindow(combo));
    EXPECT_FALSE(IsWindow(l)) << "the list goes with its combo box";
    EXPECT_EQ(selChanges(), 1);
    EXPECT_EQ(GetCapture(), nullptr);
    SetWindowLongPtrW(host.hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(hostProc));
}

TEST(Presenter, RealDisplayWhenOneIsSet)
{
    const char* display = getenv("DISPLAY");
    EXPECT_STREQ(kxGetPresenterName(), display != nullptr && *display != 0 ? "x11" : "headless");
}
