// The window object and the window tree.
//
// Every window lives in one tree: the desktop window is the root and the parent of the
// top-level windows; message-only windows hang under a second, hidden root. A window's
// children are kept in z-order, topmost first. Each top-level window owns the surface
// that it and all its descendants paint into; a child's pixels lie in its top-level
// window's surface at the child's offset ("surface coordinates").
//
// Lifetime: a window is created Alive, becomes Destroying when DestroyWindow starts on
// it and Dead after WM_NCDESTROY, when its handle leaves the handle table. The memory
// stays until no WindowRef holds it (every call of a window procedure holds one), so a
// procedure may destroy its own window. Guarded by the global lock.
#pragma once

#include <windows.h>
#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "core/CallingThread.h"
#include "core/GlobalLock.h"
#include "core/LockedFind.h"
#include "gdi/CairoRegion.h"

namespace korvex::gdi {
class Surface;
}

namespace korvex::win {

struct WindowClass;
struct ThreadQueue;

enum class WindowState { Alive, Destroying, Dead };

struct Window {
    HWND handle = nullptr;
    DWORD threadId = 0;
    std::weak_ptr<ThreadQueue> queue;
    WindowClass* cls = nullptr;
    WNDPROC proc = nullptr;
    bool unicode = true;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::wstring text;
    Window* parent = nullptr;   // the desktop (or message root) for top-level windows
    Window* owner = nullptr;
    std::vector<Window*> children;   // topmost first
    RECT rect{};           // window rectangle in the parent's client coordinates (screen for top-level)
    RECT clientInsets{};   // non-client room on each side
    UINT_PTR id = 0;       // control id of a child window
    HMENU menu = nullptr;  // menu bar of a top-level window
    int menuBarHeight = 0; // room of the menu bar in the non-client area
    LONG_PTR userData = 0;
    HINSTANCE instance = nullptr;
    std::vector<uint8_t> extra;
    HICON iconBig = nullptr;
    HICON iconSmall = nullptr;
    bool special = false;  // the desktop and the message root

    // Painting: update region in client coordinates.
    gdi::CairoRegion update;
    bool eraseNeeded = false;
    bool ncPaintNeeded = false;
    bool internalPaint = false;
    bool redrawEnabled = true;

    // Lifetime
    WindowState state = WindowState::Alive;
    int refs = 0;
    bool destroySent = false;

    // Top-level windows: the surface and the presenter's native window.
    std::shared_ptr<gdi::Surface> surface;
    void* native = nullptr;
    bool nativeMapped = false;

    bool isTopLevel() const { return parent != nullptr && parent->special; }
    bool alive() const { return state != WindowState::Dead; }
    bool visibleFlag() const { return (style & WS_VISIBLE) != 0; }
    int width() const { return rect.right - rect.left; }
    int height() const { return rect.bottom - rect.top; }
    RECT clientRectLocal() const;   // client rectangle relative to the window's top-left
};

// Keeps a window's memory while held (under the global lock).
class WindowRef {
public:
    WindowRef() = default;
    explicit WindowRef(Window* w);
    WindowRef(const WindowRef& other) : WindowRef(other._w) {}
    WindowRef& operator=(const WindowRef& other);
    ~WindowRef();
    Window* get() const { return _w; }
    Window* operator->() const { return _w; }
    explicit operator bool() const { return _w != nullptr; }

private:
    Window* _w = nullptr;
};

class WindowTree {
public:
    // Creates the desktop and message root on first use.
    static Window* desktop();
    static Window* messageRoot();

    // The window of a handle, or null (and the last error ERROR_INVALID_WINDOW_HANDLE
    // when setError). Dead windows are never found.
    static Window* find(HWND hwnd, bool setError = true);
    static HWND addHandle(Window* w);
    static void removeHandle(Window* w);
    // Frees a Dead window whose last reference has gone.
    static void release(Window* w);

    static Window* topLevelOf(Window* w);
    // WS_VISIBLE on the window and every ancestor (the roots count as visible).
    static bool reallyVisible(Window* w);
    static bool isDescendant(Window* ancestor, Window* w);

    // Coordinates
    static POINT surfaceOrigin(Window* w);         // window top-left in its top-level surface
    static POINT surfaceClientOrigin(Window* w);   // client top-left in the surface
    static POINT screenOrigin(Window* w);          // window top-left on the screen
    static POINT screenClientOrigin(Window* w);
    static RECT screenRect(Window* w);
    static RECT clientRect(Window* w);             // 0,0-based

    // What of the window (client area or whole window) can be seen, in surface
    // coordinates: clipped by every ancestor's client area, by overlapping siblings
    // above where WS_CLIPSIBLINGS asks for it, and by the children when clipChildren.
    static gdi::CairoRegion visibleRegion(Window* w, bool clientOnly, bool clipChildren);

    // Children of a window in z-order (topmost first), as references.
    static std::vector<WindowRef> childrenOf(Window* w);
    static void unlinkFromParent(Window* w);
    // Links w into parent's children at the bottom of the z-order, or at the top of its
    // kind: among top-level windows a non-topmost window goes below the topmost ones.
    static void linkToParent(Window* w, Window* parent, bool atBottom);

    // Every live window of a thread, tree order (parents before children).
    static std::vector<Window*> windowsOfThread(DWORD tid);
    static std::vector<Window*> allTopLevels();   // desktop children, topmost first

    // The non-client room of a window of these styles.
    static RECT defaultInsets(DWORD style, DWORD exStyle, bool topLevel, int menuBarHeight);
};

// The global lock and the window of a handle, found as WindowTree::find finds it (see
// core/LockedFind.h).
class LockedWindow : public LockedFind<Window*> {
public:
    explicit LockedWindow(HWND hwnd, bool setError = true)
        : LockedFind([hwnd, setError] { return WindowTree::find(hwnd, setError); })
    {
    }
};

}  // namespace korvex::win
