// Message boxes as modal dialogs: the button pressed is the answer, Enter, Escape and
// the close box follow the box's buttons, the owner (or with MB_TASKMODAL every window
// of the thread) waits, and the box shows its caption, text and icon. The boxes are
// answered through injected input from the idle hook.
#include <gtest/gtest.h>

#include <windows.h>
#include <kx/TestHooks.h>

#include <string>
#include <vector>

#include "DialogScript.h"
#include "PngImage.h"
#include "StandardErrorCapture.h"
#include "kx/DialogTemplate.h"

namespace {

class MessageBoxDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kxSetMessageBoxAnswer(0);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"KxMessageBoxTestOwner";
        RegisterClassExW(&wc);
        owner = CreateWindowExW(0, L"KxMessageBoxTestOwner", L"Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 600,
                                400, nullptr, nullptr, nullptr, nullptr);
        other = CreateWindowExW(0, L"KxMessageBoxTestOwner", L"Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 750, 100,
                                200, 200, nullptr, nullptr, nullptr, nullptr);
        kxRunUntilIdle(2000);
    }
    void TearDown() override
    {
        DestroyWindow(owner);
        DestroyWindow(other);
        kxRunUntilIdle(2000);
        dropQuit();
    }
    HWND owner = nullptr;
    HWND other = nullptr;
};

}  // namespace

TEST_F(MessageBoxDialogTest, ReturnsTheButtonPressed)
{
    struct Case {
        const char* name;
        UINT type;
        // What the user does in the box; 0 for a key, else the button clicked.
        int click;
        UINT key;
        int answer;
    } cases[] = {
        {"OK clicked", MB_OK, IDOK, 0, IDOK},
        {"Cancel clicked", MB_OKCANCEL, IDCANCEL, 0, IDCANCEL},
        {"OK of OK/Cancel", MB_OKCANCEL, IDOK, 0, IDOK},
        {"Yes clicked", MB_YESNO | MB_ICONQUESTION, IDYES, 0, IDYES},
        {"No clicked", MB_YESNO, IDNO, 0, IDNO},
        {"No of Yes/No/Cancel", MB_YESNOCANCEL, IDNO, 0, IDNO},
        {"Retry clicked", MB_RETRYCANCEL, IDRETRY, 0, IDRETRY},
        {"Enter: the default", MB_YESNO | MB_DEFBUTTON2, 0, VK_RETURN, IDNO},
        {"Enter: the first", MB_OKCANCEL, 0, VK_RETURN, IDOK},
        {"Escape: Cancel", MB_OKCANCEL, 0, VK_ESCAPE, IDCANCEL},
        {"Escape: OK alone", MB_OK | MB_ICONERROR, 0, VK_ESCAPE, IDOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND box = nullptr;
        bool ownerDisabled = false, active = false;
        DialogScript script({[&] {
            box = GetActiveWindow();
            ownerDisabled = !IsWindowEnabled(owner);
            active = box != owner && IsWindowVisible(box) && GetWindow(box, GW_OWNER) == owner;
            if (c.click != 0) {
                clickCentre(GetDlgItem(box, c.click));
            } else {
                pressKey(c.key, c.key == VK_RETURN ? L'\r' : 0x1B);
            }
        }});
        EXPECT_EQ(MessageBoxW(owner, L"Save the changes?", L"Zuna Standalone", c.type), c.answer);
        EXPECT_FALSE(script.stuck());
        EXPECT_TRUE(ownerDisabled);
        EXPECT_TRUE(active);
        EXPECT_TRUE(IsWindowEnabled(owner));
        EXPECT_FALSE(IsWindow(box));
    }
}

TEST_F(MessageBoxDialogTest, YesNoBoxCannotBeEscapedOrClosed)
{
    HWND box = nullptr;
    bool stillUp = false;
    DialogScript script({[&] {
                             box = GetActiveWindow();
                             pressKey(VK_ESCAPE, 0x1B);
                         },
                         [&] { PostMessageW(box, WM_CLOSE, 0, 0); },
                         [&] {
                             stillUp = IsWindowVisible(box);
                             clickCentre(GetDlgItem(box, IDYES));
                         }});
    EXPECT_EQ(MessageBoxW(owner, L"Overwrite?", L"Record", MB_YESNO), IDYES);
    EXPECT_TRUE(stillUp);
    EXPECT_FALSE(GetWindowLongW(box, GWL_STYLE) & WS_SYSMENU);
}

TEST_F(MessageBoxDialogTest, TaskModalBoxWithoutOwnerDisablesTheThreadsWindows)
{
    bool bothDisabled = false;
    HWND box = nullptr;
    DialogScript script({[&] {
        box = GetActiveWindow();
        bothDisabled = !IsWindowEnabled(owner) && !IsWindowEnabled(other) && IsWindowEnabled(box);
        clickCentre(GetDlgItem(box, IDOK));
    }});
    EXPECT_EQ(MessageBoxW(nullptr, L"Cannot find engine installation, please re-install", L"Ovak Zef USB",
                          MB_OK | MB_TASKMODAL | MB_SETFOREGROUND),
              IDOK);
    EXPECT_TRUE(bothDisabled);
    EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_TRUE(IsWindowEnabled(other));
}

TEST_F(MessageBoxDialogTest, BoxShowsCaptionTextIconAndButtons)
{
    std::string png;
    std::wstring caption, text;
    RECT client{}, ok{}, cancel{}, label{};
    HWND box = nullptr;
    const std::wstring longText =
        L"This MIDI device is currently unavailable. Another program may hold it; close that program or choose "
        L"another device in the preferences, then try again.";
    DialogScript script({[&] {
        box = GetActiveWindow();
        png = snapshot(box, "message-box");
        wchar_t t[512];
        GetWindowTextW(box, t, 512);
        caption = t;
        GetDlgItemTextW(box, 0xFFFF, t, 512);
        text = t;
        GetClientRect(box, &client);
        auto rectOf = [&](HWND c) {
            RECT r;
            GetWindowRect(c, &r);
            MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&r), 2);
            return r;
        };
        ok = rectOf(GetDlgItem(box, IDOK));
        cancel = rectOf(GetDlgItem(box, IDCANCEL));
        label = rectOf(GetDlgItem(box, 0xFFFF));
        clickCentre(GetDlgItem(box, IDOK));
    }});
    EXPECT_EQ(MessageBoxW(owner, longText.c_str(), L"Zuna Standalone", MB_OKCANCEL | MB_ICONERROR), IDOK);
    EXPECT_EQ(caption, L"Zuna Standalone");
    EXPECT_EQ(text, longText);
    // The long text wraps onto several lines inside a box narrower than the screen.
    EXPECT_LT(client.right, GetSystemMetrics(SM_CXSCREEN) / 2);
    EXPECT_GT(label.bottom - label.top, 2 * 13);
    // Buttons side by side below the text, inside the box.
    EXPECT_GE(ok.top, label.bottom);
    EXPECT_EQ(ok.top, cancel.top);
    EXPECT_LT(ok.right, cancel.left);
    EXPECT_LE(cancel.right, client.right);
    EXPECT_LE(ok.bottom, client.bottom);
    // The error icon, left of the text: red pixels there.
    PngImage image;
    ASSERT_TRUE(image.load(png)) << png;
    int red = 0;
    for (int y = 0; y < label.top + 40; ++y) {
        for (int x = 0; x < label.left; ++x) {
            const COLORREF c = image.at(x, y);
            red += GetRValue(c) > 150 && GetGValue(c) < 80 && GetBValue(c) < 80 ? 1 : 0;
        }
    }
    EXPECT_GT(red, 200) << png;
    // The text is drawn: dark pixels inside the label.
    int dark = 0;
    for (int y = label.top; y < label.bottom; ++y) {
        for (int x = label.left; x < label.right; ++x) {
            const COLORREF c = image.at(x, y);
            dark += GetRValue(c) + GetGValue(c) + GetBValue(c) < 200 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 100) << png;
}

TEST_F(MessageBoxDialogTest, BoxFromADialogDisablesTheDialogUntilAnswered)
{
    // A settings dialog whose button reports a device error in a box owned by it.
    static int boxAnswer;
    boxAnswer = 0;
    auto proc = [](HWND dlg, UINT msg, WPARAM wParam, LPARAM) -> INT_PTR {
        if (msg == WM_COMMAND && LOWORD(wParam) == 100) {
            boxAnswer = MessageBoxW(dlg, L"This MIDI device is currently unavailable", L"Zuna Standalone",
                                    MB_OK | MB_TASKMODAL | MB_SETFOREGROUND);
            return TRUE;
        }
        if (msg == WM_COMMAND && LOWORD(wParam) == IDOK) {
            EndDialog(dlg, 1);
            return TRUE;
        }
        return msg == WM_INITDIALOG;
    };
    HWND dlg = nullptr;
    bool dialogDisabled = false, dialogBack = false;
    DialogScript script({[&] {
                             dlg = GetActiveWindow();
                             clickCentre(GetDlgItem(dlg, 100));
                         },
                         [&] {
                             HWND box = GetActiveWindow();
                             dialogDisabled = box != dlg && !IsWindowEnabled(dlg);
                             pressKey(VK_RETURN, L'\r');
                         },
                         [&] {
                             dialogBack = IsWindowEnabled(dlg) && GetActiveWindow() == dlg;
                             clickCentre(GetDlgItem(dlg, IDOK));
                         }});
    kx::DialogTemplate t(WS_POPUP | WS_CAPTION | DS_CENTER, 0, 0, 0, 150, 60, L"Preferences");
    t.control(KX_DLG_BUTTON, L"Enable", 100, 10, 10, 60, 14, WS_VISIBLE | WS_TABSTOP)
        .control(KX_DLG_BUTTON, L"OK", IDOK, 90, 40, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON);
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, t.get(), owner, proc, 0), 1);
    EXPECT_EQ(boxAnswer, IDOK);
    EXPECT_TRUE(dialogDisabled);
    EXPECT_TRUE(dialogBack);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(MessageBoxDialogTest, AnsweredBoxWritesItsLineAndRecord)
{
    const int before = kxGetMessageBoxCount();
    std::string written;
    {
        StandardErrorCapture capture;
        DialogScript script({[&] { clickCentre(GetDlgItem(GetActiveWindow(), IDNO)); }});
        EXPECT_EQ(MessageBoxA(owner, "Overwrite \xC3\xA9t\xC3\xA9.wav?", "Record Audio into", MB_YESNO), IDNO);
        written = capture.text();
    }
    EXPECT_EQ(written, "[message box] Record Audio into: Overwrite \xC3\xA9t\xC3\xA9.wav? [No]\n");
    EXPECT_EQ(kxGetMessageBoxCount(), before + 1);
    wchar_t caption[64];
    UINT type = 0;
    ASSERT_TRUE(kxGetLastMessageBox(caption, 64, nullptr, 0, &type));
    EXPECT_STREQ(caption, L"Record Audio into");
    EXPECT_EQ(type, static_cast<UINT>(MB_YESNO));
}

TEST_F(MessageBoxDialogTest, ChosenAnswerOrNoOneToAnswerSkipsTheWindow)
{
    // A test's chosen answer wins even when the hook could press a button.
    bool stepRan = false;
    {
        DialogScript script({[&] { stepRan = true; }});
        kxSetMessageBoxAnswer(IDNO);
        EXPECT_EQ(MessageBoxW(owner, L"Really?", L"Question", MB_YESNO), IDNO);
        kxSetMessageBoxAnswer(0);
    }
    EXPECT_FALSE(stepRan);
    EXPECT_TRUE(IsWindowEnabled(owner));
    // Headless and no hook: nobody can answer, the default button answers at once.
    EXPECT_EQ(MessageBoxW(owner, L"Really?", L"Question", MB_YESNO | MB_DEFBUTTON2), IDNO);
    // A bad owner or button set fails as on Win32.
    HWND gone = CreateWindowExW(0, L"KxMessageBoxTestOwner", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
    DestroyWindow(gone);
    EXPECT_EQ(MessageBoxW(gone, L"x", L"y", MB_OK), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(MessageBoxW(owner, L"x", L"y", 0xF), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(MessageBoxDialogTest, HugeTextKeepsTheBoxAndItsButtonsOnTheScreen)
{
    std::wstring text;
    for (int i = 0; i < 100; ++i) {
        text += L"line " + std::to_wstring(i) + L"\n";
    }
    text += std::wstring(400, L'x');   // one word wider than the screen
    RECT box{}, ok{};
    DialogScript script({[&] {
        HWND b = GetActiveWindow();
        GetWindowRect(b, &box);
        GetWindowRect(GetDlgItem(b, IDOK), &ok);
        clickCentre(GetDlgItem(b, IDOK));
    }});
    EXPECT_EQ(MessageBoxW(owner, text.c_str(), L"Log", MB_OK), IDOK);
    EXPECT_FALSE(script.stuck());
    EXPECT_GE(box.left, 0);
    EXPECT_GE(box.top, 0);
    EXPECT_LE(box.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_LE(box.bottom, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_LE(ok.bottom, box.bottom);
}
