// The instrument module's main window: the engine's instrument view with the recorder
// panel below it, the "File" and "Tools" menus, the 50 ms timer, and what the window's
// panels do when offline rendering is switched.
#include "engine/graph/SMPLModule.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include <KorvexEngine.h>
#include <KorvexProduct.h>

#include "app/windows/AudioFileRecorderGUI.h"
#include "app/windows/PlayerPanel.h"
#include "app/windows/Prefs.h"
#include "app/windows/RenderOffline.h"
#include "engine/graph/GraphManager.h"
#include "gui/Application.h"
#include "gui/MainWindow.h"
#include "gui/NativeSlider.h"
#include "runtime/TextConversion.h"

namespace korvex {

namespace {

constexpr UINT_PTR kTimerId = 1001;
constexpr UINT kTimerMs = 50;
// The player's position is asked on the tick after this many.
constexpr uint8_t kTicksPerPoll = 20;
// The strip below the view that holds the recorder panel.
constexpr int kPanelStrip = 40;
constexpr int kIconResource = 102;

enum Command : int {
    kLoadPreset = 4001,
    kSavePreset = 4002,
    kSaveDefault = 4003,
    kPreferences = 2001,
    kRenderOffline = 2002,
    kConfiguration = 2003,
};

KVX::MainWindow* mainWindowOf(HWND hwnd)
{
    return reinterpret_cast<KVX::MainWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

// The menu bar: "File" with the preset commands, "Tools" with the preferences and the
// controller configuration.
void setMenus(HWND hwnd)
{
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    HMENU tools = CreatePopupMenu();
    AppendMenuW(file, MF_STRING, kLoadPreset, L"Load");
    AppendMenuW(file, MF_STRING, kSavePreset, L"Save as...");
    AppendMenuW(file, MF_STRING, kSaveDefault, L"Save as default");
    AppendMenuW(tools, MF_STRING, kPreferences, L"Preferences");
    AppendMenuW(tools, MF_STRING, kConfiguration, L"Zef Configuration");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"File");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(tools), L"Tools");
    SetMenu(hwnd, bar);
}

int width(const RECT& r) { return r.right - r.left; }
int height(const RECT& r) { return r.bottom - r.top; }

}  // namespace

bool SMPLModule::showUI(HWND)
{
    if (_zunaOpcode == nullptr)
        return false;
    if (_mainWindow != nullptr) {
        _mainWindow->show(true);
        SetFocus(_mainWindow->getHWND());
        return true;
    }

    // One view for the module's life; a window made again (after the first went) shows
    // the same view.
    if (_view == 0) {
        const std::string description = std::string(_dataPath) + "/ZunaSetup.xml";
        _zunaOpcode(0, KSE_VIEW_CREATE, reinterpret_cast<intptr_t>(description.c_str()),
                    reinterpret_cast<intptr_t>(&_view), _engine, 0, 0, 0, 0.0f);
    }

    const std::wstring title = toWide(productCaption());
    const DWORD savedExStyle = KVX::Application::getDefaultExStyle();
    KVX::Application::setDefaultExStyle(0);
    auto* window = new KVX::MainWindow(KVX::Point{50, 50}, KVX::Size{770, 350}, 0, 3, title, L"ZUNASA", this);
    KVX::Application::setDefaultExStyle(savedExStyle);
    HWND hwnd = window->getHWND();
    if (hwnd == nullptr) {
        // No native window owns the object, so it is deleted here.
        delete window;
        return false;
    }
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SMPLModule::windowProc));
    _mainWindow = window;
    _timerTicks = 0;

    if (HICON icon = LoadIconW(KVX::Application::getInstance(), MAKEINTRESOURCEW(kIconResource)))
        SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));

    int viewHeight = 0;
    int viewWidth = 0;
    _zunaOpcode(_view, KSE_VIEW_ATTACH, reinterpret_cast<intptr_t>(hwnd), 0, 0, 0, 0, 0, 0.0f);
    callEngine(KSE_VIEW_REGISTER, _view);
    _zunaOpcode(_view, KSE_VIEW_GET_SIZE, reinterpret_cast<intptr_t>(&viewHeight),
                reinterpret_cast<intptr_t>(&viewWidth), 0, 0, 0, 0, 0.0f);
    viewHeight = std::max(viewHeight, 0);
    // Without a view (or with a narrow one) the recorder panel still fits.
    viewWidth = std::max(viewWidth, static_cast<int>(AudioFileRecorderGUI::kWidth));

    setMenus(hwnd);

    // The client area: the view, and the strip for the panel below it.
    RECT client{};
    RECT outer{};
    GetClientRect(hwnd, &client);
    GetWindowRect(hwnd, &outer);
    MoveWindow(hwnd, 100, 100, width(outer) - width(client) + viewWidth,
               height(outer) - height(client) + viewHeight + kPanelStrip, TRUE);
    GetClientRect(hwnd, &client);
    window->setRecorderPanel(new AudioFileRecorderGUI(window, 0.0f, static_cast<float>(client.bottom - kPanelStrip),
                                                      _dataFolder));

    SetTimer(hwnd, kTimerId, kTimerMs, nullptr);
    window->show(true);
    SetFocus(hwnd);
    loadDefault();
    return true;
}

bool SMPLModule::closeUI(int32_t) { return false; }

bool SMPLModule::isUIShown() { return false; }

void SMPLModule::detachMainWindow()
{
    KVX::MainWindow* window = _mainWindow;
    _mainWindow = nullptr;
    if (window == nullptr)
        return;
    // The window stays as a plain toolkit window (its panels keep working through the
    // engine's opcodes); closing it still ends the program's message loop.
    HWND hwnd = window->getHWND();
    KillTimer(hwnd, kTimerId);
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&KVX::Window::windowProc));
}

LRESULT CALLBACK SMPLModule::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    KVX::MainWindow* window = mainWindowOf(hwnd);
    auto* module = window != nullptr ? static_cast<SMPLModule*>(window->getOwner()) : nullptr;
    switch (message) {
    case WM_DESTROY:
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        if (module != nullptr && module->_mainWindow == window)
            module->_mainWindow = nullptr;
        KVX::NativeOwned::destroyFromWindow(window);
        break;
    case WM_COMMAND:
        if (module != nullptr)
            module->onCommand(LOWORD(wParam));
        return 0;
    case WM_TIMER:
        if (wParam == kTimerId && module != nullptr)
            module->onTimer();
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

void SMPLModule::onCommand(int command)
{
    switch (command) {
    case kLoadPreset:
        loadZunaFile();
        break;
    case kSavePreset:
        saveZunaFile();
        break;
    case kSaveDefault:
        saveDefault();
        break;
    case kConfiguration:
        if (GraphManager* graph = GraphManager::getInstance(); graph != nullptr && _mainWindow != nullptr)
            graph->showCustomModuleUI(0, _mainWindow->getHWND());
        break;
    case kPreferences:
        // Both dialogs run inside their constructors.
        if (_mainWindow != nullptr)
            delete new samplerapp::Prefs(_mainWindow->getHWND());
        break;
    case kRenderOffline:
        if (_mainWindow != nullptr)
            delete new samplerapp::RenderOffline(_mainWindow->getHWND());
        break;
    default:
        break;
    }
}

void SMPLModule::onTimer()
{
    if (_zunaOpcode != nullptr)
        _zunaOpcode(_view, KSE_VIEW_IDLE, 0, 0, 0, 0, 0, 0, 0.0f);
    if (_offline)
        return;
    PlayerPanel* player = playerPanel();
    if (player == nullptr || _timerTicks < kTicksPerPoll) {
        ++_timerTicks;
        return;
    }
    double position = 0.0;
    engineOpcode(KE_ENGINE_MIDI_POSITION_GET, reinterpret_cast<intptr_t>(&position), 0, 0, 0, 0, 0.0f);
    if (position == 1.0) {
        player->stop();
        player->rewind();
    } else if (KVX::NativeSlider* slider = player->getSlider()) {
        slider->setValue(static_cast<int>(position * 100.0), player->getSliderListenerId());
    }
    _timerTicks = 0;
}

void SMPLModule::setOffline(bool offline)
{
    const bool wasOffline = _offline;
    _offline = offline;
    if (offline) {
        AudioFileRecorderGUI* recorder = recorderPanel();
        if (recorder != nullptr && recorder->isRecording())
            recorder->stop();
    } else if (PlayerPanel* player = playerPanel(); player != nullptr && wasOffline) {
        // Only the end of offline rendering: any other settings change would stop a
        // playing file and take it back to its start.
        player->loadFile();
    }
}

AudioFileRecorderGUI* SMPLModule::recorderPanel() const
{
    return _mainWindow != nullptr ? dynamic_cast<AudioFileRecorderGUI*>(_mainWindow->getRecorderPanel()) : nullptr;
}

PlayerPanel* SMPLModule::playerPanel() const
{
    return _mainWindow != nullptr ? dynamic_cast<PlayerPanel*>(_mainWindow->getPlayerPanel()) : nullptr;
}

}  // namespace korvex
