// A second connection to the X server (Xvfb in the tests), as another program or the
// window manager would talk to our X windows: it finds a window by its title and sends
// it input, close requests and exposures. Used on the test's thread; every call waits
// until the server has the events.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <string>
#include <thread>

class XPeer {
public:
    XPeer() : _d(XOpenDisplay(nullptr)) {}
    ~XPeer()
    {
        if (_d != nullptr) {
            XCloseDisplay(_d);
        }
    }
    XPeer(const XPeer&) = delete;
    XPeer& operator=(const XPeer&) = delete;

    // Null when the X server cannot be reached.
    Display* display() const { return _d; }

    // The top-level window with this title, or 0 when none has it within two seconds.
    // The program flushes its requests but doesn't wait for the server, so on a loaded
    // machine its window may reach the server a little after the peer first asks.
    ::Window findByTitle(const std::string& title)
    {
        for (int attempt = 0; attempt < 200; ++attempt) {
            if (const ::Window w = findByTitleNow(title)) {
                return w;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return 0;
    }

    // A mouse button (the first unless told) pressed or released at x, y of w.
    void button(::Window w, int x, int y, bool press, unsigned which = Button1)
    {
        XEvent ev{};
        ev.xbutton.type = press ? ButtonPress : ButtonRelease;
        ev.xbutton.window = w;
        ev.xbutton.root = DefaultRootWindow(_d);
        ev.xbutton.x = x;
        ev.xbutton.y = y;
        ev.xbutton.button = which;
        ev.xbutton.same_screen = True;
        ev.xbutton.time = ++_time;
        XSendEvent(_d, w, False, press ? ButtonPressMask : ButtonReleaseMask, &ev);
        XSync(_d, False);
    }
    // The first button pressed and released.
    void click(::Window w, int x, int y)
    {
        button(w, x, y, true);
        button(w, x, y, false);
    }
    // One step of the wheel: X sends it as a press of button 4 (up) or 5 (down).
    void wheel(::Window w, int x, int y, unsigned which) { button(w, x, y, true, which); }

    // A key pressed or released, with the modifier state X reports alongside. Each
    // event has its own time, so that a release and the next press never look like
    // the server's auto-repeat.
    void key(::Window w, KeySym sym, unsigned state, bool press)
    {
        XEvent ev{};
        ev.xkey.type = press ? KeyPress : KeyRelease;
        ev.xkey.window = w;
        ev.xkey.root = DefaultRootWindow(_d);
        ev.xkey.keycode = XKeysymToKeycode(_d, sym);
        ev.xkey.state = state;
        ev.xkey.time = ++_time;
        ev.xkey.same_screen = True;
        XSendEvent(_d, w, False, press ? KeyPressMask : KeyReleaseMask, &ev);
        XSync(_d, False);
    }
    // A key pressed and released without modifiers.
    void key(::Window w, KeySym sym)
    {
        key(w, sym, 0, true);
        key(w, sym, 0, false);
    }

    void motion(::Window w, int x, int y)
    {
        XEvent ev{};
        ev.xmotion.type = MotionNotify;
        ev.xmotion.window = w;
        ev.xmotion.root = DefaultRootWindow(_d);
        ev.xmotion.x = x;
        ev.xmotion.y = y;
        ev.xmotion.same_screen = True;
        XSendEvent(_d, w, False, PointerMotionMask, &ev);
        XSync(_d, False);
    }

    // The window manager's close request (WM_DELETE_WINDOW).
    void closeRequest(::Window w)
    {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = w;
        ev.xclient.message_type = XInternAtom(_d, "WM_PROTOCOLS", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = static_cast<long>(XInternAtom(_d, "WM_DELETE_WINDOW", False));
        ev.xclient.data.l[1] = CurrentTime;
        XSendEvent(_d, w, False, NoEventMask, &ev);
        XSync(_d, False);
    }

    // Paints the window black behind the program's back, then asks for an exposure.
    void scribbleAndExpose(::Window w)
    {
        GC gc = XCreateGC(_d, w, 0, nullptr);
        XSetForeground(_d, gc, BlackPixel(_d, DefaultScreen(_d)));
        XFillRectangle(_d, w, gc, 0, 0, 400, 300);
        XFreeGC(_d, gc);
        XClearArea(_d, w, 0, 0, 0, 0, True);
        XSync(_d, False);
    }

private:
    ::Window findByTitleNow(const std::string& title)
    {
        XSync(_d, False);
        ::Window root = DefaultRootWindow(_d);
        ::Window parent;
        ::Window* children = nullptr;
        unsigned n = 0;
        ::Window found = 0;
        if (XQueryTree(_d, root, &root, &parent, &children, &n)) {
            for (unsigned i = 0; i < n && found == 0; ++i) {
                char* name = nullptr;
                if (XFetchName(_d, children[i], &name) && name != nullptr) {
                    if (title == name) {
                        found = children[i];
                    }
                    XFree(name);
                }
            }
            XFree(children);
        }
        return found;
    }

    Display* _d;
    Time _time = 1000;
};
