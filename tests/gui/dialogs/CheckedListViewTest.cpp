// The list with check boxes, on a window of its own, ticked as the user ticks it: a
// click on a line's check box. The list learns of the clicks only when polled.
#include <windows.h>
#include <kx/WindowTestAPI.h>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "DialogTestSupport.h"
#include "gui/CheckedListView.h"

using korvex::CheckedListView;
using korvex::CheckedListViewListener;

namespace {

// Serves twice: GetDlgItem finds the control by it, and the list passes it on with each report.
constexpr int kListId = 2200;

// Every call as (listener, list id, index, checked).
using Call = std::tuple<int, int, int, bool>;

// The recorders of a test write to one shared list, so it shows the order of calls across
// listeners as well as the calls themselves.
struct Recorder : CheckedListViewListener {
    Recorder(int name, std::vector<Call>& calls) : name(name), calls(calls) {}
    void itemChecked(int listId, int index, bool checked) override
    {
        calls.emplace_back(name, listId, index, checked);
        // Runs after the call is noted, so a hook that destroys the window still leaves its own
        // call on record.
        if (onCall) {
            onCall();
        }
    }
    int name;
    std::vector<Call>& calls;
    std::function<void()> onCall;
};

class CheckedListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        owner = makeOwnerWindow(L"Devices", 40, 40, 420, 200);
        make(L"Input MIDI Devices");
    }
    void TearDown() override
    {
        // The list goes before its owner. A test may already have destroyed the owner, hence the
        // check that follows.
        list.reset();
        if (IsWindow(owner)) {
            DestroyWindow(owner);
        }
    }
    void make(const std::wstring& title)
    {
        list = std::make_unique<CheckedListView>(owner, 10, 10, 120, 300, kListId, title);
        control = GetDlgItem(owner, kListId);
    }
    void addThree()
    {
        for (const wchar_t* name : {L"Zef USB In", L"Keyboard", L"Through"}) {
            ASSERT_TRUE(list->addItem(name));
        }
    }
    UINT stateImage(int index) const
    {
        // The state image number sits in bits 12 to 15, so 0x2000 shifted by 12 gives 2, checked;
        // 1 is unchecked and 0 is no image at all.
        return static_cast<UINT>(SendMessageW(control, LVM_GETITEMSTATE, static_cast<WPARAM>(index),
                                              LVIS_STATEIMAGEMASK)) >>
               12;
    }
    // A click on the check box in front of the line, as the user clicks it.
    void tick(int index)
    {
        RECT r{};
        r.left = LVIR_ICON;   // the label starts where the check box ends
        ASSERT_TRUE(SendMessageW(control, LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)));
        // The click goes to half of this value: a label starting at 20 puts it at x = 10, inside
        // the box. With no room before the label it would miss the box.
        ASSERT_GT(r.left, 4);
        ASSERT_TRUE(kxInjectClick(control, r.left / 2, (r.top + r.bottom) / 2));
        ASSERT_TRUE(kxRunUntilIdle(2000));
    }
    void setStateImage(int index, UINT image)
    {
        LVITEMW item{};
        // The mask limits the change to the state image, leaving selection and focus alone. The
        // macro shifts the number into the bits that stateImage reads back.
        item.stateMask = LVIS_STATEIMAGEMASK;
        item.state = INDEXTOSTATEIMAGEMASK(image);
        SendMessageW(control, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    }

    HWND owner = nullptr;
    HWND control = nullptr;
    std::unique_ptr<CheckedListView> list;
    std::vector<Call> calls;
};

TEST_F(CheckedListTest, MakesTheControlAndSetsChecksWithoutReporting)
{
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(GetWindowLongPtrW(control, GWL_EXSTYLE) & WS_EX_COMPOSITED, 0);
    EXPECT_EQ(SendMessageW(control, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & (LVS_EX_CHECKBOXES | LVS_EX_FLATSB),
              LVS_EX_CHECKBOXES | LVS_EX_FLATSB);
    EXPECT_EQ(SendMessageW(control, LVM_GETCOLUMNWIDTH, 0, 0), 288);
    addThree();
    EXPECT_EQ(SendMessageW(control, LVM_GETITEMCOUNT, 0, 0), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(stateImage(i), 1u) << i;
    }

    Recorder first(1, calls);
    Recorder second(2, calls);
    EXPECT_EQ(list->addListener(&first), 1);
    EXPECT_EQ(list->addListener(&second), 2);
    EXPECT_TRUE(list->setChecked(1, true));
    EXPECT_EQ(stateImage(1), 2u);
    // A line never added is ignored.
    EXPECT_TRUE(list->setChecked(3, true));
    EXPECT_EQ(SendMessageW(control, LVM_GETITEMCOUNT, 0, 0), 3);
    // A check set by the program counts as already known, so the poll finds nothing to report.
    list->pollChecks();
    EXPECT_TRUE(calls.empty());

    EXPECT_TRUE(list->removeListener(2));
    EXPECT_FALSE(list->removeListener(2));
    // The freed id 2 is not given out again, even to the same listener.
    EXPECT_EQ(list->addListener(&second), 3);
}

TEST_F(CheckedListTest, ReportsEachTickOnceToEveryListener)
{
    addThree();
    list->setChecked(0, true);
    Recorder first(1, calls);
    Recorder second(2, calls);
    list->addListener(&first);
    list->addListener(&second);

    tick(2);
    tick(0);
    EXPECT_EQ(stateImage(2), 2u);
    EXPECT_TRUE(calls.empty()) << "reported before the poll";
    list->pollChecks();
    EXPECT_EQ(calls, (std::vector<Call>{{1, kListId, 0, false}, {2, kListId, 0, false}, {1, kListId, 2, true},
                                        {2, kListId, 2, true}}));
    calls.clear();
    // The first poll has made the reported states the known ones, so a second poll without clicks
    // is silent.
    list->pollChecks();
    EXPECT_TRUE(calls.empty());
}

TEST_F(CheckedListTest, TickedAndClearedBetweenPollsIsNoChange)
{
    addThree();
    Recorder first(1, calls);
    list->addListener(&first);
    tick(1);
    tick(1);
    EXPECT_EQ(stateImage(1), 1u);
    // The poll compares each line with the state it last knew and does not count clicks: unchecked
    // before and unchecked now is no change.
    list->pollChecks();
    EXPECT_TRUE(calls.empty());
}

TEST_F(CheckedListTest, OnlyTheCheckedImageReadsAsChecked)
{
    addThree();
    list->setChecked(1, true);
    Recorder first(1, calls);
    list->addListener(&first);
    // No state image at all (state 0) on an unchecked and on a checked line.
    setStateImage(0, 0);
    setStateImage(1, 0);
    ASSERT_EQ(stateImage(0), 0u);
    list->pollChecks();
    EXPECT_EQ(calls, (std::vector<Call>{{1, kListId, 1, false}}));
}

TEST_F(CheckedListTest, ListenersChangedOrWindowDestroyedDuringAPoll)
{
    addThree();
    Recorder first(1, calls);
    Recorder second(2, calls);
    Recorder third(3, calls);
    list->addListener(&first);
    const int secondId = list->addListener(&second);
    list->addListener(&third);
    // The first takes the second away: it is not called in this poll, nor later.
    first.onCall = [&] { list->removeListener(secondId); };
    // The third closes the dialog with the list: nothing further is reported.
    third.onCall = [&] { DestroyWindow(owner); };
    tick(0);
    tick(2);
    list->pollChecks();
    EXPECT_EQ(calls, (std::vector<Call>{{1, kListId, 0, true}, {3, kListId, 0, true}}));
    EXPECT_FALSE(IsWindow(control));
    calls.clear();
    // The list object outlives its control, and polling it then has to report nothing.
    list->pollChecks();
    EXPECT_TRUE(calls.empty());
}

TEST_F(CheckedListTest, HeaderShowsTheFirst255CharactersOfALongTitle)
{
    std::wstring title;
    for (int i = 0; i < 300; ++i) {
        title += static_cast<wchar_t>(L'a' + i % 26);
    }
    // The new list uses the same id, so the old control has to go first, or GetDlgItem could find
    // that one.
    DestroyWindow(control);
    make(title);
    wchar_t text[512] = {};
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT;
    column.pszText = text;
    // The buffer has room for the whole 300 characters, so a cut at 255 cannot come from the
    // reading side.
    column.cchTextMax = 512;
    ASSERT_TRUE(SendMessageW(control, LVM_GETCOLUMNW, 0, reinterpret_cast<LPARAM>(&column)));
    EXPECT_EQ(std::wstring(text), title.substr(0, 255));
}

TEST_F(CheckedListTest, LooksLikeTheReference)
{
    addThree();
    list->setChecked(0, true);
    tick(2);
    ASSERT_TRUE(kxRunUntilIdle(2000));
    std::string why;
    EXPECT_TRUE(matchesReference(owner, "checked-list.png", 2, why)) << why;
}

}  // namespace
