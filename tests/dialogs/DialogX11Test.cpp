// Dialogs and message boxes on a real X server (Xvfb) through the X11 presenter: the
// box is a real X window, and X input sent to it answers the modal loop.
#include <gtest/gtest.h>

#include <windows.h>
#include <kx/TestHooks.h>

#include <cstdlib>
#include <string>

#include "DialogScript.h"
#include "XPeer.h"
#include "kx/DialogTemplate.h"
#include "kx/WindowPresenter.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

TEST(DialogX11, MessageBoxIsAnXWindowAnsweredByXInput)
{
    ASSERT_STREQ(kxGetPresenterName(), "x11");
    kxSetMessageBoxAnswer(0);
    XPeer peer;
    ASSERT_NE(peer.display(), nullptr);
    ::Window xbox = 0;
    DialogScript script({[&] {
        HWND box = GetActiveWindow();
        xbox = peer.findByTitle("Record Audio into");
        RECT r;
        GetWindowRect(GetDlgItem(box, IDNO), &r);
        POINT c{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ScreenToClient(box, &c);
        peer.click(xbox, c.x, c.y);
    }});
    EXPECT_EQ(MessageBoxW(nullptr, L"The file exists. Overwrite it?", L"Record Audio into", MB_YESNO | MB_ICONQUESTION),
              IDNO);
    EXPECT_NE(xbox, 0u) << "the box was an X window with its caption as title";
    EXPECT_FALSE(script.stuck());
    dropQuit();
}

TEST(DialogX11, ModalDialogTakesTypedTextAndEnterFromX)
{
    ASSERT_STREQ(kxGetPresenterName(), "x11");
    XPeer peer;
    ASSERT_NE(peer.display(), nullptr);
    static wchar_t typed[32];
    typed[0] = 0;
    auto proc = [](HWND dlg, UINT msg, WPARAM wParam, LPARAM) -> INT_PTR {
        if (msg == WM_INITDIALOG) {
            return TRUE;
        }
        if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
            GetDlgItemTextW(dlg, 100, typed, 32);
            EndDialog(dlg, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    };
    ::Window xdlg = 0;
    DialogScript script({[&] {
                             // A click into the edit box first, as a user does.
                             xdlg = peer.findByTitle("Take");
                             HWND dlg = GetActiveWindow();
                             RECT r;
                             GetWindowRect(GetDlgItem(dlg, 100), &r);
                             POINT c{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
                             ScreenToClient(dlg, &c);
                             peer.click(xdlg, c.x, c.y);
                         },
                         [&] { peer.key(xdlg, XK_h); },
                         [&] { peer.key(xdlg, XK_i); },
                         [&] { peer.key(xdlg, XK_Return); }});
    kx::DialogTemplate t(WS_POPUP | WS_CAPTION | DS_CENTER, 0, 0, 0, 160, 60, L"Take");
    t.control(KX_DLG_EDIT, L"", 100, 10, 10, 140, 12, WS_VISIBLE | WS_BORDER | WS_TABSTOP)
        .control(KX_DLG_BUTTON, L"OK", IDOK, 45, 35, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON)
        .control(KX_DLG_BUTTON, L"Cancel", IDCANCEL, 100, 35, 50, 14, WS_VISIBLE | WS_TABSTOP);
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, t.get(), nullptr, proc, 0), IDOK);
    EXPECT_NE(xdlg, 0u);
    EXPECT_STREQ(typed, L"hi");
    EXPECT_FALSE(script.stuck());
    dropQuit();
}
