// "Edit" driven by injected typing, keys and mouse: the text, EN_CHANGE once per change
// (also during WM_SETTEXT), the selection, the caret, WM_GETTEXT within its buffer,
// the limit and read-only boxes.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "ControlTestHost.h"
#include "PngImage.h"

namespace {

constexpr int kId = 300;

class EditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // As the toolkit creates its text box: a client edge, no further styles.
        edit = host.add(WC_EDITW, L"", 0, 20, 20, 200, 24, kId, WS_EX_CLIENTEDGE);
        ASSERT_NE(edit, nullptr);
        SetFocus(edit);
        kxRunUntilIdle(1000);
        host.clear();
    }

    std::wstring text() const
    {
        wchar_t buf[512] = {};
        GetWindowTextW(edit, buf, 512);
        return buf;
    }
    int changes() const { return host.commands(kId, EN_CHANGE); }
    std::pair<DWORD, DWORD> selection() const
    {
        DWORD a = 0;
        DWORD b = 0;
        SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
        return {a, b};
    }
    void tap(UINT vk, bool shift = false)
    {
        if (shift) {
            kxInjectKey(VK_SHIFT, TRUE, 0);
        }
        kxInjectKey(vk, TRUE, 0);
        kxInjectKey(vk, FALSE, 0);
        if (shift) {
            kxInjectKey(VK_SHIFT, FALSE, 0);
        }
        kxRunUntilIdle(1000);
    }
    void type(const wchar_t* s)
    {
        kxInjectText(s);
        kxRunUntilIdle(1000);
    }
    // Client x of the caret position before character i.
    int xOf(size_t i) const
    {
        const LRESULT r = SendMessageW(edit, EM_POSFROMCHAR, i, 0);
        return static_cast<short>(LOWORD(r));
    }

    Host host;
    HWND edit = nullptr;
};

}  // namespace

TEST_F(EditTest, TypingChangesTheTextWithOneChangePerCharacter)
{
    type(L"Take 1");
    EXPECT_EQ(text(), L"Take 1");
    EXPECT_EQ(changes(), 6);
    EXPECT_EQ(host.commands(kId, EN_UPDATE), 6);
    // EN_UPDATE comes before EN_CHANGE, and the text is new when EN_CHANGE arrives.
    const auto cmds = host.only(WM_COMMAND);
    ASSERT_GE(cmds.size(), 2u);
    EXPECT_EQ(HIWORD(cmds[0].wParam), EN_UPDATE);
    EXPECT_EQ(HIWORD(cmds[1].wParam), EN_CHANGE);
    EXPECT_EQ(cmds[1].lParam, reinterpret_cast<LPARAM>(edit));
    EXPECT_EQ(selection(), std::make_pair(DWORD(6), DWORD(6))) << "the caret follows the typing";

    // Backspace and Delete; keys that change nothing send nothing.
    host.clear();
    tap(VK_BACK);
    EXPECT_EQ(text(), L"Take ");
    tap(VK_HOME);
    tap(VK_DELETE);
    EXPECT_EQ(text(), L"ake ");
    tap(VK_LEFT);
    kxInjectKey(VK_BACK, TRUE, 8);
    kxInjectKey(VK_BACK, FALSE, 0);
    kxRunUntilIdle(1000);
    EXPECT_EQ(changes(), 2) << "a Backspace at the start changes nothing";
}

TEST_F(EditTest, SetTextSendsOneChangeAndTheTextIsReadableThen)
{
    std::wstring seen;
    // WM_SETTEXT notifies like typing; the parent's EN_CHANGE handler reads the new text.
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"preset A"));
    EXPECT_EQ(changes(), 1);
    EXPECT_EQ(host.commands(kId, EN_UPDATE), 1);
    EXPECT_EQ(text(), L"preset A");
    EXPECT_FALSE(SendMessageW(edit, EM_GETMODIFY, 0, 0)) << "set by the program, not modified by the user";
    SetWindowTextW(edit, L"");
    EXPECT_EQ(changes(), 2);
    EXPECT_EQ(GetWindowTextLengthW(edit), 0);
    type(L"x");
    EXPECT_TRUE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
}

TEST_F(EditTest, GetTextStaysInsideItsBuffer)
{
    const std::wstring longText(3000, L'k');
    SetWindowTextW(edit, longText.c_str());
    EXPECT_EQ(GetWindowTextLengthW(edit), 3000);
    struct Case {
        WPARAM size;
        LRESULT copied;
    };
    // A 2048-character buffer takes 2047 characters and the null.
    const Case cases[] = {{2048, 2047}, {4, 3}, {1, 0}, {3001, 3000}, {5000, 3000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::wstring buf(c.size + 8, L'#');
        EXPECT_EQ(SendMessageW(edit, WM_GETTEXT, c.size, reinterpret_cast<LPARAM>(buf.data())), c.copied);
        EXPECT_EQ(buf[static_cast<size_t>(c.copied)], L'\0');
        EXPECT_EQ(std::wstring(buf.c_str()), longText.substr(0, static_cast<size_t>(c.copied)));
        EXPECT_EQ(buf[c.size], L'#') << "nothing written past the buffer";
    }
    wchar_t untouched = L'#';
    EXPECT_EQ(SendMessageW(edit, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(&untouched)), 0);
    EXPECT_EQ(untouched, L'#');
}

TEST_F(EditTest, SelectionByKeysAndMouseIsReplacedByTyping)
{
    type(L"alpha beta");
    // Shift+Home selects back to the start; typing replaces the selection.
    tap(VK_LEFT);
    tap(VK_LEFT);
    tap(VK_HOME, true);
    EXPECT_EQ(selection(), std::make_pair(DWORD(0), DWORD(8)));
    host.clear();
    type(L"Z");
    EXPECT_EQ(text(), L"Zta");
    EXPECT_EQ(changes(), 1) << "one replacement, one change";

    // A mouse drag from before the second character to the end selects "ta".
    const int y = 8;
    kxInjectMouseButton(edit, xOf(1) + 1, y, KX_MOUSE_LEFT, TRUE);
    kxInjectMouseMove(edit, xOf(3) + 30, y);
    kxInjectMouseButton(edit, xOf(3) + 30, y, KX_MOUSE_LEFT, FALSE);
    kxRunUntilIdle(1000);
    EXPECT_EQ(selection(), std::make_pair(DWORD(1), DWORD(3)));
    EXPECT_EQ(GetCapture(), nullptr);
    tap(VK_BACK);
    EXPECT_EQ(text(), L"Z");

    // EM_SETSEL with -1 as end selects to the end; EM_REPLACESEL replaces it.
    SetWindowTextW(edit, L"one two");
    SendMessageW(edit, EM_SETSEL, 4, -1);
    EXPECT_EQ(selection(), std::make_pair(DWORD(4), DWORD(7)));
    host.clear();
    SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"three"));
    EXPECT_EQ(text(), L"one three");
    EXPECT_EQ(changes(), 1);
}

TEST_F(EditTest, LimitReadOnlyAndNumberBoxes)
{
    SendMessageW(edit, EM_LIMITTEXT, 4, 0);
    type(L"123456");
    EXPECT_EQ(text(), L"1234");
    EXPECT_EQ(changes(), 4);
    EXPECT_GE(host.commands(kId, EN_MAXTEXT), 1);

    host.clear();
    SendMessageW(edit, EM_SETREADONLY, TRUE, 0);
    type(L"ab");
    tap(VK_BACK);
    EXPECT_EQ(text(), L"1234");
    EXPECT_EQ(changes(), 0);

    HWND number = host.add(WC_EDITW, L"", ES_NUMBER, 20, 60, 100, 24, kId + 1, WS_EX_CLIENTEDGE);
    SetFocus(number);
    kxRunUntilIdle(1000);
    kxInjectText(L"4a8");
    kxRunUntilIdle(1000);
    wchar_t buf[16] = {};
    GetWindowTextW(number, buf, 16);
    EXPECT_STREQ(buf, L"48");
}

TEST_F(EditTest, CaretAndSelectionShowInThePicture)
{
    type(L"abc");
    RECT wr{};
    GetWindowRect(edit, &wr);
    POINT origin{0, 0};
    ClientToScreen(edit, &origin);
    const int dx = origin.x - wr.left;   // the client edge
    const int dy = origin.y - wr.top;
    RECT c{};
    GetClientRect(edit, &c);
    const int midY = c.bottom / 2 + dy;
    const auto column = [&](const PngImage& png, int x) {
        int n = 0;
        for (int y = dy; y < dy + c.bottom; ++y) {
            const COLORREF p = png.at(x, y);
            n += GetRValue(p) + GetGValue(p) + GetBValue(p) < 100 ? 1 : 0;
        }
        return n;
    };
    // The caret: a dark column after the text while the box has the focus.
    SetWindowTextW(edit, L"abc");
    SendMessageW(edit, EM_SETSEL, 3, 3);
    kxRunUntilIdle(1000);
    PngImage png;
    ASSERT_TRUE(png.load(snapshot(edit, "edit_caret")));
    const int caretX = xOf(3) + dx;
    EXPECT_GE(column(png, caretX), 8) << "caret at x " << caretX;
    SetFocus(host.hwnd());
    kxRunUntilIdle(1000);
    ASSERT_TRUE(png.load(snapshot(edit, "edit_unfocused")));
    EXPECT_EQ(column(png, caretX), 0) << "no caret without the focus";

    // The selection is drawn in the highlight colour.
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 0, 3);
    kxRunUntilIdle(1000);
    ASSERT_TRUE(png.load(snapshot(edit, "edit_selection")));
    const auto highlighted = [&](int from, int to) {
        int n = 0;
        for (int x = from; x < to; ++x) {
            n += png.at(x, midY) == GetSysColor(COLOR_HIGHLIGHT) ? 1 : 0;
        }
        return n;
    };
    EXPECT_GT(highlighted(xOf(0) + dx, xOf(3) + dx), (xOf(3) - xOf(0)) / 3);
    EXPECT_EQ(highlighted(xOf(3) + dx + 2, xOf(3) + dx + 40), 0);
}
