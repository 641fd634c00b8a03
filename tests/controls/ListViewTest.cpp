// "SysListView32" in report view with one column and check boxes, made as the checked
// list of the preferences dialog makes it, driven by injected clicks and keys: check
// boxes as state images 1 and 2, LVN_ITEMCHANGED through WM_NOTIFY once per change,
// selection, the LVM_* messages and the picture.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "ControlTestHost.h"
#include "PngImage.h"

namespace {

constexpr int kId = 700;

class ListViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT, 20, 20, 300, 160,
                               host.hwnd(), nullptr, nullptr, nullptr);
        ASSERT_NE(list, nullptr);
        SetWindowLongW(list, GWL_ID, kId);
        SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES | LVS_EX_FLATSB,
                     LVS_EX_CHECKBOXES | LVS_EX_FLATSB);
        wchar_t title[] = L"MIDI inputs";
        LVCOLUMNW col{};
        col.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        col.fmt = LVCFMT_LEFT;
        col.cx = 288;
        col.pszText = title;
        ASSERT_EQ(SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col)), 0);
        for (const wchar_t* name : {L"Zef USB MIDI 1", L"Midi Through", L"Keyboard"}) {
            add(name);
        }
        kxRunUntilIdle(1000);
        host.clear();
    }

    LRESULT add(const wchar_t* text)
    {
        LVITEMW it{};
        it.mask = LVIF_TEXT;
        it.iItem = ListView_GetItemCount(list);
        it.pszText = const_cast<LPWSTR>(text);
        return SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
    }
    // The check as the checked list reads it: (state image) - 1.
    int checked(int i) const { return static_cast<int>(ListView_GetCheckState(list, i)); }
    void setCheck(int i, bool on)
    {
        LVITEMW it{};
        it.stateMask = LVIS_STATEIMAGEMASK;
        it.state = on ? 0x2000 : 0x1000;
        SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
    }
    std::vector<Note> changed() const
    {
        std::vector<Note> out;
        for (const Note& n : host.only(WM_NOTIFY)) {
            EXPECT_EQ(n.wParam, static_cast<WPARAM>(kId));
            if (n.code == LVN_ITEMCHANGED) {
                out.push_back(n);
            }
        }
        return out;
    }
    int notes(UINT code) const
    {
        int k = 0;
        for (const Note& n : host.only(WM_NOTIFY)) {
            k += n.code == code ? 1 : 0;
        }
        return k;
    }
    RECT row(int i) const
    {
        RECT r{};
        r.left = LVIR_BOUNDS;
        EXPECT_TRUE(ListView_GetItemRect(list, i, &r, LVIR_BOUNDS));
        return r;
    }
    void clickBox(int i)
    {
        const RECT r = row(i);
        kxInjectClick(list, 8, (r.top + r.bottom) / 2);
        kxRunUntilIdle(1000);
    }
    void clickLabel(int i)
    {
        const RECT r = row(i);
        kxInjectClick(list, 80, (r.top + r.bottom) / 2);
        kxRunUntilIdle(1000);
    }
    void tap(UINT vk, WCHAR ch = 0)
    {
        kxInjectKey(vk, TRUE, ch);
        kxInjectKey(vk, FALSE, 0);
        kxRunUntilIdle(1000);
    }
    static UINT image(UINT state) { return (state & LVIS_STATEIMAGEMASK) >> 12; }

    Host host;
    HWND list = nullptr;
};

}  // namespace

TEST_F(ListViewTest, NewItemsAreUncheckedAndSetItemStateNotifiesOnce)
{
    EXPECT_EQ(ListView_GetItemCount(list), 3);
    EXPECT_EQ(add(L"Fourth"), 3) << "the index asked for";
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ListView_GetItemState(list, i, LVIS_STATEIMAGEMASK), 0x1000u) << "state image 1: unchecked";
        EXPECT_EQ(checked(i), 0);
    }
    host.clear();
    setCheck(1, true);
    EXPECT_EQ(checked(1), 1);
    ASSERT_EQ(changed().size(), 1u);
    const Note n = changed()[0];
    EXPECT_EQ(n.item, 1);
    EXPECT_EQ(n.changed, static_cast<UINT>(LVIF_STATE));
    EXPECT_EQ(image(n.oldState), 1u);
    EXPECT_EQ(image(n.newState), 2u);
    EXPECT_EQ(notes(LVN_ITEMCHANGING), 1) << "asked before the change";
    // The same state again changes nothing and tells nobody.
    host.clear();
    setCheck(1, true);
    EXPECT_TRUE(host.only(WM_NOTIFY).empty());
    setCheck(1, false);
    EXPECT_EQ(checked(1), 0);
    EXPECT_EQ(changed().size(), 1u);
}

TEST_F(ListViewTest, ClickingTheBoxTogglesTheCheck)
{
    struct Step {
        int item;
        int before;
        int after;
    };
    const Step steps[] = {{2, 0, 1}, {2, 1, 0}, {0, 0, 1}, {2, 0, 1}};
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "item " << s.item);
        host.clear();
        ASSERT_EQ(checked(s.item), s.before);
        clickBox(s.item);
        EXPECT_EQ(checked(s.item), s.after);
        // The parent reads the new check in its handler.
        int imageChanges = 0;
        for (const Note& n : changed()) {
            if (image(n.oldState) != image(n.newState)) {
                ++imageChanges;
                EXPECT_EQ(n.item, s.item);
                EXPECT_EQ(image(n.oldState), static_cast<UINT>(s.before + 1));
                EXPECT_EQ(image(n.newState), static_cast<UINT>(s.after + 1));
                EXPECT_EQ(n.changed, static_cast<UINT>(LVIF_STATE));
            }
        }
        EXPECT_EQ(imageChanges, 1);
    }
    EXPECT_EQ(checked(1), 0) << "other items keep their checks";
}

TEST_F(ListViewTest, ClickingALabelSelectsWithoutTouchingTheCheck)
{
    clickLabel(1);
    EXPECT_EQ(ListView_GetItemState(list, 1, LVIS_SELECTED | LVIS_FOCUSED),
              static_cast<UINT>(LVIS_SELECTED | LVIS_FOCUSED));
    EXPECT_EQ(checked(1), 0);
    ASSERT_EQ(changed().size(), 1u);
    EXPECT_EQ(changed()[0].item, 1);
    EXPECT_EQ(changed()[0].newState & (LVIS_SELECTED | LVIS_FOCUSED), static_cast<UINT>(LVIS_SELECTED | LVIS_FOCUSED));
    EXPECT_EQ(image(changed()[0].newState), 1u);

    // Another label moves the selection: the old item loses it, the new one gains it.
    host.clear();
    clickLabel(2);
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
    bool lost = false;
    bool gained = false;
    for (const Note& n : changed()) {
        lost = lost || (n.item == 1 && (n.oldState & LVIS_SELECTED) && !(n.newState & LVIS_SELECTED));
        gained = gained || (n.item == 2 && !(n.oldState & LVIS_SELECTED) && (n.newState & LVIS_SELECTED));
    }
    EXPECT_TRUE(lost);
    EXPECT_TRUE(gained);

    // Keys: Down moves the selection, Space ticks the focused item.
    host.clear();
    tap(VK_UP);
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 1);
    tap(VK_SPACE, L' ');
    EXPECT_EQ(checked(1), 1);
    tap(VK_SPACE, L' ');
    EXPECT_EQ(checked(1), 0);
}

TEST_F(ListViewTest, ItemAndColumnMessages)
{
    struct Case {
        int item;
        int cch;
        const wchar_t* text;
    };
    const Case cases[] = {{0, 64, L"Zef USB MIDI 1"}, {0, 4, L"Zef"}, {1, 64, L"Midi Through"}, {2, 1, L""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cch);
        std::wstring buf(static_cast<size_t>(c.cch) + 4, L'#');
        LVITEMW it{};
        it.pszText = buf.data();
        it.cchTextMax = c.cch;
        const LRESULT n = SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(c.item), reinterpret_cast<LPARAM>(&it));
        EXPECT_EQ(std::wstring(buf.c_str()), c.text);
        EXPECT_EQ(n, static_cast<LRESULT>(wcslen(c.text)));
        EXPECT_EQ(buf[static_cast<size_t>(c.cch)], L'#');
    }
    wchar_t title[32] = {};
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.pszText = title;
    col.cchTextMax = 32;
    ASSERT_TRUE(SendMessageW(list, LVM_GETCOLUMNW, 0, reinterpret_cast<LPARAM>(&col)));
    EXPECT_STREQ(title, L"MIDI inputs");
    EXPECT_EQ(col.cx, 288);

    LVITEMW bad{};
    bad.mask = LVIF_TEXT;
    bad.iSubItem = 1;
    EXPECT_EQ(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&bad)), -1)
        << "an item is inserted with sub-item 0";
    EXPECT_EQ(SendMessageW(list, LVM_INSERTITEMW, 0, 0), -1);

    setCheck(2, true);
    ASSERT_TRUE(SendMessageW(list, LVM_DELETEITEM, 0, 0));
    EXPECT_EQ(ListView_GetItemCount(list), 2);
    EXPECT_EQ(checked(1), 1) << "the checked item moved up with its state";
    EXPECT_FALSE(SendMessageW(list, LVM_DELETEITEM, 5, 0));
    EXPECT_EQ(checked(5), -1) << "no state image outside the list";
}

TEST_F(ListViewTest, LongListScrollsAndClicksHitTheShownRow)
{
    for (int i = 0; i < 30; ++i) {
        add((L"Port " + std::to_wstring(i)).c_str());
    }
    ASSERT_TRUE(SendMessageW(list, LVM_ENSUREVISIBLE, 25, FALSE));
    const LRESULT top = SendMessageW(list, LVM_GETTOPINDEX, 0, 0);
    EXPECT_GT(top, 0);
    host.clear();
    const RECT r = row(static_cast<int>(top));
    kxInjectClick(list, 8, (r.top + r.bottom) / 2);
    kxRunUntilIdle(1000);
    EXPECT_EQ(checked(static_cast<int>(top)), 1);
    EXPECT_EQ(checked(0), 0);
    // The wheel scrolls back to the start.
    kxInjectMouseWheel(list, 50, 50, 10 * WHEEL_DELTA);
    kxRunUntilIdle(1000);
    EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 0);
}

TEST_F(ListViewTest, PictureShowsTitleTextsAndChecks)
{
    setCheck(0, true);
    kxRunUntilIdle(1000);
    PngImage png;
    ASSERT_TRUE(png.load(snapshot(list, "listview")));
    RECT wr{};
    GetWindowRect(list, &wr);
    POINT origin{0, 0};
    ClientToScreen(list, &origin);
    const int dx = origin.x - wr.left;   // the border
    const int dy = origin.y - wr.top;
    const auto dark = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0 + dy; y < y1 + dy; ++y) {
            for (int x = x0 + dx; x < x1 + dx; ++x) {
                const COLORREF c = png.at(x, y);
                n += GetRValue(c) + GetGValue(c) + GetBValue(c) < 200 ? 1 : 0;
            }
        }
        return n;
    };
    const RECT first = row(0);
    const RECT second = row(1);
    EXPECT_GT(dark(0, 0, 120, first.top), 20) << "the column title";
    EXPECT_GT(dark(20, first.top, 150, first.bottom), 20) << "the first item's text";
    const auto box = [&](const RECT& r) {
        const int y = (r.top + r.bottom) / 2;
        return dark(5, y - 3, 12, y + 3);
    };
    EXPECT_GT(box(first), 5) << "a mark in the checked box";
    EXPECT_EQ(box(second), 0) << "an empty unchecked box";
}

TEST(CommonControls, InitCommonControlsExChecksItsRecord)
{
    InitCommonControls();
    struct Case {
        DWORD size;
        DWORD classes;
        BOOL result;
    };
    const Case cases[] = {
        {sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES, TRUE},
        {sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES, TRUE},
        {4, ICC_LISTVIEW_CLASSES, FALSE},
        {sizeof(INITCOMMONCONTROLSEX), 0x80000000u, FALSE},
    };
    for (const Case& c : cases) {
        const INITCOMMONCONTROLSEX icc{c.size, c.classes};
        EXPECT_EQ(InitCommonControlsEx(&icc), c.result) << c.size << " " << c.classes;
    }
    EXPECT_FALSE(InitCommonControlsEx(nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}
