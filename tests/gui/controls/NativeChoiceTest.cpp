// The choice box: the user's selection and select/selectText reported to every listener
// but the skipped one, out-of-range selects ignored, added and removed items keeping the
// native list and the selection in step, item data travelling with its item, and the
// open list's room kept when the box is moved or resized.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "ControlParent.h"
#include "gui/NativeChoice.h"
#include "kx/WindowTestAPI.h"

using korvex::KVX::kNoListenerSkipped;
using korvex::KVX::NativeChoice;
using korvex::KVX::Point;
using korvex::KVX::Size;

namespace {

constexpr int kId = 3001;

using Items = std::vector<std::wstring>;

class ChoiceTest : public ListenedControlTest {
protected:
    void make(const Items& items, Size size = Size{160, 24})
    {
        choice = new NativeChoice(nullptr, parent.hwnd(), Point{20, 20}, size, items, L"choice", kId);
        ASSERT_NE(choice->getHWND(), nullptr);
        for (Recorder& r : recorders)
            choice->addListener(&r);
        settle();
    }
    HWND h() const { return choice->getHWND(); }
    int nativeSelection() const { return static_cast<int>(SendMessageW(h(), CB_GETCURSEL, 0, 0)); }
    Items nativeItems() const
    {
        Items out;
        const int n = static_cast<int>(SendMessageW(h(), CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            wchar_t buffer[64] = {};
            SendMessageW(h(), CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
            out.push_back(buffer);
        }
        return out;
    }
    Items items() const
    {
        Items out;
        for (int i = 0; i < choice->getCount(); ++i)
            out.push_back(choice->getItemText(i));
        return out;
    }
    // Every listener's call for the selection, in listener order.
    static std::vector<Call> calls(int index, const std::wstring& text, int skipped = 0)
    {
        return eachListener(3, kId, index, text, skipped);
    }
    RECT droppedRect() const
    {
        RECT r{};
        SendMessageW(h(), CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&r));
        return r;
    }
    void clickField()
    {
        RECT c{};
        GetClientRect(h(), &c);
        kxInjectClick(h(), c.right / 2, c.bottom / 2);
        settle();
    }
    void clickRow(int i)
    {
        COMBOBOXINFO info{};
        info.cbSize = sizeof(info);
        ASSERT_TRUE(GetComboBoxInfo(h(), &info));
        const int rowHeight = static_cast<int>(SendMessageW(h(), CB_GETITEMHEIGHT, 0, 0));
        kxInjectClick(info.hwndList, 20, 1 + i * rowHeight + rowHeight / 2);
        settle();
    }

    NativeChoice* choice = nullptr;
};

}  // namespace

TEST_F(ChoiceTest, StartsWithItsItemsAndTheFirstSelected)
{
    make({L"44100", L"48000", L"96000"});
    EXPECT_EQ(nativeItems(), Items({L"44100", L"48000", L"96000"}));
    EXPECT_EQ(items(), nativeItems());
    EXPECT_EQ(choice->getSelection(), 0);
    EXPECT_EQ(choice->getSelectedText(), L"44100");
    EXPECT_TRUE(log.empty());
    int index = -1;
    EXPECT_TRUE(choice->find(L"96000", index));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(choice->find(L"9600", index));
    EXPECT_TRUE(choice->contains(L"48000"));
    EXPECT_FALSE(choice->contains(L""));
}

TEST_F(ChoiceTest, UserSelectionIsReportedToEveryListener)
{
    make({L"a", L"b", L"c", L"d"});
    clickField();
    ASSERT_NE(SendMessageW(h(), CB_GETDROPPEDSTATE, 0, 0), 0);
    clickRow(2);
    EXPECT_EQ(nativeSelection(), 2);
    EXPECT_EQ(log, calls(2, L"c"));

    // Choosing the selected item again sends no CBN_SELCHANGE and reports nothing.
    log.clear();
    clickField();
    clickRow(2);
    EXPECT_TRUE(log.empty());
}

TEST_F(ChoiceTest, SelectReportsEvenTheSameIndexAndIgnoresIndexesOutside)
{
    make({L"a", L"b", L"c"});
    struct Step {
        const char* what;
        std::function<void(NativeChoice&)> run;
        int selectionAfter;
        std::vector<Call> reported;
    };
    const Step steps[] = {
        {"select 1", [](NativeChoice& c) { c.select(1, kNoListenerSkipped); }, 1, calls(1, L"b")},
        {"select 1 again", [](NativeChoice& c) { c.select(1, kNoListenerSkipped); }, 1, calls(1, L"b")},
        {"select 2 skipping 2", [](NativeChoice& c) { c.select(2, 2); }, 2, calls(2, L"c", 2)},
        {"select -1", [](NativeChoice& c) { c.select(-1, kNoListenerSkipped); }, 2, {}},
        {"select 3", [](NativeChoice& c) { c.select(3, kNoListenerSkipped); }, 2, {}},
        {"select 99", [](NativeChoice& c) { c.select(99, kNoListenerSkipped); }, 2, {}},
        {"selectText a skipping 1", [](NativeChoice& c) { c.selectText(L"a", 1); }, 0, calls(0, L"a", 1)},
        {"selectText of a missing text", [](NativeChoice& c) { c.selectText(L"z", kNoListenerSkipped); }, 0, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        log.clear();
        s.run(*choice);
        EXPECT_EQ(nativeSelection(), s.selectionAfter);
        EXPECT_EQ(log, s.reported);
    }
}

TEST_F(ChoiceTest, AddItemKeepsTheSelection)
{
    make({L"a", L"b", L"c"});
    choice->select(2, kNoListenerSkipped);
    log.clear();
    EXPECT_EQ(choice->addItem(L"d"), 3);
    EXPECT_EQ(nativeItems(), Items({L"a", L"b", L"c", L"d"}));
    EXPECT_EQ(items(), nativeItems());
    EXPECT_EQ(nativeSelection(), 2);
    EXPECT_EQ(log, calls(2, L"c"));

    // Without a selection nothing is selected and nobody is told.
    SendMessageW(h(), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    log.clear();
    EXPECT_EQ(choice->addItem(L"e"), 4);
    EXPECT_EQ(nativeSelection(), -1);
    EXPECT_EQ(choice->getSelectedText(), L"");
    EXPECT_TRUE(log.empty());
}

TEST_F(ChoiceTest, RemovingItemsKeepsTheSelectedText)
{
    struct Case {
        const char* what;
        Items items;
        int selected;  // -1: none
        std::function<void(NativeChoice&)> remove;
        Items itemsAfter;
        int selectionAfter;
        bool reported;
    };
    const Case cases[] = {
        {"removeItemAt 0", {L"a", L"b", L"c"}, 2, [](NativeChoice& c) { c.removeItemAt(0); }, {L"b", L"c"}, 1, true},
        {"removeItem b", {L"a", L"b", L"c"}, 2, [](NativeChoice& c) { c.removeItem(L"b"); }, {L"a", L"c"}, 1, true},
        {"every equal item goes", {L"b", L"a", L"b", L"c"}, 3, [](NativeChoice& c) { c.removeItem(L"b"); },
         {L"a", L"c"}, 1, true},
        {"the selected text's last occurrence", {L"a", L"c", L"b", L"c"}, 1,
         [](NativeChoice& c) { c.removeItem(L"b"); }, {L"a", L"c", L"c"}, 2, true},
        {"selected text gone: the first item", {L"a", L"b", L"c"}, 1, [](NativeChoice& c) { c.removeItem(L"b"); },
         {L"a", L"c"}, 0, true},
        {"selected item removed by index", {L"a", L"b", L"c"}, 0, [](NativeChoice& c) { c.removeItemAt(0); },
         {L"b", L"c"}, 0, true},
        {"last item removed", {L"a"}, 0, [](NativeChoice& c) { c.removeItemAt(0); }, {}, -1, false},
        {"nothing selected", {L"a", L"b", L"c"}, -1, [](NativeChoice& c) { c.removeItemAt(1); }, {L"a", L"c"}, -1,
         false},
        {"index outside", {L"a", L"b", L"c"}, 2, [](NativeChoice& c) { c.removeItemAt(3); }, {L"a", L"b", L"c"}, 2,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make(c.items);
        SendMessageW(h(), CB_SETCURSEL, static_cast<WPARAM>(c.selected), 0);
        log.clear();
        c.remove(*choice);
        EXPECT_EQ(items(), c.itemsAfter);
        EXPECT_EQ(nativeItems(), c.itemsAfter);
        EXPECT_EQ(choice->getSelection(), c.selectionAfter);
        if (c.reported)
            EXPECT_EQ(log, calls(c.selectionAfter, c.itemsAfter[static_cast<size_t>(c.selectionAfter)]));
        else
            EXPECT_TRUE(log.empty());
        DestroyWindow(h());
        settle();
    }
}

TEST_F(ChoiceTest, ItemDataTravelsWithItsItem)
{
    make({L"a", L"b", L"c"});
    choice->setItemData(0, 10);
    choice->setItemData(1, 20);
    choice->setItemData(2, 30);
    choice->setItemData(3, 99);
    choice->setItemData(-1, 99);
    EXPECT_EQ(choice->getItemData(3), 0u);
    EXPECT_EQ(choice->getItemData(-1), 0u);
    choice->addItem(L"d");
    choice->removeItemAt(1);
    choice->removeItem(L"a");
    ASSERT_EQ(items(), Items({L"c", L"d"}));
    EXPECT_EQ(choice->getItemData(0), 30u);
    EXPECT_EQ(choice->getItemData(1), 0u) << "a new item starts with 0";
}

TEST_F(ChoiceTest, MovedOrResizedBoxKeepsTheRoomOfItsOpenList)
{
    Items many;
    for (int i = 0; i < 12; ++i)
        many.push_back(L"item " + std::to_wstring(i));
    make(many);
    const int rowHeight = static_cast<int>(SendMessageW(h(), CB_GETITEMHEIGHT, 0, 0));
    const auto listHeight = [&] {
        RECT window{};
        GetWindowRect(h(), &window);
        return droppedRect().bottom - window.bottom;
    };
    const int opened = listHeight();
    EXPECT_GE(opened, 4 * rowHeight) << "the 100 pixels below the box hold several rows";

    choice->setPosition(30.9f, 40.2f);
    RECT window{};
    GetWindowRect(h(), &window);
    POINT topLeft{window.left, window.top};
    ScreenToClient(parent.hwnd(), &topLeft);
    EXPECT_EQ(topLeft.x, 30);
    EXPECT_EQ(topLeft.y, 40);
    EXPECT_EQ(listHeight(), opened);

    choice->setSize(200.7f, 24);
    GetWindowRect(h(), &window);
    EXPECT_EQ(window.right - window.left, 200);
    EXPECT_EQ(listHeight(), opened);
    EXPECT_EQ(choice->getSize().width, 200.7f);
}
