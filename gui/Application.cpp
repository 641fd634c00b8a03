/*
 * Keeps the process-wide window settings, registers the toolkit's window classes and runs the
 * message loop. init and exit hand the stored instance handle to each window type, whose classes
 * can be made in pairs by the helpers at the end. The handle must therefore be set after
 * construction and stay the same until exit.
 */
#include "gui/Application.h"



#include "gui/ContainerPanel.h"
#include "gui/Panel.h"
#include "gui/Window.h"

namespace korvex {

namespace {
HINSTANCE g_programInstance = nullptr;
HINSTANCE g_toolkitInstance = nullptr;
DWORD g_defaultExStyle = WS_EX_COMPOSITED;
}  // namespace

HINSTANCE getProgramInstance() { return g_programInstance; }
void setProgramInstance(HINSTANCE instance) { g_programInstance = instance; }

namespace KVX {

Application::Application()
{
    // Construction overwrites values set earlier, so setInstance and setDefaultExStyle belong
    // after it.
    g_toolkitInstance = nullptr;
    g_defaultExStyle = WS_EX_COMPOSITED;
}

Application::~Application() = default;

bool Application::init()
{
    // Reads the stored handle, so setInstance has to come before init.
    Window::registerWindowClass(getInstance());
    Panel::registerWindowClass(getInstance());
    ContainerPanel::registerWindowClass(getInstance());
    return true;
}

bool Application::exit()
{
    Window::unregisterWindowClass(getInstance());
    Panel::unregisterWindowClass(getInstance());
    ContainerPanel::unregisterWindowClass(getInstance());
    return true;
}

bool Application::run()
{
    MSG msg{};
    // 0 is the quit message, below 0 an error: both end the loop.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // Posts character messages for key presses, so it has to run before the message is
        // dispatched.
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}

void Application::setInstance(HINSTANCE instance) { g_toolkitInstance = instance; }
HINSTANCE Application::getInstance() { return g_toolkitInstance; }
void Application::setDefaultExStyle(DWORD exStyle) { g_defaultExStyle = exStyle; }
DWORD Application::getDefaultExStyle() { return g_defaultExStyle; }

bool registerClassPair(HINSTANCE instance, const wchar_t* name, const wchar_t* nameBG, WNDPROC proc)
{
    WNDCLASSW wc{};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Windows takes a system colour in place of a brush when it is given as the colour's index
    // plus one.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = name;
    if (RegisterClassW(&wc) == 0)
        return false;
    // With no brush the system does not erase the background, which leaves painting it to the
    // window procedure. The other settings are shared with the plain class.
    wc.hbrBackground = nullptr;
    wc.lpszClassName = nameBG;
    return RegisterClassW(&wc) != 0;
}

bool unregisterClassPair(HINSTANCE instance, const wchar_t* name, const wchar_t* nameBG)
{
    // A plain class that can't be removed, for example while one of its windows still exists,
    // leaves the twin registered too.
    if (!UnregisterClassW(name, instance))
        return false;
    return UnregisterClassW(nameBG, instance) != FALSE;
}

}  // namespace KVX
}  // namespace korvex
