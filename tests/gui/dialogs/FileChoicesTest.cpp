// The program's file choices built on the selector, answered as a user answers them:
// names typed into the dialog, the overwrite question answered by a click on its
// buttons, the owner disabled while a dialog runs.
#include <windows.h>
#include <kx/TestHooks.h>
#include <kx/WindowTestAPI.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "DialogDriver.h"
#include "DialogTestSupport.h"
#include "gui/FileSelect.h"

namespace {

// A step that types the name into the dialog's name box and presses OK.
UserScript::Step choose(const std::wstring& name, std::vector<HWND>* dialogs = nullptr)
{
    // The name is copied into the step, so a temporary will do, but dialogs is kept as a pointer:
    // the vector must live as long as the script. With a vector given, the step answers false
    // while the last recorded dialog is still the one found, so the name is not typed into a
    // dialog that has already been answered.
    return onDialog([name, dialogs](HWND dlg) {
        if (dialogs != nullptr) {
            if (!dialogs->empty() && dialogs->back() == dlg) {
                return false;   // still the dialog before
            }
            dialogs->push_back(dlg);
        }
        return typeInto(dlg, edt1, name) && clickControl(dlg, IDOK);
    });
}

std::wstring lastBoxText()
{
    // The '#' shows whether the hook wrote the caption: an empty caption gives "|text", an
    // untouched one would give "#|text".
    wchar_t caption[256] = {L'#'};
    wchar_t text[1024] = {};
    UINT type = 0;
    if (!kxGetLastMessageBox(caption, 256, text, 1024, &type)) {
        return L"(no box)";
    }
    return std::wstring(caption) + L"|" + text;
}

// Gives each test a temporary folder with a few songs and presets, and an owner window for the
// dialogs. Entries ending in a slash are folders. presets/ab stands beside presets/abc so that one
// folder's path is a textual prefix of the other's.
class FileChoicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(t.path().empty());
        t.layOut({L"songs/", L"songs/a.mid", L"songs/b.midi", L"take.wav", L"presets/", L"presets/my.zuna",
                  L"presets/ab/", L"presets/abc/", L"presets/abc/x.zuna"});
        owner = makeOwnerWindow(L"Zef USB", 50, 50, 500, 300);
    }
    void TearDown() override
    {
        // TearDown also runs when the assertion in SetUp has failed; the owner is still null then
        // and there is nothing to destroy.
        if (IsWindow(owner)) {
            DestroyWindow(owner);
        }
    }
    TempFolder t;
    HWND owner = nullptr;
};

TEST_F(FileChoicesTest, MidiFileWithTheOwnerDisabledMeanwhile)
{
    std::vector<std::wstring> entries;
    std::wstring title;
    // Starts as the opposite of what is expected, so the check below cannot pass unless the step
    // has really run.
    bool ownerEnabled = true;
    UserScript s({
        onDialog([&](HWND dlg) {
            entries = comboTexts(dlg, cmb1);
            title = windowText(dlg);
            ownerEnabled = IsWindowEnabled(owner) != FALSE;
            return true;
        }),
        choose(t.sub(L"songs/b.midi")),
    });
    // The call returns after its dialog has closed, so the script has to exist before it; the
    // steps run while the call is waiting. What they collected can be checked only afterwards.
    EXPECT_EQ(korvex::selectMidiFile(owner), t.sub(L"songs/b.midi"));
    ASSERT_TRUE(s.finished() && !s.timedOut()) << "stuck after step " << s.stepsDone();
    EXPECT_EQ(entries, (std::vector<std::wstring>{L"MIDI Files (.mid)", L"MIDI Files (.midi)",
                                                  L"All Types: (*.mid;*.midi)", L"Any Type (*.*)"}));
    // rfind with position 0 tests for a prefix. The folder after the bracket is left unchecked.
    EXPECT_EQ(title.rfind(L"Select a MIDI file - [", 0), 0u) << title;
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetForegroundWindow(), owner);

    UserScript cancel({onDialog([](HWND dlg) { return clickControl(dlg, IDCANCEL); })});
    EXPECT_EQ(korvex::selectMidiFile(owner), L"");
    EXPECT_TRUE(IsWindowEnabled(owner));
}

// The name is chosen twice. The first question is answered "No", which brings a second dialog;
// there the script switches its answer to "Yes" and the same name goes through. That makes two
// dialogs and two questions for one call.
TEST_F(FileChoicesTest, RecordingOntoAnExistingFileAsksFirst)
{
    const int boxesBefore = kxGetMessageBoxCount();
    std::vector<HWND> dialogs;
    bool ownerEnabled = true;
    // A step needs to reach the script it belongs to, which does not exist yet while its steps are
    // being written. The pointer is filled in before the dialog call starts, and so before the
    // step uses it.
    UserScript* script = nullptr;
    UserScript s(
        {
            choose(t.sub(L"take.wav"), &dialogs),
            // "No": the dialog comes again; this time the answer is "Yes".
            onDialog([&](HWND dlg) {
                // The first step has recorded its dialog, so back() has a value, and a different
                // handle means the second dialog is up. This step must not record the new handle
                // itself: the next choose would take it for the dialog before and go on answering
                // false.
                if (dlg == dialogs.back()) {
                    return false;
                }
                script->answerBoxesWith(IDYES);
                ownerEnabled = IsWindowEnabled(owner) != FALSE;
                return true;
            }),
            choose(t.sub(L"take.wav"), &dialogs),
        },
        IDNO);
    script = &s;
    EXPECT_EQ(korvex::selectWavFileToRecord(owner), t.sub(L"take.wav"));
    ASSERT_TRUE(s.finished() && !s.timedOut()) << "stuck after step " << s.stepsDone();
    EXPECT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(s.boxesClicked(), 2);
    // The count runs on across tests, so the difference from the start is what tells about this
    // call.
    EXPECT_EQ(kxGetMessageBoxCount() - boxesBefore, 2);
    EXPECT_EQ(lastBoxText(), L"|\"take.wav\" already exists. Do you want to replace it?\n"
                             L"Replacing it will overwrite its current contents.");
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(IsWindowEnabled(owner));

    // A new file: no question; the type's extension is added to a bare name.
    UserScript fresh({choose(t.sub(L"new"))});
    EXPECT_EQ(korvex::selectWavFileToRecord(owner), t.sub(L"new.wav"));
    EXPECT_EQ(kxGetMessageBoxCount() - boxesBefore, 2);
}

// The last argument picks the dialog: true opens, false saves. The type's name appears in capitals
// in the list whatever the case it was given in, while an added extension is in lower case here:
// "presets/new" comes back as presets/new.zuna.
TEST_F(FileChoicesTest, FileOfOneType)
{
    std::vector<std::wstring> entries;
    UserScript s({
        onDialog([&](HWND dlg) {
            entries = comboTexts(dlg, cmb1);
            return true;
        }),
        choose(t.sub(L"presets/my.zuna")),
    });
    EXPECT_EQ(korvex::selectFileOfType(L"Load zuna file", L"zuna", true), t.sub(L"presets/my.zuna"));
    EXPECT_EQ(entries, (std::vector<std::wstring>{L"ZUNA File (.zuna)", L"Any Type (*.*)"}));

    // Saving over an existing file asks nothing here; a bare name gets the extension.
    const int boxesBefore = kxGetMessageBoxCount();
    UserScript over({choose(t.sub(L"presets/my.zuna"))});
    // The type is given in capitals and the typed name ends in lower case; they still count as the
    // same extension, so the result is my.zuna and not my.zuna.ZUNA.
    EXPECT_EQ(korvex::selectFileOfType(L"Save zuna file", L"ZUNA", false), t.sub(L"presets/my.zuna"));
    UserScript bare({choose(t.sub(L"presets/new"))});
    EXPECT_EQ(korvex::selectFileOfType(L"Save zuna file", L"zuna", false), t.sub(L"presets/new.zuna"));
    EXPECT_EQ(kxGetMessageBoxCount(), boxesBefore);
}

// A path below the start folder comes back without that folder: with presets as the start,
// presets/abc/x.zuna becomes abc/x.zuna and relative is true. A path elsewhere stays complete and
// relative is false. On saving, a foreign extension is kept and the type's is added after it, so
// take.txt gives take.txt.zuna.
TEST_F(FileChoicesTest, FileRelativeToItsStartFolder)
{
    // One choice: the start folder and the name typed, then the path, the relative flag and the
    // number of overwrite questions expected.
    struct Case {
        const char* name;
        std::wstring start;
        bool open;
        std::wstring typed;
        std::wstring result;
        bool relative;
        int boxes;
    };
    const std::wstring presets = t.sub(L"presets");
    const std::vector<Case> cases = {
        {"inside the folder", presets, true, L"abc/x.zuna", L"abc/x.zuna", true, 0},
        {"folder given with its separator", presets + L"/", true, L"my.zuna", L"my.zuna", true, 0},
        // "presets/ab" is a prefix of "presets/abc/x.zuna" but not its folder.
        {"a longer sibling folder", t.sub(L"presets/ab"), true, t.sub(L"presets/abc/x.zuna"),
         t.sub(L"presets/abc/x.zuna"), false, 0},
        {"outside the folder", presets, true, t.sub(L"songs/a.mid"), t.sub(L"songs/a.mid"), false, 0},
        {"save gets the extension", presets, false, L"take.txt", L"take.txt.zuna", true, 0},
        {"save over an existing file", presets, false, L"my.zuna", L"my.zuna", true, 1},
    };
    for (const Case& c : cases) {
        const int boxesBefore = kxGetMessageBoxCount();
        std::wstring folderShown;
        UserScript s(
            {
                onDialog([&](HWND dlg) {
                    // The folder is asked for before a name is typed, so it is the one the dialog
                    // opened with.
                    wchar_t folder[1024] = {};
                    SendMessageW(dlg, CDM_GETFOLDERPATH, 1024, reinterpret_cast<LPARAM>(folder));
                    folderShown = folder;
                    return true;
                }),
                choose(c.typed),
            },
            IDYES);
        // Set to the wrong answer first: a call that left the flag alone would fail the check in
        // every case.
        bool relative = !c.relative;
        EXPECT_EQ(korvex::selectFile("Preset \xC3\xA4", "zuna", c.start, c.open, relative, owner), c.result) << c.name;
        ASSERT_TRUE(s.finished() && !s.timedOut()) << c.name << ": stuck after step " << s.stepsDone();
        EXPECT_EQ(relative, c.relative) << c.name;
        EXPECT_EQ(kxGetMessageBoxCount() - boxesBefore, c.boxes) << c.name;
        // The dialog reports its folder without a closing separator, so a start of "presets/" is
        // expected as "presets".
        EXPECT_EQ(folderShown, c.start.back() == L'/' ? c.start.substr(0, c.start.size() - 1) : c.start) << c.name;
    }
}

TEST_F(FileChoicesTest, FolderFromTheFolderBrowser)
{
    const char* home = std::getenv("HOME");
    // Building a std::string from a null pointer is undefined, so the test stops here if HOME is
    // not set.
    ASSERT_NE(home, nullptr);
    std::wstring caption;
    // The folder browser is recognised by being the active window and having a list with the id
    // lst1. Until both hold the step answers false and touches nothing.
    UserScript s({[&] {
        HWND dlg = GetActiveWindow();
        if (dlg == nullptr || GetDlgItem(dlg, lst1) == nullptr) {
            return false;
        }
        caption = windowText(dlg);
        return clickControl(dlg, IDOK);
    }});
    const std::wstring chosen = korvex::selectFolder(L"Where do recordings go?", owner);
    ASSERT_TRUE(s.finished() && !s.timedOut());
    // The caption is the browser's standard one, not the question passed in. OK is pressed without
    // selecting anything, so the folder returned is the one the browser starts with, the home
    // folder.
    EXPECT_EQ(caption, L"Browse For Folder");
    EXPECT_EQ(narrow(chosen), std::string(home));

    UserScript cancel({onDialog([](HWND dlg) { return clickControl(dlg, IDCANCEL); })});
    EXPECT_EQ(korvex::selectFolder(L"Where do recordings go?", owner), L"");
}

}  // namespace
