/*
 * Loads the engine library, has it build a view for the model, and hosts that view in a toolkit
 * window. The constructor runs in a fixed order: find the entry point, create the view, attach it
 * to the window, register it with the model, then size and show. Afterwards the window procedure
 * takes over, passing timer ticks to the view and turning a refused close into a hide. The
 * destructor undoes this, view first and window last, and _window being null means that no native
 * window remains.
 */
#include "app/windows/ZefView.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <utility>

#include <KorvexProduct.h>

#include "engine/graph/InstallationFault.h"
#include "engine/ZunaModel.h"
#include "gui/NativeOwned.h"
#include "gui/TestWindow.h"
#include "runtime/LogLine.h"
#include "runtime/MessageBoxes.h"
#include "runtime/Registry.h"
#include "runtime/TextConversion.h"

namespace korvex::samplerapp {

namespace {

constexpr RegistryScope kMachineScope = 1;
const wchar_t kEngineKey[] = L"Software\\Korvexia\\Zuna";
// A missing engine installation ends the process with this code.
constexpr int kViewKindModel = 1;
// The window's place before it is sized to the view, and after.
constexpr float kFirstPlace = 50.0f;
constexpr float kFirstWidth = 640.0f;
constexpr float kFirstHeight = 480.0f;
constexpr int kPlace = 120;
constexpr int kExtraWidth = 5;
constexpr int kToolWindow = 1;
constexpr int kPlainCaption = 1;

// Must not return: the constructor goes on to use the library handle and the entry point with no
// further check.
[[noreturn]] void missingEngineFile()
{
    messageBox(nullptr, toWide(productCaption()), L"Cannot find engine file, please re-install");
    endProcessForInstallation();
}

KVX::TestWindow* hostingWindowOf(HWND hwnd)
{
    // Null once WM_DESTROY has cleared the slot, so callers have to test the result.
    return reinterpret_cast<KVX::TestWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

int width(const RECT& r) { return r.right - r.left; }
int height(const RECT& r) { return r.bottom - r.top; }

}  // namespace

ZefView::ZefView(const std::wstring& descriptionFile, Zuna::Model* model) : _model(model)
{
    std::wstring libraryPath;
    if (!readRegistryString(kEngineKey, L"path_x86", libraryPath, kMachineScope)) {
        KX_LOG_E << "Can't get path_x86 from registry";
        MessageBoxA(nullptr, "Cannot find engine installation, please re-install", productCaption().c_str(), MB_OK);
        endProcessForInstallation();
    }
    // The handle is not kept: the library stays loaded for the process (the instrument
    // has loaded it already).
    HMODULE library = LoadLibraryW(libraryPath.c_str());
    if (library == nullptr)
        missingEngineFile();
    _zunaOpcode = reinterpret_cast<ZunaOpcodeProc>(GetProcAddress(library, "zunaOpcode"));
    if (_zunaOpcode == nullptr) {
        KX_LOG_E << "GetProcAddress failed for zunaOpcode";
        missingEngineFile();
    }

    // A named local, because the create call receives a bare pointer into this string, which has
    // to outlive that call.
    const std::string description = toNarrow(descriptionFile);
    // The library sees the model as its interface.
    const auto modelHandle = reinterpret_cast<intptr_t>(static_cast<Zuna::ModelInterface*>(_model));
    // The library writes the new handle through the third argument. _view stays 0 if it writes
    // nothing, and the destructor then skips the destroy call.
    callLibrary(modelHandle, KSE_VIEW_CREATE, reinterpret_cast<intptr_t>(description.c_str()),
                reinterpret_cast<intptr_t>(&_view), 0, kViewKindModel);

    _window = new KVX::TestWindow(KVX::Point{kFirstPlace, kFirstPlace}, KVX::Size{kFirstWidth, kFirstHeight},
                                  kToolWindow, kPlainCaption, L"Zef Configuration", L"Zef", this, &zefViewWindowProc);
    HWND hwnd = _window->getHWND();
    if (hwnd == nullptr) {
        // No native window owns the object, so it goes here; the view has no window.
        delete _window;
        _window = nullptr;
    }

    KX_LOG_I << "ZefView ctor KSE_VIEW_OPEN1";
    callLibrary(_view, KSE_VIEW_ATTACH, reinterpret_cast<intptr_t>(hwnd));
    KX_LOG_I << "ZefView ctor KSE_VIEW_OPEN2";
    callLibrary(modelHandle, KSE_VIEW_REGISTER, _view);
    KX_LOG_I << "ZefView ctor KSE_VIEW_OPEN3";

    int viewHeight = 0;
    int viewWidth = 0;
    // The height goes first and the width second, the reverse of the usual order.
    callLibrary(_view, KSE_VIEW_GET_SIZE, reinterpret_cast<intptr_t>(&viewHeight), reinterpret_cast<intptr_t>(&viewWidth));
    if (_window == nullptr)
        return;
    RECT client{};
    RECT outer{};
    GetClientRect(hwnd, &client);
    GetWindowRect(hwnd, &outer);
    // The frame's thickness is outer minus client size. With an outer width of 656, a client width
    // of 640 and a view 600 wide, the window becomes 16 + 600 + 5 = 621 wide.
    MoveWindow(hwnd, kPlace, kPlace, width(outer) - width(client) + viewWidth + kExtraWidth,
               height(outer) - height(client) + viewHeight, TRUE);
    SetTimer(hwnd, kTimerId, kTimerMs, nullptr);

    _mayClose = false;
    _listenerId = _window->addListener(this);
    _window->setUserId(kUserId);
    // Comes last, so isShown turns true only when the window is sized, ticking and listened to.
    showWindow(true);
}

ZefView::~ZefView()
{
    KX_LOG_I << "ZefView dtor in";
    // First, so that the block thread stops servicing the controller for this window.
    _shown.store(false, std::memory_order_release);
    HWND hwnd = nullptr;
    if (_window != nullptr) {
        _mayClose = true;
        _window->removeListener(_listenerId);
        // Fetched while _window is still set, since the pointer is emptied before DestroyWindow
        // needs the handle.
        hwnd = _window->getHWND();
        KillTimer(hwnd, kTimerId);
    }
    // The view leaves the model and its window goes with it.
    if (_view != 0)
        callLibrary(_view, KSE_VIEW_DESTROY);
    _view = 0;
    _model = nullptr;
    // Cleared only after the destroy call above, which goes through it.
    _zunaOpcode = nullptr;
    // WM_DESTROY deletes the window's object; nothing can reach this object afterwards.
    if (std::exchange(_window, nullptr) != nullptr)
        DestroyWindow(hwnd);
    KX_LOG_I << "ZefView dtor out";
}

ConfigurationView* ZefView::make(const std::wstring& descriptionFile, Zuna::Model* model)
{
    return new ZefView(descriptionFile, model);
}

int32_t ZefView::callLibrary(intptr_t handle, int32_t opcode, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4)
{
    // With no entry point the call reports failure instead of jumping through a null pointer.
    return _zunaOpcode != nullptr ? _zunaOpcode(handle, opcode, a1, a2, a3, a4, 0, 0, 0.0f) : KSE_RESULT_FAILED;
}

void ZefView::windowClosed(int)
{
    _shown.store(false, std::memory_order_release);
    // Only forgets the pointer; the window procedure deletes the object itself.
    _window = nullptr;
}

bool ZefView::canClose(int userId)
{
    // Id 11 gets _mayClose, false until the destructor runs; id 12, or any id once the window is
    // gone, gets true.
    if (_window == nullptr || userId != _window->getUserId())
        return true;
    return _mayClose;
}

void ZefView::showWindow(bool visible)
{
    if (_window == nullptr)
        return;
    if (!visible)
        _shown.store(false, std::memory_order_release);
    // The flag drops before hiding and rises after showing, so another thread never reads true
    // ahead of the first show.
    _window->show(visible);
    if (visible)
        _shown.store(true, std::memory_order_release);
}

void ZefView::show(bool visible)
{
    KX_LOG_I << "ZefView::show()1";
    if (_window != nullptr) {
        showWindow(visible);
        SetActiveWindow(_window->getHWND());
    }
    KX_LOG_I << "ZefView::show()2";
}

bool ZefView::isShown() { return _shown.load(std::memory_order_acquire); }

void ZefView::close()
{
    // The timer is not stopped here, so a hidden view keeps getting its idle ticks.
    KX_LOG_I << "ZefView::close()1";
    showWindow(false);
    KX_LOG_I << "ZefView::close()2";
}

intptr_t ZefView::getView()
{
    KX_LOG_I << "ZefView::getView()";
    return _view;
}

void ZefView::idle() { callLibrary(_view, KSE_VIEW_IDLE); }

LRESULT CALLBACK zefViewWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    KVX::TestWindow* window = hostingWindowOf(hwnd);
    auto* view = window != nullptr ? static_cast<ZefView*>(window->getOwner()) : nullptr;
    switch (message) {
    case WM_DESTROY:
        // Messages that arrive after this one find no window object and fall through to the
        // default handling.
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        if (window != nullptr) {
            // Gone under the view (not by its destructor, which has let go already).
            if (view != nullptr && view->_window == window)
                view->windowClosed(0);
            KVX::NativeOwned::destroyFromWindow(window);
        }
        break;
    case WM_CLOSE:
        if (window != nullptr) {
            // A listener may destroy the window: the object lasts until the scope ends.
            KVX::NativeOwned::CallScope scope(*window);
            if (!window->canClose()) {
                if (scope.alive() && view != nullptr)
                    view->showWindow(false);
                // Returning here keeps WM_CLOSE from DefWindowProcA, which would destroy the
                // window.
                return 0;
            }
        }
        break;
    case WM_TIMER:
        if (wParam == ZefView::kTimerId && window != nullptr && view != nullptr)
            view->idle();
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace korvex::samplerapp
