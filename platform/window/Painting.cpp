// Update regions, WM_PAINT generation, paint and window device contexts.
#include "window/Painting.h"

#include "gdi/DeviceContext.h"
#include "gdi/Surface.h"

namespace korvex::win {

namespace {

gdi::CairoRegion clientRegion(Window* w)
{
    RECT c = WindowTree::clientRect(w);
    cairo_rectangle_int_t r{0, 0, c.right, c.bottom};
    return gdi::CairoRegion::rectangle(r);
}

void wakeOwner(Window* w)
{
    if (w->threadId != currentThreadId()) {
        if (auto q = w->queue.lock()) {
            q->wake();
        }
    }
}

}  // namespace

bool needsPaint(Window* w)
{
    if (!w->alive() || w->special || !w->redrawEnabled || !WindowTree::reallyVisible(w)) {
        return false;
    }
    return (w->update && !cairo_region_is_empty(w->update.get())) || w->internalPaint || w->ncPaintNeeded;
}

namespace {

// Adds the area to the window's update region and, unless they are left out, to its
// children's.
void invalidateTree(Window* w, const cairo_region_t* area, bool erase, bool frame, bool allChildren, bool noChildren)
{
    if (w->special) {
        for (Window* top : WindowTree::allTopLevels()) {
            invalidateTree(top, nullptr, erase, frame, allChildren, noChildren);
        }
        return;
    }
    if (!w->alive() || !WindowTree::reallyVisible(w)) {
        return;
    }
    gdi::CairoRegion r = clientRegion(w);
    if (area != nullptr) {
        cairo_region_intersect(r.get(), area);
    }
    if (!cairo_region_is_empty(r.get())) {
        if (!w->update) {
            w->update = std::move(r);
        } else {
            cairo_region_union(w->update.get(), r.get());
        }
        if (erase) {
            w->eraseNeeded = true;
        }
    }
    const RECT& ins = w->clientInsets;
    const bool hasFrame = ins.left || ins.top || ins.right || ins.bottom;
    if (frame && hasFrame) {
        w->ncPaintNeeded = true;
    }
    wakeOwner(w);
    if (!noChildren && (allChildren || !(w->style & WS_CLIPCHILDREN))) {
        for (Window* c : w->children) {
            if (!c->alive() || !(c->style & WS_VISIBLE)) {
                continue;
            }
            cairo_rectangle_int_t cr{c->rect.left, c->rect.top, c->width(), c->height()};
            gdi::CairoRegion part = area != nullptr ? gdi::CairoRegion::copyOf(area) : clientRegion(w);
            cairo_region_intersect_rectangle(part.get(), &cr);
            if (!cairo_region_is_empty(part.get())) {
                cairo_region_translate(part.get(), -(c->rect.left + c->clientInsets.left),
                                       -(c->rect.top + c->clientInsets.top));
                invalidateTree(c, part.get(), erase, true, allChildren, noChildren);
            }
        }
    }
}

// The outermost proper ancestor with WS_EX_COMPOSITED, or null.
Window* compositedRoot(Window* w)
{
    Window* root = nullptr;
    for (Window* p = w->parent; p != nullptr && !p->special; p = p->parent) {
        if (p->exStyle & WS_EX_COMPOSITED) {
            root = p;
        }
    }
    return root;
}

}  // namespace

void invalidateLocked(Window* w, const cairo_region_t* area, bool erase, bool frame, bool allChildren,
                      bool noChildren)
{
    // Beneath a composited ancestor the window's pixels are the ancestors' painting with
    // the window's on top, so its area is painted again from the ancestor down, bottom to
    // top, erased first. Without that, a window that draws only part of its area or
    // blends onto what lies beneath would paint over its own previous picture and drift
    // (a half-transparent picture darkening at every repaint).
    if (!w->special && w->alive() && WindowTree::reallyVisible(w)) {
        if (Window* root = compositedRoot(w)) {
            gdi::CairoRegion beneath = clientRegion(w);
            if (area != nullptr) {
                cairo_region_intersect(beneath.get(), area);
            }
            const POINT from = WindowTree::surfaceClientOrigin(w);
            const POINT to = WindowTree::surfaceClientOrigin(root);
            cairo_region_translate(beneath.get(), from.x - to.x, from.y - to.y);
            if (!cairo_region_is_empty(beneath.get())) {
                invalidateTree(root, beneath.get(), true, false, true, false);
            }
        }
    }
    invalidateTree(w, area, erase, frame, allChildren, noChildren);
}

void validateLocked(Window* w, const cairo_region_t* area)
{
    if (!w->update) {
        if (area == nullptr) {
            w->eraseNeeded = false;
            w->ncPaintNeeded = false;
        }
        return;
    }
    if (area == nullptr) {
        w->update = gdi::CairoRegion();
        w->eraseNeeded = false;
        w->ncPaintNeeded = false;
        return;
    }
    cairo_region_subtract(w->update.get(), area);
    if (cairo_region_is_empty(w->update.get())) {
        w->update = gdi::CairoRegion();
        w->eraseNeeded = false;
    }
}

void invalidateParentAreaLocked(Window* w, const RECT& rectInParent)
{
    Window* p = w->parent;
    if (p == nullptr || p->special) {
        return;
    }
    cairo_rectangle_int_t r{rectInParent.left, rectInParent.top, rectInParent.right - rectInParent.left,
                            rectInParent.bottom - rectInParent.top};
    if (r.width <= 0 || r.height <= 0) {
        return;
    }
    invalidateLocked(p, gdi::CairoRegion::rectangle(r).get(), true, false, true, false);
}

namespace {

Window* findPaint(Window* w, ThreadQueue& q, const MessageFilter& f)
{
    if (!w->alive() || !(w->style & WS_VISIBLE)) {
        return nullptr;
    }
    if (w->threadId == q.tid && f.matchesWindow(w->handle) && needsPaint(w)) {
        return w;
    }
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
        if (Window* found = findPaint(*it, q, f)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

Window* findPaintWindowLocked(ThreadQueue& q, const MessageFilter& filter)
{
    for (Window* top : WindowTree::allTopLevels()) {
        if (Window* found = findPaint(top, q, filter)) {
            return found;
        }
    }
    return nullptr;
}

bool paintPendingLocked(ThreadQueue& q)
{
    MessageFilter all;
    return findPaintWindowLocked(q, all) != nullptr;
}

namespace {

void updateTree(Lock& lock, Window* w)
{
    WindowRef keep(w);
    if (needsPaint(w)) {
        sendLocked(lock, w, WM_PAINT, 0, 0);
    }
    if (!w->alive()) {
        return;
    }
    std::vector<WindowRef> children = WindowTree::childrenOf(w);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if ((*it)->alive()) {
            updateTree(lock, it->get());
        }
    }
}

}  // namespace

void updateWindowLocked(Lock& lock, Window* w)
{
    // Under a composited ancestor the ancestors paint first: painting the window alone
    // now would have their later painting cover it.
    Window* root = w->special ? nullptr : compositedRoot(w);
    updateTree(lock, root != nullptr ? root : w);
}

namespace {

// A device context of the window: client area (or whole window), clipped to what is
// visible and, when given, to a region of client coordinates.
HDC windowDC(Window* w, bool wholeWindow, bool clipChildren, const cairo_region_t* clientClip, bool paint)
{
    Window* top = WindowTree::topLevelOf(w);
    gdi::CairoRegion vis = WindowTree::visibleRegion(w, !wholeWindow, clipChildren);
    const POINT origin = wholeWindow ? WindowTree::surfaceOrigin(w) : WindowTree::surfaceClientOrigin(w);
    if (clientClip != nullptr) {
        gdi::CairoRegion c = gdi::CairoRegion::copyOf(clientClip);
        const POINT co = WindowTree::surfaceClientOrigin(w);
        cairo_region_translate(c.get(), co.x, co.y);
        cairo_region_intersect(vis.get(), c.get());
    }
    std::shared_ptr<gdi::Surface> surface = top != nullptr ? top->surface : nullptr;
    return gdi::createWindowDCLocked(w->handle, surface, origin, std::move(vis), paint);
}

// Sends WM_NCPAINT when the frame waits for it.
void paintFrame(Lock& lock, Window* w)
{
    if (w->ncPaintNeeded) {
        w->ncPaintNeeded = false;
        sendLocked(lock, w, WM_NCPAINT, 1, 0);
    }
}

}  // namespace

}  // namespace korvex::win

using namespace korvex::win;
namespace gdi = korvex::gdi;

KXAPI HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint)
{
    if (lpPaint == nullptr) {
        setLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    LockedWindow w(hWnd);
    if (w == nullptr || w->special) {
        if (w != nullptr) {
            setLastError(ERROR_ACCESS_DENIED);
        }
        return nullptr;
    }
    WindowRef keep(w);
    paintFrame(w.lock(), w);
    if (!w->alive()) {
        setLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // The update region goes to the paint context.
    gdi::CairoRegion area = std::move(w->update);
    if (!area) {
        area = gdi::CairoRegion::empty();
    }
    const bool erase = w->eraseNeeded;
    w->eraseNeeded = false;
    w->internalPaint = false;
    HDC hdc = windowDC(w, false, (w->style & WS_CLIPCHILDREN) != 0, area.get(), true);
    *lpPaint = PAINTSTRUCT{};
    lpPaint->hdc = hdc;
    cairo_rectangle_int_t e{0, 0, 0, 0};
    if (!cairo_region_is_empty(area.get())) {
        cairo_region_get_extents(area.get(), &e);
    }
    lpPaint->rcPaint = RECT{e.x, e.y, e.x + e.width, e.y + e.height};
    if (erase) {
        const LRESULT erased = sendLocked(w.lock(), w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
        lpPaint->fErase = erased == 0 ? TRUE : FALSE;
    }
    return hdc;
}

KXAPI BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint)
{
    if (lpPaint == nullptr) {
        setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Lock lock(globalMutex());
    gdi::releaseWindowDCLocked(lpPaint->hdc, nullptr);
    (void)hWnd;
    return TRUE;
}

KXAPI BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase)
{
    LockedWindow w(hWnd);
    if (w == nullptr) {
        return FALSE;
    }
    WindowRef keep(w);
    if (!w->update || cairo_region_is_empty(w->update.get())) {
        if (lpRect != nullptr) {
            *lpRect = RECT{0, 0, 0, 0};
        }
        return FALSE;
    }
    if (bErase && w->eraseNeeded) {
        paintFrame(w.lock(), w);
        if (w->alive() && w->update) {
            w->eraseNeeded = false;
            HDC hdc = windowDC(w, false, (w->style & WS_CLIPCHILDREN) != 0, w->update.get(), false);
            sendLocked(w.lock(), w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
            gdi::releaseWindowDCLocked(hdc, nullptr);
        }
    }
    if (!w->alive() || !w->update || cairo_region_is_empty(w->update.get())) {
        if (lpRect != nullptr) {
            *lpRect = RECT{0, 0, 0, 0};
        }
        return FALSE;
    }
    if (lpRect != nullptr) {
        cairo_rectangle_int_t e;
        cairo_region_get_extents(w->update.get(), &e);
        *lpRect = RECT{e.x, e.y, e.x + e.width, e.y + e.height};
    }
    return TRUE;
}

KXAPI int GetUpdateRgn(HWND hWnd, HRGN hRgn, BOOL bErase)
{
    RECT dummy;
    if (!IsWindow(hWnd)) {
        return RGN_ERROR;
    }
    if (bErase) {
        GetUpdateRect(hWnd, &dummy, TRUE);
    }
    LockedWindow w(hWnd);
    auto rgn = gdi::GdiTable::instance().find<gdi::Region>(hRgn, HandleKind::Region);
    if (w == nullptr || !rgn) {
        return RGN_ERROR;
    }
    rgn->rgn = w->update ? w->update : gdi::CairoRegion::empty();
    return gdi::regionComplexity(rgn->rgn.get());
}

namespace {

BOOL redraw(Lock& lock, Window* w, const cairo_region_t* area, UINT flags)
{
    if (flags & RDW_INVALIDATE) {
        invalidateLocked(w, area, (flags & RDW_ERASE) != 0, (flags & RDW_FRAME) != 0,
                         (flags & RDW_ALLCHILDREN) != 0, (flags & RDW_NOCHILDREN) != 0);
    }
    if ((flags & RDW_INTERNALPAINT) && !w->special) {
        w->internalPaint = true;
    }
    if (flags & RDW_VALIDATE) {
        validateLocked(w, area);
        if (flags & RDW_ALLCHILDREN) {
            for (Window* c : w->children) {
                validateLocked(c, nullptr);
            }
        }
    }
    if (flags & RDW_NOERASE) {
        w->eraseNeeded = false;
    }
    if (flags & RDW_NOFRAME) {
        w->ncPaintNeeded = false;
    }
    if (flags & RDW_NOINTERNALPAINT) {
        w->internalPaint = false;
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
        if (w->special) {
            std::vector<WindowRef> tops;
            for (Window* top : WindowTree::allTopLevels()) {
                if (top->threadId == currentThreadId()) {
                    tops.emplace_back(top);
                }
            }
            for (WindowRef& top : tops) {
                if (top->alive()) {
                    updateWindowLocked(lock, top.get());
                }
            }
        } else if (w->threadId == currentThreadId()) {
            updateWindowLocked(lock, w);
        }
    }
    return TRUE;
}

gdi::CairoRegion regionOfRect(const RECT* r)
{
    if (r == nullptr) {
        return gdi::CairoRegion();
    }
    cairo_rectangle_int_t c{std::min(r->left, r->right), std::min(r->top, r->bottom), std::abs(r->right - r->left),
                            std::abs(r->bottom - r->top)};
    return gdi::CairoRegion::rectangle(c);
}

Window* windowOrDesktop(HWND hWnd)
{
    return hWnd == nullptr ? WindowTree::desktop() : WindowTree::find(hWnd);
}

}  // namespace

KXAPI BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags)
{
    Lock lock(globalMutex());
    Window* w = windowOrDesktop(hWnd);
    if (w == nullptr) {
        return FALSE;
    }
    WindowRef keep(w);
    gdi::CairoRegion area;
    if (hrgnUpdate != nullptr) {
        auto rgn = gdi::GdiTable::instance().find<gdi::Region>(hrgnUpdate, HandleKind::Region);
        if (!rgn) {
            return FALSE;
        }
        area = rgn->rgn;
    } else {
        area = regionOfRect(lprcUpdate);
    }
    return redraw(lock, w, area.get(), flags);
}

KXAPI BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase)
{
    return RedrawWindow(hWnd, lpRect, nullptr, RDW_INVALIDATE | (bErase ? RDW_ERASE : 0));
}

KXAPI BOOL ValidateRect(HWND hWnd, const RECT* lpRect)
{
    return RedrawWindow(hWnd, lpRect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
}

KXAPI BOOL InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase)
{
    return RedrawWindow(hWnd, nullptr, hRgn, RDW_INVALIDATE | (bErase ? RDW_ERASE : 0));
}

KXAPI BOOL ValidateRgn(HWND hWnd, HRGN hRgn)
{
    return RedrawWindow(hWnd, nullptr, hRgn, RDW_VALIDATE | RDW_NOCHILDREN);
}

KXAPI BOOL UpdateWindow(HWND hWnd)
{
    LockedWindow w(hWnd);
    if (w == nullptr) {
        return FALSE;
    }
    if (w->threadId == currentThreadId()) {
        updateWindowLocked(w.lock(), w);
    }
    return TRUE;
}

KXAPI HDC GetDCEx(HWND hWnd, HRGN hrgnClip, DWORD flags)
{
    (void)hrgnClip;
    Lock lock(globalMutex());
    if (hWnd == nullptr) {
        return gdi::createScreenDCLocked();
    }
    Window* w = WindowTree::find(hWnd);
    if (w == nullptr) {
        return nullptr;
    }
    if (w->special) {
        return gdi::createScreenDCLocked();
    }
    const bool clipChildren = (flags & DCX_CLIPCHILDREN) || (w->style & WS_CLIPCHILDREN);
    return windowDC(w, (flags & DCX_WINDOW) != 0, clipChildren, nullptr, false);
}

KXAPI HDC GetDC(HWND hWnd)
{
    return GetDCEx(hWnd, nullptr, 0);
}

KXAPI HDC GetWindowDC(HWND hWnd)
{
    return GetDCEx(hWnd, nullptr, DCX_WINDOW);
}

KXAPI int ReleaseDC(HWND hWnd, HDC hDC)
{
    Lock lock(globalMutex());
    (void)hWnd;
    return gdi::releaseWindowDCLocked(hDC, nullptr) ? 1 : 0;
}

KXAPI HWND WindowFromDC(HDC hDC)
{
    Lock lock(globalMutex());
    return gdi::windowOfDCLocked(hDC);
}
