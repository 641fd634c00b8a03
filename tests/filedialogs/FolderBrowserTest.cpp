// The folder chooser (SHBrowseForFolderW) driven by injected input, the item lists it
// returns, and the OLE calls around it.
#include <windows.h>
#include <kx/TestHooks.h>
#include <kx/WindowPresenter.h>

#include <gtest/gtest.h>

#include "DialogDriver.h"

namespace {

std::wstring lastNameOf(const std::wstring& path)
{
    return path.substr(path.find_last_of(L'/') + 1);
}

// Runs the chooser with the steps; returns the chosen path ("" when none) and the
// display name.
struct Outcome {
    bool chose = false;
    std::wstring path;
    std::wstring display;
    bool timedOut = false;
    int boxesClicked = 0;
};

Outcome browse(UINT flags, std::vector<UserScript::Step> steps, PCIDLIST_ABSOLUTE root = nullptr)
{
    wchar_t display[MAX_PATH] = {};
    BROWSEINFOW bi{};
    bi.lpszTitle = L"Where do the recordings go?";
    bi.ulFlags = flags;
    bi.pszDisplayName = display;
    bi.pidlRoot = root;
    Outcome out;
    UserScript s(std::move(steps));
    const HRESULT ole = OleInitialize(nullptr);
    EXPECT_TRUE(ole == S_OK || ole == S_FALSE);
    PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&bi);
    out.timedOut = s.timedOut();
    out.boxesClicked = s.boxesClicked();
    if (list != nullptr) {
        wchar_t path[MAX_PATH] = {};
        out.chose = SHGetPathFromIDListW(list, path) != FALSE;
        out.path = path;
        out.display = display;
        CoTaskMemFree(list);
    }
    OleUninitialize();
    return out;
}

class FolderBrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(t.path().empty());
        t.layOut({L"pick/inner/", L"pick/second/", L"pick/song.wav"});
    }
    TempFolder t;
};

TEST_F(FolderBrowserTest, StartsAtHomeAndReturnsTheFolderChosenInTheList)
{
    std::vector<std::wstring> text, inPick;
    const Outcome o = browse(BIF_EDITBOX | BIF_NEWDIALOGSTYLE,
                             {
                                 onDialog([&](HWND dlg) {
                                     text.push_back(windowText(dlg));
                                     text.push_back(windowText(GetDlgItem(dlg, stc1)));
                                     return clickItem(dlg, lastNameOf(t.path()) + L"/", 2);
                                 }),
                                 [&] { return clickItem(activeFileDialog(), L"pick/", 2); },
                                 [&] {
                                     inPick = listed(activeFileDialog());
                                     return clickItem(activeFileDialog(), L"second/");
                                 },
                                 [&] {
                                     kxWriteWindowPng(activeFileDialog(), outputPath("folder-chooser.png").c_str());
                                     return clickControl(activeFileDialog(), IDOK);
                                 },
                             });
    ASSERT_FALSE(o.timedOut);
    ASSERT_TRUE(o.chose);
    EXPECT_EQ(o.path, t.sub(L"pick/second"));
    EXPECT_EQ(o.display, L"second");
    EXPECT_EQ(text, (std::vector<std::wstring>{L"Browse For Folder", L"Where do the recordings go?"}));
    EXPECT_EQ(inPick, (std::vector<std::wstring>{L"inner/", L"second/"}));   // folders only
}

TEST_F(FolderBrowserTest, TypedNamesAndTheCurrentFolder)
{
    struct Case {
        const char* what;
        std::wstring typed;   // empty: nothing typed
        std::wstring expected;
        int boxes;
    };
    const std::vector<Case> cases = {
        {"a typed sub-folder", L"inner", L"pick/inner", 0},
        {"a typed path", L"../pick/second", L"pick/second", 0},
        {"nothing typed or selected: the current folder", L"", L"pick", 0},
        {"a missing folder is refused, then the current one taken", L"nope", L"pick", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int boxesBefore = kxGetMessageBoxCount();
        std::vector<UserScript::Step> steps{
            onDialog([&](HWND dlg) { return clickItem(dlg, lastNameOf(t.path()) + L"/", 2); }),
            [&] { return clickItem(activeFileDialog(), L"pick/", 2); },
        };
        if (!c.typed.empty()) {
            steps.push_back([&] {
                return typeInto(activeFileDialog(), edt1, c.typed) && pressKey(VK_RETURN, L'\r');
            });
        }
        if (c.boxes > 0) {
            steps.push_back([&] { return typeInto(activeFileDialog(), edt1, L""); });
        }
        steps.push_back([&] { return clickControl(activeFileDialog(), IDOK); });
        const Outcome o = browse(BIF_EDITBOX | BIF_NEWDIALOGSTYLE, std::move(steps));
        ASSERT_FALSE(o.timedOut);
        ASSERT_TRUE(o.chose);
        EXPECT_EQ(o.path, t.sub(c.expected));
        EXPECT_EQ(kxGetMessageBoxCount() - boxesBefore, c.boxes);
        EXPECT_EQ(o.boxesClicked, c.boxes);
    }
}

TEST_F(FolderBrowserTest, CancelAndClosingReturnNoList)
{
    const std::vector<std::function<bool(HWND)>> ways = {
        [](HWND dlg) { return clickControl(dlg, IDCANCEL); },
        [](HWND dlg) { return PostMessageW(dlg, WM_CLOSE, 0, 0) != FALSE; },
        [](HWND) { return pressKey(VK_ESCAPE, 0x1B); },
    };
    for (const auto& way : ways) {
        const Outcome o = browse(0, {onDialog(way)});
        ASSERT_FALSE(o.timedOut);
        EXPECT_FALSE(o.chose);
        EXPECT_EQ(o.display, L"");
    }
}

TEST_F(FolderBrowserTest, ARootKeepsTheChooserBelowIt)
{
    // The root comes from an earlier choice: the folder pick itself.
    PIDLIST_ABSOLUTE root = nullptr;
    {
        wchar_t display[MAX_PATH] = {};
        BROWSEINFOW bi{};
        bi.pszDisplayName = display;
        UserScript pick({
            onDialog([&](HWND dlg) { return clickItem(dlg, lastNameOf(t.path()) + L"/", 2); }),
            [&] { return clickItem(activeFileDialog(), L"pick/"); },
            [&] { return clickControl(activeFileDialog(), IDOK); },
        });
        root = SHBrowseForFolderW(&bi);
        ASSERT_FALSE(pick.timedOut());
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(std::wstring(display), L"pick");
    }

    std::vector<std::wstring> lookIn, listedAtTop;
    const Outcome o = browse(0,
                             {
                                 onDialog([&](HWND dlg) {
                                     listedAtTop = listed(dlg);
                                     return clickControl(dlg, KX_FILEDLG_UP);   // already at the top
                                 }),
                                 [&] {
                                     HWND dlg = activeFileDialog();
                                     lookIn.push_back(windowText(GetDlgItem(dlg, cmb2)));
                                     lookIn.push_back(std::to_wstring(SendDlgItemMessageW(dlg, cmb2, CB_GETCOUNT, 0, 0)));
                                     return clickItem(dlg, L"inner/") && clickControl(dlg, IDOK);
                                 },
                             },
                             root);
    CoTaskMemFree(root);
    ASSERT_FALSE(o.timedOut);
    ASSERT_TRUE(o.chose);
    EXPECT_EQ(o.path, t.sub(L"pick/inner"));
    EXPECT_EQ(listedAtTop, (std::vector<std::wstring>{L"inner/", L"second/"}));
    EXPECT_EQ(lookIn, (std::vector<std::wstring>{t.sub(L"pick"), L"1"}));
}

TEST(ItemLists, PathsComeBackOnlyFromWellFormedListsThatFit)
{
    wchar_t path[MAX_PATH] = {L'#'};
    // The empty list is the root.
    const BYTE root[] = {0, 0};
    ASSERT_TRUE(SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(root), path));
    EXPECT_EQ(std::wstring(path), L"/");

    const BYTE slash[] = {5, 0, 'a', '/', 'b', 0, 0};
    EXPECT_FALSE(SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(slash), path));
    EXPECT_EQ(path[0], 0);
    const BYTE dotdot[] = {4, 0, '.', '.', 0, 0};
    EXPECT_FALSE(SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(dotdot), path));
    EXPECT_FALSE(SHGetPathFromIDListW(nullptr, path));

    // 300 characters do not fit MAX_PATH.
    std::vector<BYTE> longList;
    for (int i = 0; i < 3; ++i) {
        longList.push_back(102);
        longList.push_back(0);
        longList.insert(longList.end(), 100, 'n');
    }
    longList.push_back(0);
    longList.push_back(0);
    EXPECT_FALSE(SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(longList.data()), path));
}

TEST(Ole, InitialisationCountsPerThread)
{
    EXPECT_EQ(OleInitialize(nullptr), S_OK);
    EXPECT_EQ(OleInitialize(nullptr), S_FALSE);
    OleUninitialize();
    OleUninitialize();
    EXPECT_EQ(OleInitialize(nullptr), S_OK);
    OleUninitialize();
}

}  // namespace
