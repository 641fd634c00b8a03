#include "x11/X11Presenter.h"

#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/WideText.h"
#include "gdi/Surface.h"
#include "window/ThreadQueue.h"
#include "window/Window.h"
#include "x11/X11Keys.h"

// Xlib last: its macros (Bool, None, Status, ...) must not reach the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>

namespace korvex::win {

struct X11Presenter::Native {
    ::Window xid = 0;
    GC gc = nullptr;
    bool mapRequested = false;
    bool mapped = false;
    int cursorId = 0;
};

namespace {

int ignoreXErrors(Display*, XErrorEvent*)
{
    // Requests on windows that went away meanwhile, focus on unmapped windows: harmless.
    return 0;
}

}  // namespace

X11Presenter* X11Presenter::open()
{
    const char* name = std::getenv("DISPLAY");
    XInitThreads();
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) {
        std::fprintf(stderr, "window system: cannot open the X display \"%s\"\n", name != nullptr ? name : "");
        return nullptr;
    }
    const int screen = DefaultScreen(d);
    Visual* visual = DefaultVisual(d, screen);
    const int depth = DefaultDepth(d, screen);
    if (depth != 24 || visual->c_class != TrueColor || visual->red_mask != 0xFF0000 ||
        visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF) {
        std::fprintf(stderr, "window system: the X display \"%s\" has no 24-bit true-colour default visual\n",
                     name != nullptr ? name : "");
        XCloseDisplay(d);
        return nullptr;
    }
    XSetErrorHandler(ignoreXErrors);
    auto* p = new X11Presenter();
    p->_display = d;
    p->_screen = screen;
    p->_root = RootWindow(d, screen);
    p->_visual = visual;
    p->_depth = depth;
    p->_atomProtocols = XInternAtom(d, "WM_PROTOCOLS", False);
    p->_atomDelete = XInternAtom(d, "WM_DELETE_WINDOW", False);
    p->_atomName = XInternAtom(d, "_NET_WM_NAME", False);
    p->_atomUtf8 = XInternAtom(d, "UTF8_STRING", False);
    p->_atomType = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
    p->_atomTypeNormal = XInternAtom(d, "_NET_WM_WINDOW_TYPE_NORMAL", False);
    p->_atomTypeDialog = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    p->_atomTypeUtility = XInternAtom(d, "_NET_WM_WINDOW_TYPE_UTILITY", False);
    return p;
}

X11Presenter::~X11Presenter()
{
    if (_display != nullptr) {
        XCloseDisplay(_display);
    }
}

Presenter* createX11Presenter()
{
    return X11Presenter::open();
}

X11Presenter::Native* X11Presenter::nativeOf(Window* top) const
{
    return static_cast<Native*>(top->native);
}

void X11Presenter::screenSize(int& width, int& height)
{
    width = DisplayWidth(_display, _screen);
    height = DisplayHeight(_display, _screen);
}

void X11Presenter::setSizeHints(Window* top)
{
    Native* n = nativeOf(top);
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = USPosition | PPosition | USSize | PSize;
    hints->x = top->rect.left;
    hints->y = top->rect.top;
    hints->width = std::max(1, top->width());
    hints->height = std::max(1, top->height());
    if (!(top->style & WS_THICKFRAME)) {
        hints->flags |= PMinSize | PMaxSize;
        hints->min_width = hints->max_width = hints->width;
        hints->min_height = hints->max_height = hints->height;
    }
    XSetWMNormalHints(_display, n->xid, hints);
    XFree(hints);
}

void X11Presenter::createNative(Window* top)
{
    XSetWindowAttributes a{};
    a.background_pixmap = None;
    a.bit_gravity = NorthWestGravity;
    a.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                   KeyPressMask | KeyReleaseMask | FocusChangeMask | EnterWindowMask | LeaveWindowMask;
    // Pop-ups without a caption (menus, drop-down lists) are placed by us, not by the
    // window manager.
    a.override_redirect = ((top->style & WS_POPUP) && (top->style & WS_CAPTION) != WS_CAPTION) ? True : False;
    const ::Window xid =
        XCreateWindow(_display, _root, top->rect.left, top->rect.top, static_cast<unsigned>(std::max(1, top->width())),
                      static_cast<unsigned>(std::max(1, top->height())), 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWBackPixmap | CWBitGravity | CWEventMask | CWOverrideRedirect, &a);
    auto* n = new Native();
    n->xid = xid;
    n->gc = XCreateGC(_display, xid, 0, nullptr);
    top->native = n;
    _windows[xid] = top;
    Atom protocols[] = {static_cast<Atom>(_atomDelete)};
    XSetWMProtocols(_display, xid, protocols, 1);
    setSizeHints(top);
    Atom type = static_cast<Atom>(_atomTypeNormal);
    if (top->exStyle & WS_EX_TOOLWINDOW) {
        type = static_cast<Atom>(_atomTypeUtility);
    } else if (top->owner != nullptr) {
        type = static_cast<Atom>(_atomTypeDialog);
    }
    XChangeProperty(_display, xid, static_cast<Atom>(_atomType), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
    if (top->owner != nullptr && top->owner->native != nullptr) {
        XSetTransientForHint(_display, xid, nativeOf(top->owner)->xid);
    }
    setTitle(top);
    XFlush(_display);
}

void X11Presenter::destroyNative(Window* top)
{
    Native* n = nativeOf(top);
    if (n == nullptr) {
        return;
    }
    _windows.erase(n->xid);
    XFreeGC(_display, n->gc);
    XDestroyWindow(_display, n->xid);
    XFlush(_display);
    delete n;
    top->native = nullptr;
}

void X11Presenter::showNative(Window* top, bool show)
{
    Native* n = nativeOf(top);
    if (n == nullptr) {
        return;
    }
    if (show) {
        n->mapRequested = true;
        XMapRaised(_display, n->xid);
    } else {
        n->mapRequested = false;
        n->mapped = false;
        XUnmapWindow(_display, n->xid);
    }
    XFlush(_display);
}

void X11Presenter::placeNative(Window* top)
{
    Native* n = nativeOf(top);
    if (n == nullptr) {
        return;
    }
    setSizeHints(top);
    XMoveResizeWindow(_display, n->xid, top->rect.left, top->rect.top, static_cast<unsigned>(std::max(1, top->width())),
                      static_cast<unsigned>(std::max(1, top->height())));
    XFlush(_display);
}

void X11Presenter::setTitle(Window* top)
{
    Native* n = nativeOf(top);
    if (n == nullptr) {
        return;
    }
    const std::string title = utf8FromWide(top->text.c_str());
    XChangeProperty(_display, n->xid, static_cast<Atom>(_atomName), static_cast<Atom>(_atomUtf8), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.c_str()), static_cast<int>(title.size()));
    XStoreName(_display, n->xid, title.c_str());
    XFlush(_display);
}

void X11Presenter::raise(Window* top, bool takeFocus)
{
    Native* n = nativeOf(top);
    if (n == nullptr) {
        return;
    }
    XRaiseWindow(_display, n->xid);
    if (takeFocus && n->mapped) {
        XSetInputFocus(_display, n->xid, RevertToParent, CurrentTime);
    }
    XFlush(_display);
}

unsigned long X11Presenter::cursorFor(int id)
{
    auto it = _cursors.find(id);
    if (it != _cursors.end()) {
        return it->second;
    }
    unsigned shape = XC_left_ptr;
    switch (id) {
    case 32513: shape = XC_xterm; break;             // IDC_IBEAM
    case 32514: shape = XC_watch; break;             // IDC_WAIT
    case 32515: shape = XC_crosshair; break;         // IDC_CROSS
    case 32516: shape = XC_center_ptr; break;        // IDC_UPARROW
    case 32642: shape = XC_bottom_right_corner; break;
    case 32643: shape = XC_bottom_left_corner; break;
    case 32644: shape = XC_sb_h_double_arrow; break; // IDC_SIZEWE
    case 32645: shape = XC_sb_v_double_arrow; break; // IDC_SIZENS
    case 32646: shape = XC_fleur; break;             // IDC_SIZEALL
    case 32648: shape = XC_X_cursor; break;          // IDC_NO
    case 32649: shape = XC_hand2; break;             // IDC_HAND
    case 32650: shape = XC_watch; break;             // IDC_APPSTARTING
    case 32651: shape = XC_question_arrow; break;    // IDC_HELP
    default: break;
    }
    const Cursor c = XCreateFontCursor(_display, shape);
    _cursors[id] = c;
    return c;
}

void X11Presenter::setCursorShape(Window* top, int cursorId)
{
    Native* n = nativeOf(top);
    if (n == nullptr || n->cursorId == cursorId) {
        return;
    }
    n->cursorId = cursorId;
    if (cursorId == 0) {
        XUndefineCursor(_display, n->xid);
    } else {
        XDefineCursor(_display, n->xid, cursorFor(cursorId));
    }
    XFlush(_display);
}

void X11Presenter::putArea(Window* top, int x, int y, int w, int h)
{
    Native* n = nativeOf(top);
    if (n == nullptr || !n->mapped || !top->surface) {
        return;
    }
    gdi::Surface& s = *top->surface;
    const int x0 = std::max(0, x);
    const int y0 = std::max(0, y);
    const int x1 = std::min(s.width(), x + w);
    const int y1 = std::min(s.height(), y + h);
    if (x1 <= x0 || y1 <= y0) {
        return;
    }
    s.beginDirectAccess();
    XImage* image = XCreateImage(_display, static_cast<Visual*>(_visual), static_cast<unsigned>(_depth), ZPixmap, 0,
                                 reinterpret_cast<char*>(s.data()), static_cast<unsigned>(s.width()),
                                 static_cast<unsigned>(s.height()), 32, s.stride());
    if (image == nullptr) {
        return;
    }
    image->byte_order = LSBFirst;
    XPutImage(_display, n->xid, n->gc, image, x0, y0, x0, y0, static_cast<unsigned>(x1 - x0),
              static_cast<unsigned>(y1 - y0));
    image->data = nullptr;   // the surface keeps its memory
    XDestroyImage(image);
}

void X11Presenter::present(Window* top, const cairo_region_t* area)
{
    const int count = cairo_region_num_rectangles(area);
    if (count > 16) {
        cairo_rectangle_int_t e;
        cairo_region_get_extents(area, &e);
        putArea(top, e.x, e.y, e.width, e.height);
    } else {
        for (int i = 0; i < count; ++i) {
            cairo_rectangle_int_t r;
            cairo_region_get_rectangle(area, i, &r);
            putArea(top, r.x, r.y, r.width, r.height);
        }
    }
    XFlush(_display);
}

int X11Presenter::eventFd()
{
    return ConnectionNumber(_display);
}

void X11Presenter::pumpLocked()
{
    while (XPending(_display) > 0) {
        XEvent ev;
        XNextEvent(_display, &ev);
        handleEvent(&ev);
    }
}

void X11Presenter::handleEvent(void* event)
{
    XEvent& ev = *static_cast<XEvent*>(event);
    auto it = _windows.find(ev.xany.window);
    if (it == _windows.end()) {
        return;
    }
    Window* top = it->second;
    Native* n = nativeOf(top);
    RawInput in;
    in.top = top->handle;
    in.time = tickCount();
    in.screen = InputState::get().cursor;
    switch (ev.type) {
    case Expose:
        putArea(top, ev.xexpose.x, ev.xexpose.y, ev.xexpose.width, ev.xexpose.height);
        XFlush(_display);
        return;
    case MapNotify:
        n->mapped = true;
        putArea(top, 0, 0, top->width(), top->height());
        XFlush(_display);
        return;
    case UnmapNotify:
        n->mapped = false;
        return;
    case ConfigureNotify: {
        int rx = ev.xconfigure.x;
        int ry = ev.xconfigure.y;
        if (!ev.xconfigure.send_event) {
            ::Window child;
            XTranslateCoordinates(_display, n->xid, _root, 0, 0, &rx, &ry, &child);
        }
        const RECT r{rx, ry, rx + ev.xconfigure.width, ry + ev.xconfigure.height};
        if (r.left != top->rect.left || r.top != top->rect.top || r.right != top->rect.right ||
            r.bottom != top->rect.bottom) {
            in.type = RawInput::Type::Configure;
            in.rect = r;
            queueRawInputLocked(in);
        }
        return;
    }
    case ButtonPress:
    case ButtonRelease: {
        const bool down = ev.type == ButtonPress;
        in.screen = POINT{top->rect.left + ev.xbutton.x, top->rect.top + ev.xbutton.y};
        switch (ev.xbutton.button) {
        case Button1: in.button = KX_MOUSE_LEFT; break;
        case Button2: in.button = KX_MOUSE_MIDDLE; break;
        case Button3: in.button = KX_MOUSE_RIGHT; break;
        case 8: in.button = KX_MOUSE_X1; break;
        case 9: in.button = KX_MOUSE_X2; break;
        case Button4:
        case Button5:
        case 6:
        case 7:
            if (!down) {
                return;
            }
            in.type = RawInput::Type::MouseWheel;
            in.horizontal = ev.xbutton.button >= 6;
            in.delta = (ev.xbutton.button == Button4 || ev.xbutton.button == 7) ? WHEEL_DELTA : -WHEEL_DELTA;
            queueRawInputLocked(in);
            return;
        default: return;
        }
        in.type = RawInput::Type::MouseButton;
        in.down = down;
        queueRawInputLocked(in);
        return;
    }
    case MotionNotify: {
        XEvent later;
        while (XCheckTypedWindowEvent(_display, n->xid, MotionNotify, &later)) {
            ev = later;
        }
        in.type = RawInput::Type::MouseMove;
        in.screen = POINT{top->rect.left + ev.xmotion.x, top->rect.top + ev.xmotion.y};
        queueRawInputLocked(in);
        return;
    }
    case EnterNotify:
        in.type = RawInput::Type::MouseMove;
        in.screen = POINT{top->rect.left + ev.xcrossing.x, top->rect.top + ev.xcrossing.y};
        queueRawInputLocked(in);
        return;
    case LeaveNotify:
        if (ev.xcrossing.mode == NotifyNormal) {
            in.type = RawInput::Type::PointerLeft;
            queueRawInputLocked(in);
        }
        return;
    case KeyPress:
    case KeyRelease: {
        const bool down = ev.type == KeyPress;
        if (!down && XEventsQueued(_display, QueuedAfterReading) > 0) {
            // Auto-repeat comes as release + press at the same time: keep the key down.
            XEvent next;
            XPeekEvent(_display, &next);
            if (next.type == KeyPress && next.xkey.keycode == ev.xkey.keycode && next.xkey.time == ev.xkey.time) {
                return;
            }
        }
        char buffer[16];
        KeySym shifted = 0;
        XLookupString(&ev.xkey, buffer, sizeof(buffer), &shifted, nullptr);
        const KeySym plain = XLookupKeysym(&ev.xkey, 0);
        bool extended = false;
        in.type = RawInput::Type::Key;
        in.vk = virtualKeyOfKeysym(plain, &extended);
        if (in.vk == 0) {
            in.vk = virtualKeyOfKeysym(shifted, &extended);
        }
        in.extended = extended;
        in.scan = ev.xkey.keycode >= 8 ? ev.xkey.keycode - 8 : 0;
        in.down = down;
        // With Control held the character comes from the virtual key (control codes).
        in.ch = (ev.xkey.state & ControlMask) ? 0 : characterOfKeysym(shifted);
        if (in.vk == 0 && in.ch == 0) {
            return;
        }
        queueRawInputLocked(in);
        return;
    }
    case FocusIn:
        if (ev.xfocus.mode == NotifyNormal || ev.xfocus.mode == NotifyWhileGrabbed) {
            in.type = RawInput::Type::Activate;
            queueRawInputLocked(in);
        }
        return;
    case ClientMessage:
        if (static_cast<unsigned long>(ev.xclient.message_type) == _atomProtocols &&
            static_cast<unsigned long>(ev.xclient.data.l[0]) == _atomDelete) {
            in.type = RawInput::Type::Close;
            queueRawInputLocked(in);
        }
        return;
    default:
        return;
    }
}

bool X11Presenter::settleLocked(int timeoutMs)
{
    const uint64_t deadline = monotonicMs() + static_cast<uint64_t>(std::max(0, timeoutMs));
    for (;;) {
        XSync(_display, False);
        pumpLocked();
        bool waiting = false;
        for (auto& entry : _windows) {
            Native* n = nativeOf(entry.second);
            if (n->mapRequested && !n->mapped && (entry.second->style & WS_VISIBLE)) {
                waiting = true;
            }
        }
        if (!waiting) {
            XSync(_display, False);
            pumpLocked();
            return true;
        }
        if (monotonicMs() >= deadline) {
            return false;
        }
        pollfd fd{ConnectionNumber(_display), POLLIN, 0};
        poll(&fd, 1, 10);
    }
}

}  // namespace korvex::win
