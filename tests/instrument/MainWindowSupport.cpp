/*
 * Gives the main-window tests their setup, window lookup, injected input and access to presets and
 * logs. setUpProgram comes first, since it prepares the registry, both data folders and the window
 * classes that the rest relies on. Windows are not remembered: each lookup searches the live
 * window tree again by class, text or position, so a handle holds only until its window is
 * destroyed. Menu commands combine an injected click with a UserScript whose steps answer the menu
 * and its dialogs, and settle then drains the queue.
 */
#include "MainWindowSupport.h"

#include <kx/TestHooks.h>
#include <kx/WindowTestAPI.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <KorvexEngine.h>
#include <gtest/gtest.h>

#include "InstrumentLog.h"
#include "PresetChunk.h"
#include "gui/Application.h"
#include "runtime/Registry.h"
#include "runtime/TextConversion.h"

namespace korvex::mainwindowtest {

namespace {

const wchar_t* const kTitle = L"Ovak Zef USB";
// Empty until setUpProgram has filled it, so dataFolderWithoutView is meaningful only after that.
std::string gNoViewFolder;

std::wstring classOf(HWND hwnd)
{
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return name;
}

std::wstring textOf(HWND hwnd)
{
    wchar_t text[512] = {};
    GetWindowTextW(hwnd, text, 512);
    return text;
}

// Direct children only, in z-order from the top. The list is a snapshot, so callers can walk it
// while windows change.
std::vector<HWND> childrenOf(HWND parent)
{
    std::vector<HWND> out;
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        out.push_back(child);
    return out;
}

// Class and text must both match; null when no child has both.
HWND panelOf(HWND window)
{
    for (HWND child : childrenOf(window))
        if (classOf(child) == L"KVXPanelClass" && textOf(child) == L"panelname")
            return child;
    return nullptr;
}

}  // namespace

// An unset variable reads as an empty string, because building a std::string from a null pointer
// is undefined.
std::string env(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string narrowPath(const std::wstring& path) { return toNarrow(path); }
std::wstring widePath(const std::string& path) { return toWide(path); }

void setUpProgram()
{
    static bool done = false;
    if (done)
        return;
    // Set before the work: a failing ASSERT_TRUE returns from this function, and later calls then
    // return at once instead of repeating a partial setup.
    done = true;
    const std::string home = env("KX_TEST_HOME");
    const std::string registry = home + "/registry";
    ::mkdir(registry.c_str(), 0755);
    ::setenv("KX_REGISTRY_DIR", registry.c_str(), 1);
    ASSERT_TRUE(writeRegistryString(L"Software\\Korvexia\\Zuna", L"path_x86", toWide(env("KX_BIN_DIR") + "/Zuna.so"), 1));
    useDataFolder(dataFolderWithView());

    // The installation without the view's description: pictures and default preset only.
    gNoViewFolder = home + "/install-without-view";
    // The error_code overloads report failure without throwing, so links left by an earlier run in
    // the same home folder do not stop the setup.
    std::error_code error;
    std::filesystem::create_directories(gNoViewFolder, error);
    std::filesystem::create_symlink(dataFolderWithView() + "/GUI", gNoViewFolder + "/GUI", error);
    std::filesystem::create_symlink(dataFolderWithView() + "/default.zuna", gNoViewFolder + "/default.zuna", error);

    // As the program entry: the instance handle twice, then the window classes.
    static KVX::Application* application = new KVX::Application();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    KVX::Application::setInstance(instance);
    setProgramInstance(instance);
    application->init();
    // Message boxes answer at once unless a test shows them.
    kxSetMessageBoxAnswer(IDOK);
}

std::string dataFolderWithView() { return env("KX_DATA_DIR"); }
std::string dataFolderWithoutView() { return gNoViewFolder; }

void useDataFolder(const std::string& folder)
{
    // A failed write marks the test as failed but returns only from this function; the caller
    // carries on.
    ASSERT_TRUE(writeRegistryString(L"Software\\Ovak\\Zef USB", L"base_dir", toWide(folder), 1));
}

std::string userDefaultPreset() { return env("XDG_DATA_HOME") + "/Ovak/Zef USB/default.zuna"; }

std::vector<HWND> mainWindows()
{
    std::vector<HWND> out;
    // The lambda captures nothing, as a callback pointer requires, so the vector travels through
    // the LPARAM. Returning TRUE keeps the enumeration going past the first match.
    EnumWindows(
        [](HWND hwnd, LPARAM list) -> BOOL {
            if (classOf(hwnd) == L"KVXWindowClass" && textOf(hwnd) == kTitle)
                reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&out));
    return out;
}

HWND mainWindow()
{
    const std::vector<HWND> windows = mainWindows();
    // Two windows give null just as none does, so a test that expects a single window also notices
    // a duplicate.
    return windows.size() == 1 ? windows[0] : nullptr;
}

void closeMainWindows()
{
    for (HWND hwnd : mainWindows())
        DestroyWindow(hwnd);
    settle();
}

void settle(DWORD ms)
{
    kxRunUntilIdle(ms);
    MSG message;
    // The filter takes WM_QUIT alone and leaves other messages queued. A quit request left behind
    // could end the next message loop early.
    while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

HWND showMainWindow(DWORD ms)
{
    if (op(KE_ENGINE_INSTRUMENT_GUI_SHOW) != KE_RESULT_DONE)
        return nullptr;
    settle(ms);
    return mainWindow();
}

std::string Recorder::enabled() const
{
    std::string out;
    // The order fixes the meaning of each character: "--+" means that only choose is enabled.
    for (HWND button : {record, stop, choose})
        out += IsWindowEnabled(button) ? '+' : '-';
    return out;
}

std::wstring Recorder::text() const { return textOf(label); }

Recorder recorderOf(HWND window)
{
    Recorder recorder;
    recorder.panel = panelOf(window);
    if (recorder.panel == nullptr)
        return recorder;
    for (HWND child : childrenOf(recorder.panel)) {
        // Controls are told apart by their left edge in the panel's client coordinates. One at
        // another offset leaves its field null, and found() then answers false.
        switch (rectIn(child, recorder.panel).left) {
        case 10:
            recorder.record = child;
            break;
        case 40:
            recorder.stop = child;
            break;
        case 70:
            recorder.choose = child;
            break;
        case 105:
            recorder.label = child;
            break;
        default:
            break;
        }
    }
    return recorder;
}

HWND viewOf(HWND window)
{
    const HWND panel = panelOf(window);
    for (HWND child : childrenOf(window))
        if (child != panel)
            return child;
    return nullptr;
}

RECT rectIn(HWND window, HWND in)
{
    RECT r{};
    GetWindowRect(window, &r);
    // A null source window means screen coordinates. The RECT is passed as two POINTs, so both
    // corners are converted.
    MapWindowPoints(nullptr, in, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

bool clickMiddle(HWND hwnd)
{
    // A client rectangle starts at (0, 0), so halving right and bottom gives the middle: 24 by 24
    // is clicked at (12, 12).
    RECT r{};
    GetClientRect(hwnd, &r);
    return kxInjectClick(hwnd, r.right / 2, r.bottom / 2) != FALSE;
}

namespace {

// The middle of a screen rectangle in the window's client coordinates.
POINT middleIn(HWND window, const RECT& screen)
{
    POINT p{(screen.left + screen.right) / 2, (screen.top + screen.bottom) / 2};
    ScreenToClient(window, &p);
    return p;
}

}  // namespace

void openMenu(HWND window, int barIndex)
{
    RECT r{};
    ASSERT_TRUE(GetMenuItemRect(window, GetMenu(window), static_cast<UINT>(barIndex), &r));
    const POINT p = middleIn(window, r);
    kxInjectClick(window, p.x, p.y);
}

UserScript::Step menuItem(HWND window, int barIndex, int position)
{
    // Captures by value, since the step runs after menuItem has returned. The popup is looked up
    // when the step runs, and false means that it has no item rectangle to click yet.
    return [=] {
        HMENU popup = GetSubMenu(GetMenu(window), barIndex);
        RECT r{};
        if (popup == nullptr || !GetMenuItemRect(nullptr, popup, static_cast<UINT>(position), &r))
            return false;
        const POINT p = middleIn(window, r);
        return kxInjectClick(window, p.x, p.y) != FALSE;
    };
}

UserScript::Step choose(const std::wstring& path)
{
    // OK is clicked only if the path could be typed.
    return onDialog([path](HWND dlg) { return typeInto(dlg, edt1, path) && clickControl(dlg, IDOK); });
}

UserScript::Step cancel()
{
    return onDialog([](HWND dlg) { return clickControl(dlg, IDCANCEL); });
}

bool run(UserScript& script)
{
    while (!script.finished() && !script.timedOut()) {
        kxRunUntilIdle(100);
        kxRunFor(1);
    }
    settle();
    // A script that timed out counts as failed.
    return script.finished() && !script.timedOut();
}

bool menuCommand(HWND window, int barIndex, int position, std::vector<UserScript::Step> after)
{
    std::vector<UserScript::Step> steps{menuItem(window, barIndex, position)};
    steps.insert(steps.end(), after.begin(), after.end());
    // Built before the menu opens, because the steps have to be ready when the click starts the
    // menu loop.
    UserScript script(std::move(steps));
    // The script's boxes are clicked; the test's own answer holds again afterwards.
    openMenu(window, barIndex);
    const bool done = run(script);
    kxSetMessageBoxAnswer(IDOK);
    return done;
}

std::vector<uint8_t> currentChunk()
{
    void* data = nullptr;
    uint32_t size = 0;
    if (op(KE_ENGINE_INSTRUMENT_CHUNK_SAVE, arg(&data), arg(&size)) != KE_RESULT_DONE || data == nullptr)
        return {};
    // Copied into a vector of the caller's own, so later opcodes cannot change the result. A
    // refused save gives an empty vector.
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

bool setChunk(const std::vector<uint8_t>& chunk)
{
    return op(KE_ENGINE_INSTRUMENT_CHUNK_LOAD, arg(chunk.data()), 0, 0, 0, static_cast<intptr_t>(chunk.size())) ==
           KE_RESULT_DONE;
}

std::vector<uint8_t> chunkWithGain(float gain)
{
    // Only the gain differs from the initial values, so equal gains give equal bytes; tests
    // compare the engine's chunk with a newly made one.
    return zunatest::makeChunk(zunatest::PresetValues::initial().set(korvex::Zuna::Preset::MasterGain, gain));
}

std::vector<uint8_t> readBytes(const std::string& path)
{
    // A file that cannot be opened reads as empty, the same as a file of no bytes.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // Replaces existing content but creates no folders, so the parent must exist already.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> logEntries(size_t from)
{
    std::vector<std::string> entries = instrumenttest::logEntries(instrumenttest::engineLogPath());
    // Clamped to the size: from 7 of 10 entries leaves the last 3, and from 12 leaves none instead
    // of erasing past the end.
    entries.erase(entries.begin(), entries.begin() + static_cast<long>(std::min(from, entries.size())));
    return entries;
}

}  // namespace korvex::mainwindowtest
