#include "WindowTestSupport.h"

#include <kx/TestHooks.h>

#include <cmath>
#include <cstdlib>

#include "SmfWriter.h"
#include "gui/Application.h"
#include "gui/MainWindow.h"

namespace windowtest {

// The toolkit's application, made once and kept until the process ends. A global that
// is read nowhere else still holds it (a static the compiler may drop would leave the
// leak checker a block that nothing points to).
korvex::KVX::Application* gToolkitApplication = nullptr;

void ensureToolkit()
{
    if (gToolkitApplication != nullptr)
        return;
    gToolkitApplication = new korvex::KVX::Application();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    korvex::KVX::Application::setInstance(instance);
    korvex::setProgramInstance(instance);
    gToolkitApplication->init();
}

EngineSession::EngineSession(bool instrument)
{
    ensureToolkit();
    _ready = op(KE_ENGINE_INITIALIZE) == KE_RESULT_DONE &&
             op(KE_ENGINE_AUDIODEVICE_SETTINGS, 0, 0, kRate, kBlock) == KE_RESULT_DONE &&
             (!instrument || op(KE_ENGINE_INSTRUMENT_ADD) == KE_RESULT_UNHANDLED);
}

EngineSession::~EngineSession()
{
    op(KE_ENGINE_SHUTDOWN);
}

korvex::KVX::MainWindow* showMainWindow()
{
    if (op(KE_ENGINE_INSTRUMENT_GUI_SHOW) != KE_RESULT_DONE)
        return nullptr;
    HWND hwnd = shownWindow(L"Ovak Zef USB");
    return hwnd != nullptr ? reinterpret_cast<korvex::KVX::MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))
                           : nullptr;
}

void closeMainWindow(korvex::KVX::MainWindow* window)
{
    if (window == nullptr)
        return;
    DestroyWindow(window->getHWND());
    MSG message{};
    while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

std::string testPath(const std::string& name)
{
    return smf::testFolder() + "/" + name;
}

std::wstring wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

std::string writeNotes(const std::string& name, const std::vector<double>& quarters, double endQuarters)
{
    constexpr int kDivision = 480;
    smf::Track track;
    track.tempo(0, 120).timeSignature(0, 4, 2);
    double at = 0.0;
    int key = 60;
    for (double start : quarters) {
        track.noteOn(static_cast<uint32_t>(std::lround((start - at) * kDivision)), 0, key, 110);
        track.noteOff(kDivision, 0, key);
        at = start + 1.0;
        key = key == 72 ? 60 : key + 4;
    }
    track.endOfTrack(static_cast<uint32_t>(std::lround((endQuarters - at) * kDivision)));
    return smf::write(name, smf::file(0, kDivision, {track}));
}

std::string writeRefusedFile(const std::string& name)
{
    smf::Track track;
    track.noteOn(10, 0, 60, 100).endOfTrack(10);
    return smf::write(name, smf::file(1, 0, {track}));
}

namespace {

struct Search {
    const wchar_t* title;
    HWND found;
};

BOOL CALLBACK matchTitle(HWND hwnd, LPARAM context)
{
    auto* search = reinterpret_cast<Search*>(context);
    if (IsWindowVisible(hwnd) && textOf(hwnd) == search->title) {
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

HWND shownWindow(const wchar_t* title)
{
    Search search{title, nullptr};
    EnumWindows(matchTitle, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring textOf(HWND hwnd)
{
    wchar_t text[1024] = {};
    GetWindowTextW(hwnd, text, 1024);
    return text;
}

std::wstring lastBox()
{
    wchar_t caption[256] = {};
    wchar_t text[1024] = {};
    if (!kxGetLastMessageBox(caption, 256, text, 1024, nullptr))
        return L"";
    return std::wstring(caption) + L"|" + text;
}

}  // namespace windowtest
