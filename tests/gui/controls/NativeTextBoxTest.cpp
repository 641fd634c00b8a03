// The text box reports only real changes: typing, clearing its initial text; setText
// with the same text does nothing and with a new one leaves out the named listener,
// also when the native change comes back as EN_CHANGE during WM_SETTEXT.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "ControlParent.h"
#include "gui/NativeTextBox.h"
#include "kx/WindowTestAPI.h"

using korvex::KVX::kNoListenerSkipped;
using korvex::KVX::NativeTextBox;
using korvex::KVX::Point;
using korvex::KVX::Size;

namespace {

constexpr int kId = 2001;

class TextBoxTest : public ListenedControlTest {
protected:
    void make(const std::wstring& initial)
    {
        box = new NativeTextBox(nullptr, parent.hwnd(), Point{20, 20}, Size{200, 24}, initial, L"name", kId);
        ASSERT_NE(box->getHWND(), nullptr);
        for (Recorder& r : recorders)
            box->addListener(&r);
        SetFocus(box->getHWND());
        settle();
        parent.clearNotes();
    }
    std::wstring native() const
    {
        wchar_t buffer[64] = {};
        GetWindowTextW(box->getHWND(), buffer, 64);
        return buffer;
    }
    int changes() const
    {
        int n = 0;
        for (WORD code : parent.commandCodes(box->getHWND()))
            n += code == EN_CHANGE ? 1 : 0;
        return n;
    }
    // Every listener's call for each text, in listener order.
    static std::vector<Call> calls(const std::vector<std::wstring>& texts, int skipped = 0)
    {
        std::vector<Call> out;
        for (const std::wstring& t : texts) {
            const std::vector<Call> each = eachListener(3, kId, 0, t, skipped);
            out.insert(out.end(), each.begin(), each.end());
        }
        return out;
    }

    NativeTextBox* box = nullptr;
};

}  // namespace

TEST_F(TextBoxTest, TypingAndClearingAreReported)
{
    make(L"7");
    EXPECT_EQ(box->getText(), L"7");
    EXPECT_TRUE(log.empty()) << "the initial text is no change";

    // Clearing the initial text is a change to the empty text.
    tapKey(VK_END);
    tapKey(VK_BACK, L'\b');
    EXPECT_EQ(native(), L"");
    EXPECT_EQ(log, calls({L""}));

    log.clear();
    parent.clearNotes();
    kxInjectText(L"ab");
    settle();
    tapKey(VK_BACK, L'\b');
    tapKey(VK_BACK, L'\b');
    EXPECT_EQ(log, calls({L"a", L"ab", L"a", L""}));
    EXPECT_EQ(changes(), 4);

    // EN_CHANGE without a change (sent again by the parent) is no news.
    log.clear();
    SendMessageW(parent.hwnd(), WM_COMMAND, MAKEWPARAM(kId, EN_CHANGE), reinterpret_cast<LPARAM>(box->getHWND()));
    EXPECT_TRUE(log.empty());
}

TEST_F(TextBoxTest, SetTextReportsOnlyNewTextAndSkipsTheNamedListener)
{
    make(L"start");
    struct Step {
        const wchar_t* text;
        int skipTag;  // 0: nobody left out
        bool reported;
    };
    const Step steps[] = {
        {L"start", 0, false},  // the initial text again: nothing happens
        {L"one", 2, true},
        {L"one", 0, false},
        {L"", 3, true},        // cleared
        {L"", 0, false},
        {L"two", 0, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "setText skipping " << s.skipTag);
        log.clear();
        parent.clearNotes();
        // Listener ids count from 1 in the order added, so the tag is the id.
        box->setText(s.text, s.skipTag == 0 ? kNoListenerSkipped : s.skipTag);
        EXPECT_EQ(native(), s.text);
        // A change goes through WM_SETTEXT, whose EN_CHANGE reaches the box again; the
        // same text does not touch the native box.
        EXPECT_EQ(changes(), s.reported ? 1 : 0);
        EXPECT_EQ(log, s.reported ? calls({s.text}, s.skipTag) : std::vector<Call>{});
        log.clear();
        EXPECT_EQ(box->getText(), s.text);
        EXPECT_TRUE(log.empty());
    }
}

TEST_F(TextBoxTest, LongTextIsReadBackCut)
{
    make(L"");
    const std::wstring longText(3000, L'x');
    SendMessageW(box->getHWND(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(longText.c_str()));
    const std::wstring cut(2047, L'x');
    EXPECT_EQ(log, calls({cut}));
    log.clear();
    EXPECT_EQ(box->getText(), cut);
    EXPECT_TRUE(log.empty());
}
