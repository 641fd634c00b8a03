// The instrument's main window, headless, with the stand-in Zuna engine in the test's
// process: its geometry with and without the instrument view, its menus and recorder
// panel, a second show, presets saved, loaded and defaulted through the menus and file
// dialogs answered by injected input, the preset named on the command line, the preset
// functions' answers for files they must refuse or cannot write, and a window that
// outlives its module (or a module that outlives its window) touching nothing gone.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include <KorvexEngine.h>
#include <gtest/gtest.h>
#include <kx/TestHooks.h>
#include <kx/WindowTestAPI.h>

#include "InstrumentLog.h"
#include "MainWindowSupport.h"
#include "engine/EngineManager.h"
#include "engine/Instance.h"
#include "engine/graph/GraphManager.h"
#include "engine/graph/SMPLModule.h"
#include "gui/Application.h"

using namespace korvex;
using namespace korvex::mainwindowtest;

namespace {

constexpr int kViewWidth = 760;
constexpr int kViewHeight = 300;

std::wstring menuText(HMENU menu, int position)
{
    wchar_t text[64] = {};
    GetMenuStringW(menu, static_cast<UINT>(position), text, 64, MF_BYPOSITION);
    return text;
}

// "id text" of every item of a popup.
std::vector<std::wstring> menuItems(HMENU menu)
{
    std::vector<std::wstring> items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
        items.push_back(std::to_wstring(GetMenuItemID(menu, i)) + L" " + menuText(menu, i));
    return items;
}

std::vector<std::string> filesIn(const std::wstring& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(narrowPath(folder)))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void setArguments(const std::vector<std::string>& arguments)
{
    EngineArgumentList list(arguments.begin(), arguments.end());
    ASSERT_EQ(op(KE_ENGINE_APP_ARGUMENTS_SET, arg(&list)), KE_RESULT_DONE);
}

// Runs the loop until the script has run (2 s at most): the script posted its close
// request (closed, set by the script), and the window has gone with no dialog left open.
void expectClosedByScript(const UserScript& script, HWND window, const bool& closed)
{
    for (int i = 0; i < 200 && !script.finished(); ++i)
        kxRunFor(10);
    settle();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(GetActiveWindow(), nullptr) << "no dialog left open";
}

class MainWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setUpProgram(); }

    void SetUp() override
    {
        std::error_code error;
        std::filesystem::remove_all(userDefaultPreset(), error);
        useDataFolder(dataFolderWithView());
        ASSERT_EQ(op(KE_ENGINE_INITIALIZE), KE_RESULT_DONE);
        ASSERT_EQ(op(KE_ENGINE_AUDIODEVICE_SETTINGS, 0, 0, 48000, 256), KE_RESULT_DONE);
    }
    void TearDown() override
    {
        closeMainWindows();
        op(KE_ENGINE_SHUTDOWN);
        settle();
    }

    void addInstrument() { ASSERT_EQ(op(KE_ENGINE_INSTRUMENT_ADD), KE_RESULT_UNHANDLED); }
    // The instrument as the add opcode makes it, kept at hand for its preset functions.
    SMPLModule* addOwnInstrument()
    {
        Instance* instance = EngineManager::getInstance()->getEngineInstance();
        auto* module = new SMPLModule();
        module->initialize(instance, instance->getDSPInfo());
        module->start();
        EXPECT_TRUE(GraphManager::getInstance()->addInstrument(0, module));
        return module;
    }
    // The instrument added and its window shown, with the chunk it then holds.
    HWND showInstrument(const std::vector<uint8_t>& chunk = {})
    {
        addInstrument();
        HWND window = showMainWindow();
        if (!chunk.empty()) {
            EXPECT_TRUE(setChunk(chunk));
        }
        return window;
    }

    TempFolder folder;
};

TEST_F(MainWindowTest, ViewMenusAndRecorderPanel)
{
    addInstrument();
    const size_t logStart = logEntries().size();
    HWND window = showMainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_COMPOSITED, 0) << "made with no extended style";
    EXPECT_EQ(KVX::Application::getDefaultExStyle(), static_cast<DWORD>(WS_EX_COMPOSITED)) << "and the default restored";

    // The client area is the view and a 40-pixel strip below it; the frame (here only the
    // menu bar) comes on top.
    HWND view = viewOf(window);
    ASSERT_NE(view, nullptr);
    const RECT viewRect = rectIn(view, window);
    EXPECT_EQ(viewRect.left, 0);
    EXPECT_EQ(viewRect.top, 0);
    EXPECT_EQ(viewRect.right, kViewWidth);
    EXPECT_EQ(viewRect.bottom, kViewHeight);
    RECT outer{};
    RECT client{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    EXPECT_EQ(outer.left, 100);
    EXPECT_EQ(outer.top, 100);
    EXPECT_EQ(client.right, kViewWidth);
    EXPECT_EQ(client.bottom, kViewHeight + 40);
    EXPECT_EQ(outer.right - outer.left, kViewWidth);
    EXPECT_EQ(outer.bottom - outer.top - client.bottom, GetSystemMetrics(SM_CYMENU)) << "the menu bar's room";

    const Recorder recorder = recorderOf(window);
    ASSERT_TRUE(recorder.found());
    const RECT panel = rectIn(recorder.panel, window);
    EXPECT_EQ(panel.left, 0);
    EXPECT_EQ(panel.top, client.bottom - 40);
    EXPECT_EQ(panel.right, 290);
    EXPECT_EQ(panel.bottom, client.bottom);
    struct Expected {
        HWND control;
        RECT rect;
    };
    for (const Expected& e : {Expected{recorder.record, {10, 8, 34, 32}}, Expected{recorder.stop, {40, 8, 64, 32}},
                              Expected{recorder.choose, {70, 8, 94, 32}}, Expected{recorder.label, {105, 10, 280, 30}}}) {
        const RECT r = rectIn(e.control, recorder.panel);
        EXPECT_TRUE(EqualRect(&r, &e.rect)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
    EXPECT_EQ(recorder.enabled(), "--+");
    EXPECT_EQ(recorder.text(), L"Empty");

    HMENU bar = GetMenu(window);
    ASSERT_EQ(GetMenuItemCount(bar), 2);
    EXPECT_EQ(menuText(bar, 0), L"File");
    EXPECT_EQ(menuText(bar, 1), L"Tools");
    EXPECT_EQ(menuItems(GetSubMenu(bar, 0)),
              (std::vector<std::wstring>{L"4001 Load", L"4002 Save as...", L"4003 Save as default"}));
    EXPECT_EQ(menuItems(GetSubMenu(bar, 1)), (std::vector<std::wstring>{L"2001 Preferences", L"2003 Zef Configuration"}));

    // The show asks for the program's arguments (a preset may be named there).
    const std::vector<std::string> shown = logEntries(logStart);
    const int show = instrumenttest::indexOf(shown, "IKE_ENGINE_INSTRUMENT_GUI_SHOW");
    const int arguments = instrumenttest::indexOf(shown, "IKE_ENGINE_APP_ARGUMENTS_GET");
    EXPECT_GE(show, 0);
    EXPECT_GT(arguments, show);
}

TEST_F(MainWindowTest, SecondShowShowsTheSameWindowAndTheOtherWindowOpcodesAnswer)
{
    EXPECT_EQ(op(KE_ENGINE_INSTRUMENT_GUI_SHOW), KE_RESULT_FAILED) << "no instrument yet";
    EXPECT_TRUE(mainWindows().empty());
    HWND window = showInstrument();
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_HIDE);
    EXPECT_EQ(op(KE_ENGINE_INSTRUMENT_GUI_SHOW), KE_RESULT_DONE);
    settle();
    EXPECT_EQ(mainWindows(), std::vector<HWND>{window});
    EXPECT_TRUE(IsWindowVisible(window));

    // Closing by opcode is not offered; the shown state is not reported.
    EXPECT_EQ(op(KE_ENGINE_INSTRUMENT_GUI_CLOSE), KE_RESULT_FAILED);
    uint8_t shown = 7;
    EXPECT_EQ(op(KE_ENGINE_INSTRUMENT_GUI_ISSHOWN, arg(&shown)), KE_RESULT_DONE);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(op(KE_ENGINE_INSTRUMENT_GUI_ISSHOWN), KE_RESULT_FAILED);
    EXPECT_TRUE(IsWindow(window));
}

TEST_F(MainWindowTest, ToolsZefConfigurationAsksTheCustomModuleToShowItsWindow)
{
    ASSERT_EQ(op(KE_ENGINE_CUSTOM_MODULE_ADD), KE_RESULT_UNHANDLED);
    HWND window = showInstrument();
    ASSERT_NE(window, nullptr);
    const size_t logStart = logEntries().size();
    ASSERT_TRUE(menuCommand(window, 1, 1));
    EXPECT_GE(instrumenttest::indexOf(logEntries(logStart), "IZefModule::showUI in"), 0);
}

TEST_F(MainWindowTest, WithoutAViewTheWindowStillHoldsTheRecorderPanel)
{
    useDataFolder(dataFolderWithoutView());
    HWND window = showInstrument();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(viewOf(window), nullptr);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 290);
    EXPECT_EQ(client.bottom, 40);
    const Recorder recorder = recorderOf(window);
    ASSERT_TRUE(recorder.found());
    const RECT panel = rectIn(recorder.panel, window);
    EXPECT_EQ(panel.top, 0);
    EXPECT_EQ(panel.right, 290);
    EXPECT_EQ(recorder.enabled(), "--+");
}

TEST_F(MainWindowTest, SaveLoadAndDefaultPresetsRoundTripThroughTheMenus)
{
    // File > Save as...: the engine's chunk, nothing else.
    const std::vector<uint8_t> saved = chunkWithGain(0.3f);
    HWND window = showInstrument(saved);
    ASSERT_NE(window, nullptr);
    const std::wstring preset = folder.sub(L"mine.zuna");
    ASSERT_TRUE(menuCommand(window, 0, 1, {choose(preset)}));
    EXPECT_EQ(readBytes(narrowPath(preset)), saved);

    // File > Load brings it back; a cancelled load changes nothing.
    ASSERT_TRUE(setChunk(chunkWithGain(1.7f)));
    ASSERT_TRUE(menuCommand(window, 0, 0, {choose(preset)}));
    EXPECT_EQ(currentChunk(), saved);
    ASSERT_TRUE(setChunk(chunkWithGain(1.2f)));
    ASSERT_TRUE(menuCommand(window, 0, 0, {cancel()}));
    EXPECT_EQ(currentChunk(), chunkWithGain(1.2f));

    // File > Save as default writes the user's default, which the next show loads.
    const std::vector<uint8_t> byDefault = chunkWithGain(1.1f);
    ASSERT_TRUE(setChunk(byDefault));
    ASSERT_TRUE(menuCommand(window, 0, 2));
    EXPECT_EQ(readBytes(userDefaultPreset()), byDefault);
    closeMainWindows();
    ASSERT_EQ(op(KE_ENGINE_INSTRUMENT_REMOVE), KE_RESULT_DONE);
    addInstrument();
    EXPECT_NE(currentChunk(), byDefault);
    ASSERT_NE(showMainWindow(), nullptr);
    EXPECT_EQ(currentChunk(), byDefault);
}

TEST_F(MainWindowTest, WithoutAUserDefaultTheDataFoldersIsLoaded)
{
    addInstrument();
    ASSERT_TRUE(setChunk(chunkWithGain(1.9f)));
    ASSERT_NE(showMainWindow(), nullptr);
    EXPECT_EQ(currentChunk(), readBytes(dataFolderWithView() + "/default.zuna"));
    EXPECT_GE(instrumenttest::indexOf(logEntries(), "Ino user default.zuna found, check in app dataPath"), 0);
}

TEST_F(MainWindowTest, APresetNamedOnTheCommandLineIsLoadedOnlyWhenItIsAZunaFile)
{
    const std::vector<uint8_t> user = chunkWithGain(0.5f);
    const std::vector<uint8_t> song = chunkWithGain(1.5f);
    std::filesystem::create_directories(std::filesystem::path(userDefaultPreset()).parent_path());
    writeBytes(userDefaultPreset(), user);
    writeBytes(narrowPath(folder.sub(L"song.zuna")), song);
    writeBytes(narrowPath(folder.sub(L"song.ZUNA")), song);
    writeBytes(narrowPath(folder.sub(L"song.zuna.bak")), song);
    folder.folder(L"folder.zuna");
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        bool loaded;
    };
    const std::string at = narrowPath(folder.path()) + "/";
    const std::vector<Case> cases = {
        {"a .zuna file", {"zef-usb", at + "song.zuna"}, true},
        {"the extension in capitals", {"zef-usb", at + "song.ZUNA"}, false},
        {"another extension", {"zef-usb", at + "song.zuna.bak"}, false},
        {"a folder", {"zef-usb", at + "folder.zuna"}, false},
        {"a missing file", {"zef-usb", at + "gone.zuna"}, false},
        {"an empty argument", {"zef-usb", ""}, false},
        {"no argument", {"zef-usb"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setArguments(c.arguments);
        addInstrument();
        ASSERT_NE(showMainWindow(), nullptr);
        EXPECT_EQ(currentChunk(), c.loaded ? song : user);
        closeMainWindows();
        ASSERT_EQ(op(KE_ENGINE_INSTRUMENT_REMOVE), KE_RESULT_DONE);
    }
}

TEST_F(MainWindowTest, ALoadTakesOnlyAWholeRegularFileTheEngineAccepts)
{
    SMPLModule* module = addOwnInstrument();
    const std::vector<uint8_t> good = chunkWithGain(0.7f);
    std::vector<uint8_t> damaged = chunkWithGain(0.9f);
    damaged.back() ^= 0xFF;
    const std::string at = narrowPath(folder.path()) + "/";
    writeBytes(at + "good.zuna", good);
    writeBytes(at + "damaged.zuna", damaged);
    writeBytes(at + "empty.zuna", {});
    {
        std::ofstream big(at + "big.zuna", std::ios::binary);
        big.seekp(static_cast<std::streamoff>(SMPLModule::kMaxPresetSize));
        big.put('x');
    }
    ASSERT_EQ(::mkfifo((at + "pipe.zuna").c_str(), 0644), 0);

    struct Case {
        const char* name;
        bool loads;
    };
    for (const Case& c : {Case{"damaged.zuna", false}, Case{"empty.zuna", false}, Case{"big.zuna", false},
                          Case{"pipe.zuna", false}, Case{"good.zuna", true}}) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> before = chunkWithGain(1.3f);
        ASSERT_TRUE(setChunk(before));
        UserScript script({choose(widePath(at + c.name))});
        EXPECT_EQ(module->loadZunaFile(), c.loads);
        EXPECT_TRUE(script.finished());
        EXPECT_EQ(currentChunk(), c.loads ? good : before);
    }
    UserScript cancelled({cancel()});
    EXPECT_FALSE(module->loadZunaFile());

    // The default preset answers the same way.
    std::filesystem::create_directories(std::filesystem::path(userDefaultPreset()).parent_path());
    writeBytes(userDefaultPreset(), damaged);
    EXPECT_FALSE(module->loadDefault());
    writeBytes(userDefaultPreset(), good);
    ASSERT_TRUE(setChunk(chunkWithGain(1.3f)));
    EXPECT_TRUE(module->loadDefault());
    EXPECT_EQ(currentChunk(), good);
}

// A file size limit lets the write start and stop short, as a full disk does.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &_saved);
        _handler = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = _saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &_saved);
        ::signal(SIGXFSZ, _handler);
    }

private:
    rlimit _saved{};
    sighandler_t _handler;
};

TEST_F(MainWindowTest, ASaveThatCannotWriteTheWholeFileFailsAndKeepsTheOldPreset)
{
    SMPLModule* module = addOwnInstrument();
    const std::wstring preset = folder.sub(L"keep.zuna");
    const std::vector<uint8_t> old = chunkWithGain(0.4f);
    writeBytes(narrowPath(preset), old);
    ASSERT_TRUE(setChunk(chunkWithGain(1.3f)));
    ASSERT_GT(old.size(), 20u);

    {
        bool limited = false;
        std::unique_ptr<FileSizeLimit> limit;
        // The limit holds from the dialog's end to the save's.
        UserScript script({onDialog([&](HWND dlg) {
            limit = std::make_unique<FileSizeLimit>(20);
            limited = true;
            return typeInto(dlg, edt1, preset) && clickControl(dlg, IDOK);
        })});
        EXPECT_FALSE(module->saveZunaFile());
        limit.reset();
        EXPECT_TRUE(limited);
    }
    EXPECT_EQ(readBytes(narrowPath(preset)), old);
    EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{"keep.zuna"}) << "nothing half-written left behind";

    // A place where no file can be made.
    {
        UserScript script({choose(L"/proc/self/preset.zuna")});
        EXPECT_FALSE(module->saveZunaFile());
    }
    // A cancelled dialog saves nothing.
    {
        UserScript script({cancel()});
        EXPECT_FALSE(module->saveZunaFile());
    }
    // The user's default in the way of a folder of that name.
    std::filesystem::create_directories(userDefaultPreset());
    EXPECT_FALSE(module->saveDefault());
    EXPECT_TRUE(std::filesystem::is_directory(userDefaultPreset()));
    std::filesystem::remove(userDefaultPreset());
    EXPECT_TRUE(module->saveDefault());
    EXPECT_EQ(readBytes(userDefaultPreset()), chunkWithGain(1.3f));

    // Without the limit the same save replaces the old preset.
    {
        UserScript script({choose(preset)});
        EXPECT_TRUE(module->saveZunaFile());
    }
    EXPECT_EQ(readBytes(narrowPath(preset)), chunkWithGain(1.3f));
    EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{"keep.zuna"});
}

TEST_F(MainWindowTest, ASaveThroughTheMenuIntoAShortWriteLeavesTheOldPreset)
{
    HWND window = showInstrument(chunkWithGain(1.3f));
    ASSERT_NE(window, nullptr);
    const std::wstring preset = folder.sub(L"keep.zuna");
    const std::vector<uint8_t> old = chunkWithGain(0.4f);
    writeBytes(narrowPath(preset), old);
    std::unique_ptr<FileSizeLimit> limit;
    ASSERT_TRUE(menuCommand(window, 0, 1, {onDialog([&](HWND dlg) {
                                limit = std::make_unique<FileSizeLimit>(20);
                                return typeInto(dlg, edt1, preset) && clickControl(dlg, IDOK);
                            })}));
    limit.reset();
    EXPECT_EQ(readBytes(narrowPath(preset)), old);
    EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{"keep.zuna"});
}

// The last message box's text when one came since count boxes, else empty.
std::wstring boxSince(int count)
{
    if (kxGetMessageBoxCount() == count)
        return {};
    wchar_t caption[64] = {};
    wchar_t text[512] = {};
    kxGetLastMessageBox(caption, 64, text, 512, nullptr);
    return std::wstring(caption) + L": " + text;
}

// A save from the File menu that writes nothing tells the user so; otherwise the dialog
// closes as after a save and the sound is lost at exit.
TEST_F(MainWindowTest, ASaveFromTheFileMenuThatWritesNothingTellsTheUser)
{
    HWND window = showInstrument(chunkWithGain(1.3f));
    ASSERT_NE(window, nullptr);
    const std::wstring unwritable = L"/proc/self/preset.zuna";
    const std::wstring preset = folder.sub(L"mine.zuna");
    struct Case {
        const char* what;
        int position;
        std::vector<UserScript::Step> answer;
        bool folderForDefault;
        std::wstring box;
    };
    const std::wstring failed = L"Ovak Zef USB: The preset could not be saved into ";
    const std::vector<Case> cases = {
        {"Save as... into a place where no file can be made", 1, {choose(unwritable)}, false,
         failed + unwritable + L"."},
        {"Save as default with a folder in the way", 2, {}, true, failed + widePath(userDefaultPreset()) + L"."},
        {"a cancelled Save as...", 1, {cancel()}, false, L""},
        {"a Save as... that writes the file", 1, {choose(preset)}, false, L""},
        {"a Save as default that writes the file", 2, {}, false, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code error;
        std::filesystem::remove_all(userDefaultPreset(), error);
        if (c.folderForDefault)
            std::filesystem::create_directories(userDefaultPreset());
        const int boxes = kxGetMessageBoxCount();
        ASSERT_TRUE(menuCommand(window, 0, c.position, c.answer));
        EXPECT_EQ(boxSince(boxes), c.box);
        EXPECT_LE(kxGetMessageBoxCount(), boxes + 1);
    }
    EXPECT_EQ(readBytes(narrowPath(preset)), chunkWithGain(1.3f));
    EXPECT_EQ(readBytes(userDefaultPreset()), chunkWithGain(1.3f));
}

TEST_F(MainWindowTest, AfterTheWindowWentSettingsAndOfflineSwitchesTouchNothingGone)
{
    HWND window = showInstrument();
    ASSERT_NE(window, nullptr);
    PostMessageW(window, WM_CLOSE, 0, 0);
    settle();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(op(KE_ENGINE_AUDIODEVICE_SETTINGS, 0, 0, 44100, 512), KE_RESULT_DONE);
    EXPECT_EQ(op(KE_ENGINE_OFFLINE_SET, 0, 0, 1), KE_RESULT_DONE);
    EXPECT_EQ(op(KE_ENGINE_OFFLINE_SET, 0, 0, 0), KE_RESULT_DONE);
    // A new show builds a new window with the same view.
    HWND again = showMainWindow();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(viewOf(again), nullptr);
    EXPECT_EQ(mainWindows().size(), 1u);
}

// The main window goes while one of its dialogs runs (as when the program is told to end
// then): the dialog ends without acting, and the command that opened it touches nothing of
// the window when the dialog returns.
TEST_F(MainWindowTest, ClosingTheWindowDuringAPresetDialogOrThePreferencesActsOnNothing)
{
    const std::vector<uint8_t> before = chunkWithGain(1.3f);
    const std::wstring preset = folder.sub(L"other.zuna");
    writeBytes(narrowPath(preset), chunkWithGain(0.2f));
    struct Case {
        const char* what;
        int barIndex;
        int position;
    };
    for (const Case& c : {Case{"File > Load", 0, 0}, Case{"File > Save as...", 0, 1}, Case{"Tools > Preferences", 1, 0}}) {
        SCOPED_TRACE(c.what);
        HWND window = showInstrument(before);
        ASSERT_NE(window, nullptr);
        bool closed = false;
        UserScript script({menuItem(window, c.barIndex, c.position), [&] {
                               HWND active = GetActiveWindow();
                               if (active == nullptr || active == window)
                                   return false;
                               // The file dialog holds a name that an OK would take.
                               if (activeFileDialog() != nullptr && !typeInto(active, edt1, preset))
                                   return false;
                               PostMessageW(window, WM_CLOSE, 0, 0);
                               closed = true;
                               return true;
                           }});
        openMenu(window, c.barIndex);
        expectClosedByScript(script, window, closed);
        EXPECT_EQ(currentChunk(), before);
        EXPECT_EQ(readBytes(narrowPath(preset)), chunkWithGain(0.2f));
        ASSERT_EQ(op(KE_ENGINE_INSTRUMENT_REMOVE), KE_RESULT_DONE);
    }
}

// The main window closed (as the signal watcher closes it) while the recorder panel's save
// dialog returns a file: the panel goes with the window once the dialog has returned, and
// nothing of it is used after.
TEST_F(MainWindowTest, ClosingTheWindowWhileTheRecordersDialogReturnsAFile)
{
    HWND window = showInstrument();
    ASSERT_NE(window, nullptr);
    const Recorder recorder = recorderOf(window);
    ASSERT_TRUE(recorder.found());
    bool closed = false;
    UserScript script({onDialog([&](HWND dlg) {
        if (!typeInto(dlg, edt1, folder.sub(L"take.wav")))
            return false;
        PostMessageW(window, WM_CLOSE, 0, 0);
        closed = true;
        return clickControl(dlg, IDOK);
    })});
    clickMiddle(recorder.choose);
    expectClosedByScript(script, window, closed);
    EXPECT_FALSE(std::filesystem::exists(narrowPath(folder.sub(L"take.wav")))) << "nothing recorded";
}

// The module goes first (instrument removed, or the engine shut down) while its window
// stays: the window's timer ticks and menu commands reach nothing of it.
TEST_F(MainWindowTest, AfterTheModuleWentTheWindowsTimerAndMenusTouchNothingGone)
{
    for (const int32_t opcode : {KE_ENGINE_INSTRUMENT_REMOVE, KE_ENGINE_SHUTDOWN}) {
        SCOPED_TRACE(opcode);
        HWND window = showInstrument();
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(op(opcode), KE_RESULT_DONE);
        EXPECT_TRUE(IsWindow(window));
        kxRunFor(200);
        PostMessageW(window, WM_COMMAND, 4003, 0);
        EXPECT_TRUE(menuCommand(window, 0, 2));
        kxRunFor(100);
        settle();
        EXPECT_FALSE(std::filesystem::exists(userDefaultPreset())) << "no module saved a default";
        EXPECT_TRUE(recorderOf(window).found()) << "the panel stays with the window";
        closeMainWindows();
        EXPECT_TRUE(mainWindows().empty());
    }
}

}  // namespace
