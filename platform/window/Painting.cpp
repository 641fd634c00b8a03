// Update regions, WM_PAINT generation, paint and window device contexts.
#include "window/Painting.h"

#include "gdi/DeviceContext.h"
#include "gdi/Surface.h"

namespace korvex::win {

namespace {

cairo_region_t* clientRegion(Window* w)
{
    RECT c = WindowTree::clientRect(w);
    cairo_rectangle_int_t r{0, 0, c.right, c.bottom};
    return cairo_region_create_rectangle(&r);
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
    return (w->update != nullptr && !cairo_region_is_empty(w->update)) || w->internalPaint || w->ncPaintNeeded;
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
    cairo_region_t* r = clientRegion(w);
    if (area != nullptr) {
        cairo_region_intersect(r, area);
    }
    if (!cairo_region_is_empty(r)) {
        if (w->update == nullptr) {
            w->update = cairo_region_copy(r);
        } else {
            cairo_region_union(w->update, r);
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
            cairo_region_t* part = area != nullptr ? cairo_region_copy(area) : clientRegion(w);
            cairo_region_intersect_rectangle(part, &cr);
            if (!cairo_region_is_empty(part)) {
                cairo_region_translate(part, -(c->rect.left + c->clientInsets.left),
                                       -(c->rect.top + c->clientInsets.top));
                invalidateTree(c, part, erase, true, allChildren, noChildren);
            }
            cairo_region_destroy(part);
        }
    }
    cairo_region_destroy(r);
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
            cairo_region_t* beneath = clientRegion(w);
            if (area != nullptr) {
                cairo_region_intersect(beneath, area);
            }
            const POINT from = WindowTree::surfaceClientOrigin(w);
            const POINT to = WindowTree::surfaceClientOrigin(root);
            cairo_region_translate(beneath, from.x - to.x, from.y - to.y);
            if (!cairo_region_is_empty(beneath)) {
                invalidateTree(root, beneath, true, false, true, false);
            }
            cairo_region_destroy(beneath);
        }
    }
    invalidateTree(w, area, erase, frame, allChildren, noChildren);
}

void validateLocked(Window* w, const cairo_region_t* area)
{
    if (w->update == nullptr) {
        if (area == nullptr) {
            w->eraseNeeded = false;
            w->ncPaintNeeded = false;
        }
        return;
    }
    if (area == nullptr) {
        cairo_region_destroy(w->update);
        w->update = nullptr;
        w->eraseNeeded = false;
        w->ncPaintNeeded = false;
        return;
    }
    cairo_region_subtract(w->update, area);
    if (cairo_region_is_empty(w->update)) {
        cairo_region_destroy(w->update);
        w->update = nullptr;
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
    cairo_region_t* rgn = cairo_region_create_rectangle(&r);
    invalidateLocked(p, rgn, true, false, true, false);
    cairo_region_destroy(rgn);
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
    cairo_region_t* vis = WindowTree::visibleRegion(w, !wholeWindow, clipChildren);
    const POINT origin = wholeWindow ? WindowTree::surfaceOrigin(w) : WindowTree::surfaceClientOrigin(w);
    if (clientClip != nullptr) {
        cairo_region_t* c = cairo_region_copy(clientClip);
        const POINT co = WindowTree::surfaceClientOrigin(w);
        cairo_region_translate(c, co.x, co.y);
        cairo_region_intersect(vis, c);
        cairo_region_destroy(c);
    }
    std::shared_ptr<gdi::Surface> surface = top != nullptr ? top->surface : nullptr;
    return gdi::createWindowDCLocked(w->handle, surface, origin, vis, paint);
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
    cairo_region_t* area = w->update != nullptr ? w->update : cairo_region_create();
    w->update = nullptr;
    const bool erase = w->eraseNeeded;
    w->eraseNeeded = false;
    w->internalPaint = false;
    HDC hdc = windowDC(w, false, (w->style & WS_CLIPCHILDREN) != 0, area, true);
    *lpPaint = PAINTSTRUCT{};
    lpPaint->hdc = hdc;
    cairo_rectangle_int_t e{0, 0, 0, 0};
    if (!cairo_region_is_empty(area)) {
        cairo_region_get_extents(area, &e);
    }
    lpPaint->rcPaint = RECT{e.x, e.y, e.x + e.width, e.y + e.height};
    cairo_region_destroy(area);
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
    if (w->update == nullptr || cairo_region_is_empty(w->update)) {
        if (lpRect != nullptr) {
            *lpRect = RECT{0, 0, 0, 0};
        }
        return FALSE;
    }
    if (bErase && w->eraseNeeded) {
        paintFrame(w.lock(), w);
        if (w->alive() && w->update != nullptr) {
            w->eraseNeeded = false;
            HDC hdc = windowDC(w, false, (w->style & WS_CLIPCHILDREN) != 0, w->update, false);
            sendLocked(w.lock(), w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
            gdi::releaseWindowDCLocked(hdc, nullptr);
        }
    }
    if (!w->alive() || w->update == nullptr || cairo_region_is_empty(w->update)) {
        if (lpRect != nullptr) {
            *lpRect = RECT{0, 0, 0, 0};
        }
        return FALSE;
    }
    if (lpRect != nullptr) {
        cairo_rectangle_int_t e;
        cairo_region_get_extents(w->update, &e);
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
    cairo_region_destroy(rgn->rgn);
    rgn->rgn = w->update != nullptr ? cairo_region_copy(w->update) : cairo_region_create();
    const int n = cairo_region_num_rectangles(rgn->rgn);
    return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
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

cairo_region_t* regionOfRect(const RECT* r)
{
    if (r == nullptr) {
        return nullptr;
    }
    cairo_rectangle_int_t c{std::min(r->left, r->right), std::min(r->top, r->bottom), std::abs(r->right - r->left),
                            std::abs(r->bottom - r->top)};
    return cairo_region_create_rectangle(&c);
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
    cairo_region_t* area = nullptr;
    if (hrgnUpdate != nullptr) {
        auto rgn = gdi::GdiTable::instance().find<gdi::Region>(hrgnUpdate, HandleKind::Region);
        if (!rgn) {
            return FALSE;
        }
        area = cairo_region_copy(rgn->rgn);
    } else {
        area = regionOfRect(lprcUpdate);
    }
    const BOOL ok = redraw(lock, w, area, flags);
    if (area != nullptr) {
        cairo_region_destroy(area);
    }
    return ok;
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
