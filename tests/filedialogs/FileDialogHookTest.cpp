// The Explorer-style hook protocol as the program's file selector uses it: a hook that
// keeps the current folder in the title bar and checks the choice, and a hook that
// turns the open dialog into a folder chooser by taking over its OK button.
#include <windows.h>
#include <kx/WindowPresenter.h>

#include <gtest/gtest.h>

#include "DialogDriver.h"

using namespace std::string_literals;

namespace {

std::wstring folderOf(HWND dlg)
{
    wchar_t folder[1024] = {};
    SendMessageW(dlg, CDM_GETFOLDERPATH, 1024, reinterpret_cast<LPARAM>(folder));
    return folder;
}

// What the title hook saw.
struct TitleHookLog {
    OPENFILENAMEW* ofn = nullptr;
    std::vector<std::wstring> events;   // without the selection changes
    std::vector<std::wstring> selections;
    bool initParamIsRecord = false;
    bool controlsBeforeInit = false;
    bool headersRight = true;
    int fileOks = 0;
    LRESULT smallBufferAnswer = 0;
    wchar_t smallBuffer[2] = {L'#', L'#'};
    std::wstring filePathAtOk;
};
TitleHookLog* g_title = nullptr;

UINT_PTR CALLBACK titleHook(HWND hook, UINT msg, WPARAM, LPARAM lParam)
{
    HWND dlg = GetParent(hook);
    if (msg == WM_INITDIALOG) {
        g_title->events.push_back(L"init");
        g_title->initParamIsRecord = lParam == reinterpret_cast<LPARAM>(g_title->ofn);
        g_title->controlsBeforeInit = GetDlgItem(dlg, IDOK) != nullptr && GetDlgItem(dlg, lst1) != nullptr;
        return 0;
    }
    if (msg != WM_NOTIFY) {
        return 0;
    }
    const auto* n = reinterpret_cast<const OFNOTIFYW*>(lParam);
    g_title->headersRight = g_title->headersRight && n->hdr.hwndFrom == dlg && n->lpOFN == g_title->ofn;
    switch (n->hdr.code) {
    case CDN_INITDONE:
        g_title->events.push_back(L"initdone");
        break;
    case CDN_FOLDERCHANGE: {
        const std::wstring folder = folderOf(dlg);
        g_title->events.push_back(L"folder " + folder);
        g_title->smallBufferAnswer =
            SendMessageW(dlg, CDM_GETFOLDERPATH, 2, reinterpret_cast<LPARAM>(g_title->smallBuffer));
        SetWindowTextW(dlg, (L"Pick - [" + folder + L"]").c_str());
        break;
    }
    case CDN_SELCHANGE: {
        wchar_t spec[256] = {};
        SendMessageW(dlg, CDM_GETSPEC, 256, reinterpret_cast<LPARAM>(spec));
        g_title->selections.push_back(spec);
        break;
    }
    case CDN_FILEOK: {
        g_title->events.push_back(std::wstring(L"fileok ") + n->lpOFN->lpstrFile);
        wchar_t path[1024] = {};
        SendMessageW(dlg, CDM_GETFILEPATH, 1024, reinterpret_cast<LPARAM>(path));
        g_title->filePathAtOk = path;
        if (++g_title->fileOks == 1) {
            SetWindowLongPtrW(hook, DWLP_MSGRESULT, 1);   // not this time
            return TRUE;
        }
        break;
    }
    default:
        break;
    }
    return 0;
}

TEST(FileDialogHook, NotifiesTheHookAndLetsItRefuseAChoice)
{
    TempFolder t;
    t.layOut({L"songs/", L"songs/a.mid"});
    FileRequest r(t.path(), L"MIDI\0*.mid\0\0"s,
                  OFN_ENABLESIZING | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_ENABLEHOOK |
                      OFN_HIDEREADONLY);
    r.ofn.lpfnHook = titleHook;
    TitleHookLog log;
    log.ofn = &r.ofn;
    g_title = &log;
    std::vector<std::wstring> titles;
    bool stayedAfterRefusal = false;
    HWND dlg = nullptr;
    UserScript s({
        onDialog([&](HWND shown) {
            dlg = shown;
            titles.push_back(windowText(dlg));
            return clickItem(dlg, L"songs/", 2);
        }),
        [&] {
            titles.push_back(windowText(dlg));
            return clickItem(dlg, L"a.mid");
        },
        [&] { return clickControl(dlg, IDOK); },
        [&] {
            stayedAfterRefusal = activeFileDialog() == dlg;
            return clickControl(dlg, IDOK);
        },
    });
    const BOOL chosen = GetOpenFileNameW(&r.ofn);
    g_title = nullptr;
    ASSERT_FALSE(s.timedOut()) << "stuck after step " << s.stepsDone();
    ASSERT_TRUE(chosen);

    const std::wstring file = t.sub(L"songs/a.mid");
    EXPECT_EQ(log.events, (std::vector<std::wstring>{L"init", L"initdone", L"folder " + t.path(),
                                                     L"folder " + t.sub(L"songs"), L"fileok " + file,
                                                     L"fileok " + file}));
    EXPECT_TRUE(log.initParamIsRecord);
    EXPECT_TRUE(log.controlsBeforeInit);
    EXPECT_TRUE(log.headersRight);
    EXPECT_TRUE(stayedAfterRefusal);
    EXPECT_EQ(titles, (std::vector<std::wstring>{L"Pick - [" + t.path() + L"]", L"Pick - [" + t.sub(L"songs") + L"]"}));
    // Selecting the folder leaves the name empty; selecting the file names it.
    EXPECT_EQ(log.selections, (std::vector<std::wstring>{L"", L"a.mid"}));
    EXPECT_EQ(log.filePathAtOk, file);
    // Too small a buffer: the size needed comes back and nothing is copied.
    EXPECT_EQ(log.smallBufferAnswer, static_cast<LRESULT>(t.sub(L"songs").size() + 1));
    EXPECT_EQ(log.smallBuffer[0], L'#');
    EXPECT_EQ(r.file(), file);
}

// The folder chooser built on the open dialog: its hook hides the name and type boxes,
// renames the buttons and takes over OK.
struct Chooser {
    wchar_t chosen[1024] = {};
    WNDPROC oldOk = nullptr;
    bool notAccepted = true;
};
Chooser* g_chooser = nullptr;

LRESULT CALLBACK selectButtonProc(HWND button, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_SETTEXT:
        if (lParam != 0 && std::wstring(reinterpret_cast<LPCWSTR>(lParam)) == L"Select") {
            break;
        }
        return 0;   // the button keeps its label
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
        HWND dlg = GetParent(button);
        if (windowText(button) != L"Select") {
            g_chooser->notAccepted = false;
            PostMessageW(dlg, WM_CLOSE, 0, 0);
            return 0;
        }
        const std::wstring before = folderOf(dlg);
        CallWindowProcW(g_chooser->oldOk, button, msg, wParam, lParam);
        SendMessageW(dlg, CDM_GETFOLDERPATH, 1024, reinterpret_cast<LPARAM>(g_chooser->chosen));
        if (before != g_chooser->chosen && g_chooser->chosen[0] != 0) {
            return 1;   // the dialog moved into a folder
        }
        g_chooser->notAccepted = false;
        PostMessageW(dlg, WM_CLOSE, 0, 0);
        return 0;
    }
    default:
        break;
    }
    return CallWindowProcW(g_chooser->oldOk, button, msg, wParam, lParam);
}

UINT_PTR CALLBACK chooserHook(HWND hook, UINT msg, WPARAM, LPARAM lParam)
{
    HWND dlg = GetParent(hook);
    if (msg == WM_INITDIALOG) {
        g_chooser->oldOk = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(GetDlgItem(dlg, IDOK), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(selectButtonProc)));
    } else if (msg == WM_DESTROY) {
        HWND ok = GetDlgItem(dlg, IDOK);
        if (ok != nullptr) {
            SetWindowLongPtrW(ok, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_chooser->oldOk));
        }
    } else if (msg == WM_NOTIFY) {
        const auto* n = reinterpret_cast<const OFNOTIFYW*>(lParam);
        if (n->hdr.code == CDN_INITDONE) {
            for (int id : {1152, 1090, 1136, 1089}) {
                SendMessageW(dlg, CDM_HIDECONTROL, static_cast<WPARAM>(id), 0);
            }
            SendMessageW(dlg, CDM_SETCONTROLTEXT, 1091, reinterpret_cast<LPARAM>(L"Look in"));
            SendMessageW(dlg, CDM_SETCONTROLTEXT, IDOK, reinterpret_cast<LPARAM>(L"Select"));
            SendMessageW(dlg, CDM_SETCONTROLTEXT, IDCANCEL, reinterpret_cast<LPARAM>(L"Cancel"));
        } else if (n->hdr.code == CDN_FILEOK) {
            SendMessageW(dlg, CDM_GETFOLDERPATH, 1024, reinterpret_cast<LPARAM>(g_chooser->chosen));
            g_chooser->notAccepted = false;
        }
    }
    return 0;
}

TEST(FileDialogHook, HookTurnsTheOpenDialogIntoAFolderChooser)
{
    TempFolder t;
    t.layOut({L"inner/deep/", L"other/", L"x.txt"});
    FileRequest r(t.path(), L"HideFileFilter\0*.___\0\0"s, 0x880824);
    r.ofn.lpfnHook = chooserHook;
    Chooser chooser;
    g_chooser = &chooser;
    std::vector<bool> visible;
    std::vector<std::wstring> texts, atStart, inInner, folders;
    HWND dlg = nullptr;
    UserScript s({
        onDialog([&](HWND shown) {
            dlg = shown;
            for (int id : {edt1, stc3, cmb1, stc2, stc4, lst1}) {
                visible.push_back(IsWindowVisible(GetDlgItem(dlg, id)) != FALSE);
            }
            for (int id : {stc4, IDOK, IDCANCEL}) {
                texts.push_back(windowText(GetDlgItem(dlg, id)));
            }
            atStart = listed(dlg);
            return clickItem(dlg, L"inner/");
        }),
        [&] {
            texts.push_back(windowText(GetDlgItem(dlg, IDOK)));   // "Open" does not get through
            return clickControl(dlg, IDOK);
        },
        [&] {
            folders.push_back(folderOf(dlg));
            inInner = listed(dlg);
            kxWriteWindowPng(dlg, outputPath("open-dialog-as-folder-chooser.png").c_str());
            return clickControl(dlg, IDOK);
        },
    });
    const BOOL result = GetOpenFileNameW(&r.ofn);
    g_chooser = nullptr;
    ASSERT_FALSE(s.timedOut()) << "stuck after step " << s.stepsDone();

    // Closing the dialog from the button ends it without a choice of a file...
    EXPECT_FALSE(result);
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    // ...and the folder it was in is the choice.
    EXPECT_FALSE(chooser.notAccepted);
    EXPECT_EQ(std::wstring(chooser.chosen), t.sub(L"inner"));
    EXPECT_EQ(visible, (std::vector<bool>{false, false, false, false, true, true}));
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"Look in", L"Select", L"Cancel", L"Select"}));
    EXPECT_EQ(atStart, (std::vector<std::wstring>{L"inner/", L"other/"}));
    EXPECT_EQ(folders, std::vector<std::wstring>{t.sub(L"inner")});
    EXPECT_EQ(inInner, std::vector<std::wstring>{L"deep/"});
}

}  // namespace
