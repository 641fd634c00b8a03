// The controller configuration window: a view of the Zuna engine library, built by the
// library from the description file and wired to the controller configuration module's
// model, hosted in a toolkit window sized to it and driven by a 50 ms timer. The close
// box hides the window; it goes with the object.
//
// ZefModule makes it on the first "Zef Configuration" command (through the maker that
// the engine installs, ZefView::make), shows it again on later ones and deletes it when
// the engine shuts down.
//
// Threads: the application thread makes, shows, ticks and deletes it, and runs its
// window procedure; every library call comes from there. isShown is also asked by the
// block thread once per block: it reads one atomic flag, which is cleared before the
// window is hidden or goes.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

#include <zuna/ZunaAPI.h>

#include "engine/graph/ConfigurationView.h"
#include "gui/WindowListener.h"

namespace korvex {

namespace KVX {
class TestWindow;
}
namespace Zuna {
class Model;
}

namespace samplerapp {

// The window procedure that the hosting window runs: the close box hides the window
// unless a listener agrees to the close, timer 1001 ticks the view, and the window's
// object goes with the native window.
LRESULT CALLBACK zefViewWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

class ZefView : public KVX::WindowListener, public ConfigurationView {
public:
    static constexpr UINT_PTR kTimerId = 1001;
    static constexpr UINT kTimerMs = 50;
    // The hosting window's user id, with which its listeners are asked before it closes.
    static constexpr int kUserId = 11;

    // Loads the Zuna engine library named by the machine registry's path_x86, asks it
    // for a model view of descriptionFile wired to model, hosts it in a window sized to
    // it at (120, 120) and shows the window. Without the registry value, the library or
    // its entry point: a message box, then the process ends with exit code 1.
    ZefView(const std::wstring& descriptionFile, Zuna::Model* model);
    // Stops the timer, destroys the library's view (which leaves the model), forgets
    // the model and the library, and destroys the window.
    ~ZefView() override;

    ZefView(const ZefView&) = delete;
    ZefView& operator=(const ZefView&) = delete;

    // The configuration window maker of ZefModule.
    static ConfigurationView* make(const std::wstring& descriptionFile, Zuna::Model* model);

    // The hosting window went: forgets it.
    void windowClosed(int) override;
    // True for another window's user id; for its own, only once the destructor runs.
    bool canClose(int userId) override;

    // Shows or hides the window, and makes it the active window.
    void show(bool visible) override;
    // The window exists and is shown. Any thread.
    bool isShown() override;
    // Hides the window.
    void close();
    // The library's handle of the view.
    intptr_t getView();
    // One tick of the view (KSE_VIEW_IDLE).
    void idle();

private:
    friend LRESULT CALLBACK zefViewWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    // Shows or hides the hosting window, with the shown flag cleared before it hides.
    void showWindow(bool visible);
    int32_t callLibrary(intptr_t handle, int32_t opcode, intptr_t a1 = 0, intptr_t a2 = 0, intptr_t a3 = 0,
                        intptr_t a4 = 0);

    KVX::TestWindow* _window = nullptr;
    bool _mayClose = false;
    Zuna::Model* _model;
    intptr_t _view = 0;
    ZunaOpcodeProc _zunaOpcode = nullptr;
    int _listenerId = 0;
    std::atomic<bool> _shown{false};
};

}  // namespace samplerapp
}  // namespace korvex
