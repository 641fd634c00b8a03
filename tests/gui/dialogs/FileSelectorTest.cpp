// The file selector's own dialogs, answered inside their modal loops as a user answers
// them: the type lists built from the file types, the title that follows the folder,
// several files chosen at once, the folder chooser, and results that must fit where
// they go.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogDriver.h"
#include "DialogTestSupport.h"
#include "gui/KFileSelector.h"

using korvex::FileSelectRequest;
using korvex::FileType;
using korvex::KFileSelector;

namespace {

// A null path gets a text of its own: a string cannot be built from null, and a missing path stays
// distinct from an empty one.
std::wstring returned(const FileSelectRequest& r)
{
    return r.returnedPath != nullptr ? std::wstring(r.returnedPath) : std::wstring(L"(none)");
}

// Copies the paths out of the request, so the result does not depend on its memory. A null array
// gives an empty list whatever the count says.
std::vector<std::wstring> returnedPaths(const FileSelectRequest& r)
{
    std::vector<std::wstring> out;
    for (int i = 0; i < r.returnedPathCount && r.returnedPaths != nullptr; ++i) {
        out.push_back(r.returnedPaths[i]);
    }
    return out;
}

class FileSelectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(t.path().empty());
        t.layOut({L"sub/", L"sub/inner/", L"a.mid", L"b.midi", L"c.txt"});
    }
    // Makes a request that starts in the temporary folder and has no file types and no result
    // buffer set; tests add those themselves. The titles used here have at most 400 characters, so
    // wcsncpy ends them with a null and pads the rest.
    FileSelectRequest request(FileSelectRequest::Command command, const std::wstring& title = L"")
    {
        FileSelectRequest r;
        r.command = command;
        wcsncpy(r.title, title.c_str(), 1023);
        r.initialFolder = t.path().c_str();
        return r;
    }
    TempFolder t;
};

// The constructor takes description, type code, extension, second extension, MIME type and second
// MIME type, in that order. Null gives an empty field, and so does a text that does not fit.
TEST(FileType, NullAndOversizedTextsLeaveTheirFieldsEmpty)
{
    const FileType type(L"MIDI Files", nullptr, L"mid", L"extension", nullptr, L"audio/x-mid");
    EXPECT_EQ(std::wstring(type.description), L"MIDI Files");
    EXPECT_EQ(std::wstring(type.typeCode), L"");
    EXPECT_EQ(std::wstring(type.extension), L"mid");
    // Nine characters do not fit the eight of the field: no cut-off "extensi".
    EXPECT_EQ(std::wstring(type.secondExtension), L"");
    EXPECT_EQ(std::wstring(type.mimeType), L"");
    EXPECT_EQ(std::wstring(type.secondMimeType), L"audio/x-mid");
    const FileType none;
    EXPECT_EQ(none.description[0], 0);
    EXPECT_EQ(none.extension[0], 0);
}

// Each type gives an entry with its description and first extension. When opening, "All Types"
// follows if the types hold more than one different extension: {mid, mid} gets none, while the
// single type "Songs" with mid and midi does. "Any Type" closes each open list. A save dialog gets
// neither, so without types its list is empty though the files are still shown.
TEST_F(FileSelectorTest, TypeListsFollowTheFileTypes)
{
    const FileType mid(L"MIDI Files", L"MID", L"mid", L"mid");
    const FileType midi(L"MIDI Files", L"MIDI", L"midi", L"midi");
    const FileType both(L"Songs", L"", L"mid", L"midi");
    struct Case {
        const char* name;
        FileSelectRequest::Command command;
        std::vector<FileType> types;
        std::vector<std::wstring> entries;
        std::vector<std::wstring> listedFirst;   // folders and files under the first entry
    };
    const std::vector<Case> cases = {
        {"second extension equal", FileSelectRequest::OpenOne, {mid},
         {L"MIDI Files (.mid)", L"Any Type (*.*)"}, {L"sub/", L"a.mid"}},
        {"two types", FileSelectRequest::OpenOne, {mid, midi},
         {L"MIDI Files (.mid)", L"MIDI Files (.midi)", L"All Types: (*.mid;*.midi)", L"Any Type (*.*)"},
         {L"sub/", L"a.mid"}},
        {"second extension differs", FileSelectRequest::OpenSeveral, {both},
         {L"Songs (.mid)", L"All Types: (*.mid;*.midi)", L"Any Type (*.*)"}, {L"sub/", L"a.mid", L"b.midi"}},
        {"same type twice", FileSelectRequest::OpenOne, {mid, mid},
         {L"MIDI Files (.mid)", L"MIDI Files (.mid)", L"Any Type (*.*)"}, {L"sub/", L"a.mid"}},
        {"no types", FileSelectRequest::OpenOne, {},
         {L"Any Type (*.*)"}, {L"sub/", L"a.mid", L"b.midi", L"c.txt"}},
        {"save, two types", FileSelectRequest::Save, {mid, midi},
         {L"MIDI Files (.mid)", L"MIDI Files (.midi)"}, {L"sub/", L"a.mid"}},
        {"save, no types", FileSelectRequest::Save, {}, {}, {L"sub/", L"a.mid", L"b.midi", L"c.txt"}},
    };
    for (const Case& c : cases) {
        FileSelectRequest r = request(c.command);
        // The request points into the case's own vector, so the case must outlive the run. Without
        // types the count is 0 and there is nothing to read.
        r.fileTypes = c.types.data();
        r.fileTypeCount = static_cast<int32_t>(c.types.size());
        std::vector<std::wstring> entries, listedFirst;
        UserScript s({onDialog([&](HWND dlg) {
            entries = comboTexts(dlg, cmb1);
            // Read before any entry is picked, so this is the listing under the entry the dialog
            // starts with. For "Songs (.mid)" it holds b.midi too: the label names one extension,
            // the filter uses both.
            listedFirst = listed(dlg);
            return clickControl(dlg, IDCANCEL);
        })});
        KFileSelector selector;
        EXPECT_EQ(selector.run(&r), 0) << c.name;
        ASSERT_TRUE(s.finished() && !s.timedOut()) << c.name;
        EXPECT_EQ(entries, c.entries) << c.name;
        EXPECT_EQ(listedFirst, c.listedFirst) << c.name;
    }
}

// The title is read three times: on opening, after entering sub, and after going back up. Each
// time it should be the base title followed by the current folder in brackets.
TEST_F(FileSelectorTest, TitleShowsTheFolderAndFollowsItsChanges)
{
    const std::wstring longBase(400, L'x');
    struct Case {
        const char* name;
        std::wstring title;
        std::wstring renamed;   // the dialog's title set from outside before the folder changes
        // The titles expected at those three moments, in that order.
        std::vector<std::wstring> titles;
    };
    const std::wstring top = t.path();
    const std::wstring sub = t.sub(L"sub");
    // The long cases share a limit of 323 characters, with " - [" and "]" taking 5. A base of 400
    // is cut to 318 and leaves the brackets empty; a base of 300 leaves 323 - 300 - 5 = 18 for the
    // start of the folder. A request title keeps its dashes. Without one the base is what stands
    // before the dash in the dialog's own title, so "-Presets" leaves an empty base.
    const std::vector<Case> cases = {
        {"request title", L"Select a MIDI file", L"",
         {L"Select a MIDI file - [" + top + L"]", L"Select a MIDI file - [" + sub + L"]",
          L"Select a MIDI file - [" + top + L"]"}},
        {"request title beginning with a dash", L"-Presets-", L"",
         {L"-Presets- - [" + top + L"]", L"-Presets- - [" + sub + L"]", L"-Presets- - [" + top + L"]"}},
        {"the dialog's own title", L"", L"",
         {L"Open - [" + top + L"]", L"Open - [" + sub + L"]", L"Open - [" + top + L"]"}},
        {"the dialog's title beginning with a dash", L"", L"-Presets",
         {L"Open - [" + top + L"]", L" - [" + sub + L"]", L" - [" + top + L"]"}},
        {"a title too long for the bar", longBase, L"",
         {std::wstring(318, L'x') + L" - []", std::wstring(318, L'x') + L" - []",
          std::wstring(318, L'x') + L" - []"}},
        {"a long title leaves room for part of the folder", std::wstring(300, L'y'), L"",
         {std::wstring(300, L'y') + L" - [" + top.substr(0, 18) + L"]",
          std::wstring(300, L'y') + L" - [" + sub.substr(0, 18) + L"]",
          std::wstring(300, L'y') + L" - [" + top.substr(0, 18) + L"]"}},
    };
    for (const Case& c : cases) {
        FileSelectRequest r = request(FileSelectRequest::OpenOne, c.title);
        std::vector<std::wstring> titles;
        // Kept from the first step, because the later steps look at the same window without
        // searching for a dialog.
        HWND dlg = nullptr;
        UserScript s({
            onDialog([&](HWND shown) {
                dlg = shown;
                // Read before the renaming below, so the first title is always the one the
                // selector made. The new name shows its effect when the folder changes.
                titles.push_back(windowText(dlg));
                if (!c.renamed.empty()) {
                    SetWindowTextW(dlg, c.renamed.c_str());
                }
                // Two clicks enter the folder, which makes the title change that the next step
                // reads.
                return clickItem(dlg, L"sub/", 2);
            }),
            [&] {
                titles.push_back(windowText(dlg));
                return clickControl(dlg, KX_FILEDLG_UP);
            },
            [&] {
                titles.push_back(windowText(dlg));
                return clickControl(dlg, IDCANCEL);
            },
        });
        KFileSelector selector;
        EXPECT_EQ(selector.run(&r), 0) << c.name;
        ASSERT_TRUE(s.finished() && !s.timedOut()) << c.name << ": stuck after step " << s.stepsDone();
        EXPECT_EQ(titles, c.titles) << c.name;
    }
}

TEST_F(FileSelectorTest, SaveDialogTitleAndChoice)
{
    const FileType wav(L"WAV Files", L"WAV", L"wav", L"wav");
    FileSelectRequest r = request(FileSelectRequest::Save, L"Record Audio into");
    r.fileTypes = &wav;
    r.fileTypeCount = 1;
    std::wstring title;
    UserScript s({onDialog([&](HWND dlg) {
        title = windowText(dlg);
        // The type's extension is the default one.
        return typeInto(dlg, edt1, L"take") && clickControl(dlg, IDOK);
    })});
    KFileSelector selector;
    ASSERT_EQ(selector.run(&r), 1);
    EXPECT_EQ(title, L"Record Audio into - [" + t.path() + L"]");
    EXPECT_EQ(returned(r), t.sub(L"take.wav"));
    EXPECT_EQ(r.allocated, 1);
    // The size counts characters with the ending null, hence the + 1.
    EXPECT_EQ(r.returnedPathSize, static_cast<int32_t>(t.sub(L"take.wav").size() + 1));

    // The same request again, with a longer name than the buffer made for the first.
    UserScript again({onDialog([&](HWND dlg) { return typeInto(dlg, edt1, L"second take") && clickControl(dlg, IDOK); })});
    // The request still holds the path and the allocated mark of the first run. "second take.wav"
    // is 7 characters longer than "take.wav", so the old size must not limit the new result as a
    // caller's own buffer would.
    ASSERT_EQ(selector.run(&r), 1);
    EXPECT_EQ(returned(r), t.sub(L"second take.wav"));
    EXPECT_EQ(r.allocated, 1);
}

TEST_F(FileSelectorTest, ReturnedPathMustFitTheCallersBuffer)
{
    for (const size_t size : {size_t{8}, size_t{1024}}) {
        // Filled with '#', so that a null in the first place afterwards can only have been written
        // by the run.
        std::vector<wchar_t> buffer(size, L'#');
        FileSelectRequest r = request(FileSelectRequest::OpenOne);
        r.returnedPath = buffer.data();
        r.returnedPathSize = static_cast<int32_t>(size);
        UserScript s({onDialog([&](HWND dlg) { return clickItem(dlg, L"a.mid", 2); })});
        KFileSelector selector;
        const int n = selector.run(&r);
        ASSERT_TRUE(s.finished() && !s.timedOut());
        // The buffer came from the caller, so the request must not be marked as holding an
        // allocated one, whether the path fits or not.
        EXPECT_EQ(r.allocated, 0);
        if (size == 8) {
            // Too small: no choice, and no part of the path.
            EXPECT_EQ(n, 0);
            EXPECT_EQ(buffer[0], 0);
        } else {
            EXPECT_EQ(n, 1);
            EXPECT_EQ(std::wstring(buffer.data()), t.sub(L"a.mid"));
        }
    }
}

// Windows file dialogs report one chosen file as a full path, but several as a folder followed by
// bare names. Both selections must come back as full paths, so the test tries two files and then
// one in the same kind of dialog.
TEST_F(FileSelectorTest, SeveralFilesComeBackAsFullPaths)
{
    t.layOut({L"more.mid"});
    struct Case {
        std::vector<std::wstring> clicked;
        std::vector<std::wstring> paths;
    };
    for (const Case& c : {Case{{L"a.mid", L"more.mid"}, {t.sub(L"a.mid"), t.sub(L"more.mid")}},
                          Case{{L"more.mid"}, {t.sub(L"more.mid")}}}) {
        FileSelectRequest r = request(FileSelectRequest::OpenSeveral);
        std::vector<UserScript::Step> steps;
        for (size_t i = 0; i < c.clicked.size(); ++i) {
            // Steps run after this loop has ended, so i is captured by value; c lasts until the
            // end of the round and can be a reference. The first click selects, and the later ones
            // add to the selection.
            steps.push_back(onDialog([&c, i](HWND dlg) { return clickItem(dlg, c.clicked[i], 1, i > 0); }));
        }
        steps.push_back(onDialog([](HWND dlg) { return clickControl(dlg, IDOK); }));
        UserScript s(std::move(steps));
        KFileSelector selector;
        EXPECT_EQ(selector.run(&r), static_cast<int>(c.paths.size()));
        ASSERT_TRUE(s.finished() && !s.timedOut());
        EXPECT_EQ(returnedPaths(r), c.paths);
    }
}

TEST_F(FileSelectorTest, APathTooLongForItsEntryIsLeftOutOfASelection)
{
    // Deep enough that one of two names makes a path beyond 1023 characters.
    std::wstring deep = std::wstring(100, L'd');
    // Adds folders of 200 characters while the whole path stays below 850. With a temporary path
    // of 20 it grows 121, 322, 523, 724 and stops, since 925 would be too much. Short parts are
    // needed because file systems limit the length of a single name.
    while (t.path().size() + 1 + deep.size() + 201 < 850) {
        deep += L"/" + std::wstring(200, L'd');
    }
    // Fills up to exactly 850 characters: from 724, a separator and 125 letters. "/a.mid" then
    // makes 856, which fits an entry, and the long name with its separator makes 850 + 185 = 1035,
    // which does not.
    deep += L"/" + std::wstring(850 - (t.path().size() + 1 + deep.size() + 1), L'e');
    const std::wstring longName = std::wstring(180, L'n') + L".mid";
    t.folder(deep);
    t.file(deep + L"/a.mid");
    t.file(deep + L"/" + longName);
    const std::wstring folder = t.sub(deep);
    // Confirms the lengths before the dialog runs; otherwise the test could pass without having a
    // path that is too long.
    ASSERT_LT((folder + L"/a.mid").size(), 1024u);
    ASSERT_GT((folder + L"/" + longName).size(), 1023u);

    FileSelectRequest r = request(FileSelectRequest::OpenSeveral);
    r.initialFolder = folder.c_str();
    UserScript s({
        onDialog([&](HWND dlg) { return clickItem(dlg, L"a.mid"); }),
        onDialog([&](HWND dlg) { return clickItem(dlg, longName, 1, true); }),
        onDialog([](HWND dlg) { return clickControl(dlg, IDOK); }),
    });
    KFileSelector selector;
    // Two files were selected but one is counted: the long path is dropped whole rather than cut
    // short, and the other still comes back.
    EXPECT_EQ(selector.run(&r), 1);
    ASSERT_TRUE(s.finished() && !s.timedOut()) << "stuck after step " << s.stepsDone();
    EXPECT_EQ(returnedPaths(r), std::vector<std::wstring>{folder + L"/a.mid"});
}

// The same button does two things. With sub selected, OK enters it; inside, where nothing is
// selected, OK chooses the folder being shown. That is why it is pressed twice for one result.
TEST_F(FileSelectorTest, FolderChooserEntersAFolderThenChoosesIt)
{
    FileSelectRequest r = request(FileSelectRequest::ChooseFolder, L"Choose a folder");
    std::vector<std::wstring> texts, listedAtStart, listedInSub;
    HWND dlg = nullptr;
    UserScript s({
        onDialog([&](HWND shown) {
            dlg = shown;
            listedAtStart = listed(dlg);
            texts.push_back(windowText(GetDlgItem(dlg, IDOK)));
            texts.push_back(windowText(GetDlgItem(dlg, stc4)));
            return clickItem(dlg, L"sub/");
        }),
        [&] {
            // Selecting a folder does not rename the button.
            texts.push_back(windowText(GetDlgItem(dlg, IDOK)));
            return clickControl(dlg, IDOK);
        },
        [&] {
            listedInSub = listed(dlg);
            return clickControl(dlg, IDOK);
        },
    });
    KFileSelector selector;
    EXPECT_EQ(selector.run(&r), 1);
    ASSERT_TRUE(s.finished() && !s.timedOut()) << "stuck after step " << s.stepsDone();
    EXPECT_EQ(returned(r), t.sub(L"sub"));
    // In the order read: the button on opening, the label above the list, and the button once a
    // folder is selected.
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"Select", L"Look in", L"Select"}));
    // The files a.mid, b.midi and c.txt lie in this folder too, but the chooser lists folders
    // only.
    EXPECT_EQ(listedAtStart, std::vector<std::wstring>{L"sub/"});
    EXPECT_EQ(listedInSub, std::vector<std::wstring>{L"inner/"});

    // Cancelled: nothing.
    FileSelectRequest again = request(FileSelectRequest::ChooseFolder);
    UserScript cancel({onDialog([](HWND shown) { return clickControl(shown, IDCANCEL); })});
    KFileSelector second;
    EXPECT_EQ(second.run(&again), 0);
    EXPECT_EQ(again.returnedPath, nullptr);
}

}  // namespace
