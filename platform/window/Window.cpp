#include "window/Window.h"

#include <algorithm>

#include "core/HandleTable.h"
#include "gdi/Surface.h"
#include "window/Presenter.h"
#include "window/WindowClass.h"

namespace korvex::win {

RECT Window::clientRectLocal() const
{
    return RECT{clientInsets.left, clientInsets.top, std::max(clientInsets.left, width() - clientInsets.right),
                std::max(clientInsets.top, height() - clientInsets.bottom)};
}

WindowRef::WindowRef(Window* w) : _w(w)
{
    if (_w != nullptr) {
        ++_w->refs;
    }
}

WindowRef& WindowRef::operator=(const WindowRef& other)
{
    if (this != &other) {
        Window* old = _w;
        _w = other._w;
        if (_w != nullptr) {
            ++_w->refs;
        }
        if (old != nullptr && --old->refs == 0) {
            WindowTree::release(old);
        }
    }
    return *this;
}

WindowRef::~WindowRef()
{
    if (_w != nullptr && --_w->refs == 0) {
        WindowTree::release(_w);
    }
}

namespace {

HandleTable<Window*>& windowHandles()
{
    static HandleTable<Window*>* table = new HandleTable<Window*>();
    return *table;
}

Window* makeRoot()
{
    auto* w = new Window();
    w->special = true;
    w->style = WS_VISIBLE | WS_CLIPCHILDREN;
    w->refs = 1;   // never freed
    w->handle = WindowTree::addHandle(w);
    return w;
}

}  // namespace

Window* WindowTree::desktop()
{
    static Window* d = makeRoot();
    return d;
}

Window* WindowTree::messageRoot()
{
    static Window* m = makeRoot();
    return m;
}

Window* WindowTree::find(HWND hwnd, bool setError)
{
    Window** w = windowHandles().find(reinterpret_cast<uint64_t>(hwnd), HandleKind::Window);
    if (w == nullptr || !(*w)->alive()) {
        if (setError) {
            setLastError(ERROR_INVALID_WINDOW_HANDLE);
        }
        return nullptr;
    }
    return *w;
}

HWND WindowTree::addHandle(Window* w)
{
    return reinterpret_cast<HWND>(windowHandles().add(HandleKind::Window, w));
}

void WindowTree::removeHandle(Window* w)
{
    windowHandles().remove(reinterpret_cast<uint64_t>(w->handle));
}

void WindowTree::release(Window* w)
{
    if (w->state == WindowState::Dead && w->refs == 0 && !w->special) {
        delete w;
    }
}

Window* WindowTree::topLevelOf(Window* w)
{
    while (w != nullptr && !w->special && !w->isTopLevel()) {
        w = w->parent;
    }
    return w;
}

bool WindowTree::reallyVisible(Window* w)
{
    for (; w != nullptr && !w->special; w = w->parent) {
        if (!(w->style & WS_VISIBLE)) {
            return false;
        }
    }
    return w != nullptr && w == desktop();
}

bool WindowTree::isDescendant(Window* ancestor, Window* w)
{
    for (Window* p = w ? w->parent : nullptr; p != nullptr; p = p->parent) {
        if (p == ancestor) {
            return true;
        }
    }
    return false;
}

POINT WindowTree::surfaceOrigin(Window* w)
{
    POINT p{0, 0};
    while (w != nullptr && !w->special && !w->isTopLevel()) {
        p.x += w->rect.left;
        p.y += w->rect.top;
        w = w->parent;
        if (w == nullptr || w->special) {
            break;
        }
        p.x += w->clientInsets.left;
        p.y += w->clientInsets.top;
    }
    return p;
}

POINT WindowTree::surfaceClientOrigin(Window* w)
{
    POINT p = surfaceOrigin(w);
    p.x += w->clientInsets.left;
    p.y += w->clientInsets.top;
    return p;
}

POINT WindowTree::screenOrigin(Window* w)
{
    if (w->special) {
        return POINT{0, 0};
    }
    Window* top = topLevelOf(w);
    POINT p = surfaceOrigin(w);
    p.x += top->rect.left;
    p.y += top->rect.top;
    return p;
}

POINT WindowTree::screenClientOrigin(Window* w)
{
    POINT p = screenOrigin(w);
    p.x += w->clientInsets.left;
    p.y += w->clientInsets.top;
    return p;
}

RECT WindowTree::screenRect(Window* w)
{
    if (w->special) {
        int sw = 1280;
        int sh = 1024;
        presenter().screenSize(sw, sh);
        return RECT{0, 0, sw, sh};
    }
    POINT o = screenOrigin(w);
    return RECT{o.x, o.y, o.x + w->width(), o.y + w->height()};
}

RECT WindowTree::clientRect(Window* w)
{
    if (w->special) {
        RECT r = screenRect(w);
        return r;
    }
    RECT local = w->clientRectLocal();
    return RECT{0, 0, local.right - local.left, local.bottom - local.top};
}

gdi::CairoRegion WindowTree::visibleRegion(Window* w, bool clientOnly, bool clipChildren)
{
    if (w->special || !reallyVisible(w)) {
        return gdi::CairoRegion::empty();
    }
    POINT o = surfaceOrigin(w);
    RECT area = clientOnly ? w->clientRectLocal() : RECT{0, 0, w->width(), w->height()};
    cairo_rectangle_int_t r{o.x + area.left, o.y + area.top, area.right - area.left, area.bottom - area.top};
    if (r.width <= 0 || r.height <= 0) {
        return gdi::CairoRegion::empty();
    }
    gdi::CairoRegion rgn = gdi::CairoRegion::rectangle(r);
    // Ancestors' client areas, and siblings above where WS_CLIPSIBLINGS asks for it.
    for (Window* a = w; !a->isTopLevel(); a = a->parent) {
        Window* p = a->parent;
        POINT po = surfaceClientOrigin(p);
        RECT pc = p->clientRectLocal();
        cairo_rectangle_int_t pr{po.x, po.y, pc.right - pc.left, pc.bottom - pc.top};
        cairo_region_intersect_rectangle(rgn.get(), &pr);
        if (a->style & WS_CLIPSIBLINGS) {
            for (Window* s : p->children) {
                if (s == a) {
                    break;
                }
                if (s->alive() && (s->style & WS_VISIBLE)) {
                    POINT so = surfaceOrigin(s);
                    cairo_rectangle_int_t sr{so.x, so.y, s->width(), s->height()};
                    cairo_region_subtract_rectangle(rgn.get(), &sr);
                }
            }
        }
    }
    if (clipChildren) {
        for (Window* c : w->children) {
            if (c->alive() && (c->style & WS_VISIBLE)) {
                POINT co = surfaceOrigin(c);
                cairo_rectangle_int_t cr{co.x, co.y, c->width(), c->height()};
                cairo_region_subtract_rectangle(rgn.get(), &cr);
            }
        }
    }
    return rgn;
}

std::vector<WindowRef> WindowTree::childrenOf(Window* w)
{
    std::vector<WindowRef> out;
    out.reserve(w->children.size());
    for (Window* c : w->children) {
        out.emplace_back(c);
    }
    return out;
}

void WindowTree::unlinkFromParent(Window* w)
{
    if (w->parent != nullptr) {
        auto& v = w->parent->children;
        v.erase(std::remove(v.begin(), v.end(), w), v.end());
    }
    w->parent = nullptr;
}

void WindowTree::linkToParent(Window* w, Window* parent, bool atBottom)
{
    w->parent = parent;
    auto& v = parent->children;
    if (atBottom) {
        v.push_back(w);
        return;
    }
    auto it = v.begin();
    if (parent->special && !(w->exStyle & WS_EX_TOPMOST)) {
        it = std::find_if(v.begin(), v.end(), [](Window* s) { return !(s->exStyle & WS_EX_TOPMOST); });
    }
    v.insert(it, w);
}

namespace {
void collect(Window* w, DWORD tid, std::vector<Window*>& out)
{
    for (Window* c : w->children) {
        if (c->alive()) {
            if (c->threadId == tid) {
                out.push_back(c);
            }
            collect(c, tid, out);
        }
    }
}
}  // namespace

std::vector<Window*> WindowTree::windowsOfThread(DWORD tid)
{
    std::vector<Window*> out;
    collect(desktop(), tid, out);
    collect(messageRoot(), tid, out);
    return out;
}

std::vector<Window*> WindowTree::allTopLevels()
{
    std::vector<Window*> out;
    for (Window* c : desktop()->children) {
        if (c->alive()) {
            out.push_back(c);
        }
    }
    return out;
}

RECT WindowTree::defaultInsets(DWORD style, DWORD exStyle, bool topLevel, int menuBarHeight)
{
    RECT r{0, 0, 0, 0};
    if (topLevel) {
        // The native window's decorations belong to the desktop's window manager.
        r.top = menuBarHeight;
        return r;
    }
    int border = 0;
    if (style & WS_THICKFRAME) {
        border = 4;
    } else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) {
        border = 3;
    } else if (style & WS_BORDER) {
        border = 1;
    }
    if (exStyle & WS_EX_CLIENTEDGE) {
        border += 2;
    }
    if (exStyle & WS_EX_STATICEDGE) {
        border += 1;
    }
    r.left = r.top = r.right = r.bottom = border;
    return r;
}

}  // namespace korvex::win
