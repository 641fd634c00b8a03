// The open and save dialogs driven by injected input: navigation, filters, typed
// names and their checks, the overwrite question, cancelling and multi-selection.
#include <windows.h>
#include <kx/TestHooks.h>
#include <kx/WindowPresenter.h>

#include <gtest/gtest.h>

#include <fstream>

#include "DialogDriver.h"

using namespace std::string_literals;

namespace {

const std::wstring kTypes = L"MIDI files (*.mid)\0*.mid\0Text files (*.txt)\0*.txt\0Everything\0*.*\0\0"s;

// A folder of songs and notes: songs/ holds a.mid, B.MID, notes.txt, a hidden file and
// the folder deeper/.
class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(t.path().empty());
        t.layOut({L"songs/deeper/", L"songs/a.mid", L"songs/B.MID", L"songs/notes.txt", L"songs/.hidden.mid",
                  L"readme.txt"});
    }
    TempFolder t;
};

TEST_F(FileDialogTest, OpenNavigatesIntoAFolderFiltersByTypeAndReturnsTheChosenFile)
{
    FileRequest r(t.path(), kTypes, OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY);
    r.ofn.lpstrTitle = L"Pick a song";
    std::vector<std::wstring> atStart, inSongs, asText, title, lookIn, name;
    HWND dlg = nullptr;
    UserScript s({
        onDialog([&](HWND shown) {
            dlg = shown;
            atStart = listed(dlg);
            title.push_back(windowText(dlg));
            return clickItem(dlg, L"songs/", 2);
        }),
        [&] {
            inSongs = listed(dlg);
            lookIn.push_back(windowText(GetDlgItem(dlg, cmb2)));
            return dropCombo(dlg, cmb1);
        },
        [&] { return pickDropped(dlg, cmb1, 1); },
        [&] {
            asText = listed(dlg);
            return dropCombo(dlg, cmb1);
        },
        [&] { return pickDropped(dlg, cmb1, 0); },
        [&] { return clickItem(dlg, L"B.MID"); },
        [&] {
            name.push_back(windowText(GetDlgItem(dlg, edt1)));
            kxWriteWindowPng(dlg, outputPath("open-dialog.png").c_str());
            return clickControl(dlg, IDOK);
        },
    });
    const BOOL chosen = GetOpenFileNameW(&r.ofn);
    ASSERT_FALSE(s.timedOut()) << "stuck after step " << s.stepsDone();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(CommDlgExtendedError(), 0u);

    EXPECT_EQ(title, std::vector<std::wstring>{L"Pick a song"});
    EXPECT_EQ(atStart, std::vector<std::wstring>{L"songs/"});   // readme.txt is no MIDI file
    EXPECT_EQ(inSongs, (std::vector<std::wstring>{L"deeper/", L"a.mid", L"B.MID"}));
    EXPECT_EQ(lookIn, std::vector<std::wstring>{t.sub(L"songs")});
    EXPECT_EQ(asText, (std::vector<std::wstring>{L"deeper/", L"notes.txt"}));
    EXPECT_EQ(name, std::vector<std::wstring>{L"B.MID"});

    const std::wstring expected = t.sub(L"songs/B.MID");
    EXPECT_EQ(r.file(), expected);
    EXPECT_EQ(r.fileTitle(), L"B.MID");
    EXPECT_EQ(r.ofn.nFileOffset, expected.size() - 5);
    EXPECT_EQ(r.ofn.nFileExtension, expected.size() - 3);
    EXPECT_EQ(r.ofn.nFilterIndex, 1u);
}

TEST_F(FileDialogTest, AnInitialNameWithAFolderStartsThere)
{
    struct Case {
        const char* what;
        std::wstring initialDir;
        std::wstring initialName;
    };
    std::wstring backslashed = t.path();
    for (wchar_t& c : backslashed) {
        c = c == L'/' ? L'\\' : c;
    }
    const std::vector<Case> cases = {
        {"a full path", L"", t.sub(L"songs/B.MID")},
        {"a path below the initial folder", t.path(), L"songs/B.MID"},
        {"the initial folder written with backslashes", backslashed + L"\\songs", L"B.MID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileRequest r(c.initialDir, kTypes, OFN_EXPLORER | OFN_FILEMUSTEXIST);
        if (c.initialDir.empty()) {
            r.ofn.lpstrInitialDir = nullptr;
        }
        wcscpy(r.buffer.data(), c.initialName.c_str());
        std::wstring folder, name;
        UserScript s({onDialog([&](HWND dlg) {
            folder = windowText(GetDlgItem(dlg, cmb2));
            name = windowText(GetDlgItem(dlg, edt1));
            return pressKey(VK_RETURN, L'\r');
        })});
        ASSERT_TRUE(GetOpenFileNameW(&r.ofn));
        ASSERT_FALSE(s.timedOut());
        EXPECT_EQ(folder, t.sub(L"songs"));
        EXPECT_EQ(name, L"B.MID");
        EXPECT_EQ(r.file(), t.sub(L"songs/B.MID"));
    }
}

TEST_F(FileDialogTest, TypedNamesAreCheckedAsTheFlagsAsk)
{
    struct Case {
        const char* what;
        DWORD flags;
        const wchar_t* defExt;
        std::vector<std::wstring> typed;   // each followed by Enter
        std::wstring expected;             // below the folder
        int boxes;                         // message boxes on the way
        DWORD filterIndex;
        std::vector<std::wstring> listedLast = {};   // before the last name; empty: not checked
    };
    const std::vector<Case> cases = {
        {"a folder name opens it; the default extension completes a name", OFN_FILEMUSTEXIST, L"mid",
         {L"songs", L"a"}, L"songs/a.mid", 0, 1},
        {"a missing file is refused and the dialog stays", OFN_FILEMUSTEXIST, nullptr,
         {L"songs/missing.mid", L"songs/a.mid"}, L"songs/a.mid", 1, 1},
        {"a missing folder is refused", OFN_PATHMUSTEXIST, nullptr, {L"nowhere/x.mid", L"songs/new.mid"},
         L"songs/new.mid", 1, 1},
        {"without a check a new name is returned", 0, nullptr, {L"fresh.mid"}, L"fresh.mid", 0, 1},
        {"a name that exists as typed keeps it", OFN_FILEMUSTEXIST, L"mid", {L"readme.txt"}, L"readme.txt", 0, 1},
        {"a pattern lists what it matches instead", OFN_FILEMUSTEXIST, nullptr, {L"songs/*.txt", L"notes.txt"},
         L"songs/notes.txt", 0, 1, {L"deeper/", L"notes.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileRequest r(t.path(), kTypes, OFN_EXPLORER | OFN_HIDEREADONLY | c.flags);
        r.ofn.lpstrDefExt = c.defExt;
        const int boxesBefore = kxGetMessageBoxCount();
        std::vector<UserScript::Step> steps{[&] { return activeFileDialog() != nullptr; }};
        std::vector<std::wstring> listedLast;
        for (const std::wstring& name : c.typed) {
            steps.push_back(onDialog([&](HWND dlg) {
                listedLast = listed(dlg);
                return typeInto(dlg, edt1, name) && pressKey(VK_RETURN, L'\r');
            }));
        }
        UserScript s(std::move(steps));
        const BOOL chosen = GetOpenFileNameW(&r.ofn);
        ASSERT_FALSE(s.timedOut()) << "stuck after step " << s.stepsDone();
        ASSERT_TRUE(chosen);
        EXPECT_EQ(r.file(), t.sub(c.expected));
        EXPECT_EQ(kxGetMessageBoxCount() - boxesBefore, c.boxes);
        EXPECT_EQ(s.boxesClicked(), c.boxes);
        EXPECT_EQ(r.ofn.nFilterIndex, c.filterIndex);
        if (!c.listedLast.empty()) {
            EXPECT_EQ(listedLast, c.listedLast);
        }
    }
}

TEST_F(FileDialogTest, SaveAsksBeforeReplacingAnExistingFileWhenFlagged)
{
    t.file(L"take.wav");
    struct Case {
        const char* what;
        DWORD flags;
        const wchar_t* typed;
        int answer;
        BOOL chosen;
        int boxes;
    };
    const std::vector<Case> cases = {
        {"Yes replaces", OFN_OVERWRITEPROMPT, L"take", IDYES, TRUE, 1},
        {"No keeps the dialog open", OFN_OVERWRITEPROMPT, L"take", IDNO, FALSE, 1},
        {"a new name is not asked about", OFN_OVERWRITEPROMPT, L"fresh", IDYES, TRUE, 0},
        {"without the flag nothing is asked", 0, L"take", IDNO, TRUE, 0},
        {"a pattern is no name to save under", OFN_OVERWRITEPROMPT, L"*.wav", IDYES, FALSE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileRequest r(t.path(), L"WAV files (.wav)\0*.wav\0\0"s, OFN_EXPLORER | OFN_HIDEREADONLY | c.flags);
        r.ofn.lpstrDefExt = L"wav";
        const int boxesBefore = kxGetMessageBoxCount();
        bool stayed = false;
        UserScript s(
            {
                onDialog([&](HWND dlg) { return typeInto(dlg, edt1, c.typed); }),
                [&] { return clickControl(activeFileDialog(), IDOK); },
                [&] {
                    // Still up after a No: the user cancels instead.
                    HWND dlg = activeFileDialog();
                    stayed = dlg != nullptr;
                    return dlg == nullptr || clickControl(dlg, IDCANCEL);
                },
            },
            c.answer);
        const BOOL chosen = GetSaveFileNameW(&r.ofn);
        ASSERT_FALSE(s.timedOut()) << "stuck after step " << s.stepsDone();
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_EQ(kxGetMessageBoxCount() - boxesBefore, c.boxes);
        EXPECT_EQ(s.boxesClicked(), c.boxes);
        EXPECT_EQ(stayed, !c.chosen);
        if (c.chosen) {
            EXPECT_EQ(r.file(), t.sub(std::wstring(c.typed) + L".wav"));
            EXPECT_EQ(r.ofn.Flags & OFN_EXTENSIONDIFFERENT, 0u);
        }
        if (c.boxes > 0) {
            wchar_t text[256] = {};
            UINT type = 0;
            ASSERT_TRUE(kxGetLastMessageBox(nullptr, 0, text, 256, &type));
            EXPECT_EQ(std::wstring(text), L"take.wav already exists.\nDo you want to replace it?");
            EXPECT_EQ(type & MB_TYPEMASK, MB_YESNO);
        }
    }
}

TEST_F(FileDialogTest, OkReadsOpenWhileAFolderIsSelected)
{
    FileRequest r(t.path(), L"Text\0*.txt\0\0"s, OFN_EXPLORER | OFN_HIDEREADONLY);
    std::vector<std::wstring> okTexts;
    HWND dlg = nullptr;
    auto okText = [&] { okTexts.push_back(windowText(GetDlgItem(dlg, IDOK))); };
    UserScript s({
        onDialog([&](HWND shown) {
            dlg = shown;
            okText();
            return clickItem(dlg, L"songs/");
        }),
        [&] {
            okText();
            return clickItem(dlg, L"readme.txt");
        },
        [&] {
            okText();
            return clickItem(dlg, L"songs/");
        },
        [&] { return clickControl(dlg, IDOK); },   // opens the folder
        [&] {
            okText();
            return typeInto(dlg, edt1, L"letter") && clickControl(dlg, IDOK);
        },
    });
    ASSERT_TRUE(GetSaveFileNameW(&r.ofn));
    ASSERT_FALSE(s.timedOut()) << "stuck after step " << s.stepsDone();
    EXPECT_EQ(okTexts, (std::vector<std::wstring>{L"Save", L"Open", L"Save", L"Save"}));
    EXPECT_EQ(r.file(), t.sub(L"songs/letter"));
    EXPECT_EQ(r.ofn.nFileExtension, r.file().size());   // no extension: the null's offset
}

TEST_F(FileDialogTest, CancelEscapeAndClosingReturnFalse)
{
    struct Case {
        const char* what;
        bool save;
        std::function<bool(HWND)> act;
    };
    const std::vector<Case> cases = {
        {"Cancel", false, [](HWND dlg) { return clickControl(dlg, IDCANCEL); }},
        {"Escape", true, [](HWND) { return pressKey(VK_ESCAPE, 0x1B); }},
        {"closing the window", false, [](HWND dlg) { return PostMessageW(dlg, WM_CLOSE, 0, 0) != FALSE; }},
        {"closing the save window", true, [](HWND dlg) { return PostMessageW(dlg, WM_CLOSE, 0, 0) != FALSE; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileRequest r(t.path(), kTypes, OFN_EXPLORER | OFN_HIDEREADONLY);
        wcscpy(r.buffer.data(), L"keep.mid");
        std::wstring shown;
        UserScript s({onDialog([&](HWND dlg) {
            shown = windowText(GetDlgItem(dlg, edt1));
            return c.act(dlg);
        })});
        const BOOL chosen = c.save ? GetSaveFileNameW(&r.ofn) : GetOpenFileNameW(&r.ofn);
        ASSERT_FALSE(s.timedOut());
        EXPECT_FALSE(chosen);
        EXPECT_EQ(CommDlgExtendedError(), 0u);
        EXPECT_EQ(shown, L"keep.mid");   // the initial name was offered
        EXPECT_EQ(r.file(), L"keep.mid");
    }
}

TEST_F(FileDialogTest, MultiSelectionComesBackAsFolderAndNames)
{
    t.file(L"songs/c.mid");
    struct Case {
        const char* what;
        std::vector<std::pair<std::wstring, bool>> clicks;   // item, with control held
        size_t bufferChars;
        BOOL chosen;
        std::wstring list;   // nulls as '|'
        DWORD error;
    };
    const std::wstring songs = t.sub(L"songs");
    const std::vector<Case> cases = {
        {"two files", {{L"a.mid", false}, {L"c.mid", true}}, 1024, TRUE, songs + L"|a.mid|c.mid||", 0},
        {"one file: its path", {{L"B.MID", false}}, 1024, TRUE, songs + L"/B.MID||", 0},
        {"too small a buffer", {{L"a.mid", false}, {L"c.mid", true}}, 8, FALSE, L"", FNERR_BUFFERTOOSMALL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileRequest r(songs, kTypes, OFN_EXPLORER | OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT,
                      c.bufferChars);
        std::vector<UserScript::Step> steps{[&] { return activeFileDialog() != nullptr; }};
        for (const auto& [item, extend] : c.clicks) {
            steps.push_back([&] { return clickItem(activeFileDialog(), item, 1, extend); });
        }
        std::wstring name;
        steps.push_back([&] {
            HWND dlg = activeFileDialog();
            name = windowText(GetDlgItem(dlg, edt1));
            return clickControl(dlg, IDOK);
        });
        UserScript s(std::move(steps));
        const BOOL chosen = GetOpenFileNameW(&r.ofn);
        ASSERT_FALSE(s.timedOut()) << "stuck after step " << s.stepsDone();
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_EQ(CommDlgExtendedError(), c.error);
        if (c.clicks.size() == 2) {
            EXPECT_EQ(name, L"\"a.mid\" \"c.mid\"");
        }
        if (chosen) {
            EXPECT_EQ(r.list(), c.list);
            EXPECT_EQ(r.ofn.nFileOffset, songs.size() + 1);
        } else {
            // The first character tells the size needed: the folder, two names, four nulls.
            EXPECT_EQ(static_cast<size_t>(r.buffer[0]), songs.size() + 5 + 5 + 4);
        }
    }
}

// A file name whose bytes are no UTF-8 is not listed: its wide text would name another file
// (the one literally named with the replacement character) or none.
TEST_F(FileDialogTest, NamesThatAreNoUtf8AreNotListed)
{
    std::ofstream(narrow(t.path()) + "/\xFF" "bad.mid") << "x";
    std::ofstream(narrow(t.path()) + "/\xEF\xBF\xBD" "bad.mid") << "x";
    FileRequest r(t.path(), kTypes, OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
    std::vector<std::wstring> shown;
    UserScript s({onDialog([&](HWND dlg) {
        shown = listed(dlg);
        return clickItem(dlg, L"\uFFFDbad.mid", 2);
    })});
    ASSERT_TRUE(GetOpenFileNameW(&r.ofn));
    ASSERT_FALSE(s.timedOut()) << "stuck after step " << s.stepsDone();
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"songs/", L"\uFFFDbad.mid"}));
    EXPECT_EQ(r.file(), t.sub(L"\uFFFDbad.mid"));
}

TEST(FileDialogRecord, BadRecordsFailWithTheirCode)
{
    wchar_t file[64] = {};
    struct Case {
        const char* what;
        DWORD size;
        wchar_t* buffer;
        DWORD flags;
        DWORD error;
    };
    const std::vector<Case> cases = {
        {"size", 12, file, 0, CDERR_STRUCTSIZE},
        {"no buffer", sizeof(OPENFILENAMEW), nullptr, 0, CDERR_INITIALIZATION},
        {"template", sizeof(OPENFILENAMEW), file, OFN_ENABLETEMPLATEHANDLE, CDERR_NOTEMPLATE},
        {"hook flag without hook", OPENFILENAME_SIZE_VERSION_400W, file, OFN_ENABLEHOOK, CDERR_NOHOOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OPENFILENAMEW ofn{};
        ofn.lStructSize = c.size;
        ofn.lpstrFile = c.buffer;
        ofn.nMaxFile = 64;
        ofn.Flags = c.flags;
        EXPECT_FALSE(GetOpenFileNameW(&ofn));
        EXPECT_EQ(CommDlgExtendedError(), c.error);
    }
}

}  // namespace
