// Lines, shapes and paths: outlines with the selected pen, fills with the selected
// brush, drawn without antialiasing and with GDI's pixel conventions.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/CallingThread.h"
#include "gdi/Drawing.h"

using korvex::win::setLastError;

namespace korvex::gdi {

// Sets what the next fill paints with. False means a null brush: no source was set, so the caller
// must skip the fill and deal with any path it has already built. A pattern brush without a bitmap
// falls through to the plain colour.
bool setBrushSource(cairo_t* cr, DeviceContext& dc, const Brush& brush)
{
    if (brush.style == BS_NULL) {
        return false;
    }
    if (brush.style == BS_PATTERN && brush.pattern) {
        cairo_pattern_t* p = cairo_pattern_create_for_surface(brush.pattern->cairo());
        cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
        cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
        cairo_matrix_t m;
        // Patterns start at the device origin.
        cairo_matrix_init_translate(&m, dc.state.viewportOrg.x - dc.state.windowOrg.x,
                                    dc.state.viewportOrg.y - dc.state.windowOrg.y);
        // A cairo pattern matrix maps user coordinates to pattern coordinates. With viewportOrg.x
        // 10 and windowOrg.x 4, logical x 0 reads the tile at x 6, so the tiling stays put on the
        // device when the origins move.
        cairo_pattern_set_matrix(p, &m);
        cairo_set_source(cr, p);
        // The context holds its own reference after cairo_set_source, so this only drops ours.
        cairo_pattern_destroy(p);
        return true;
    }
    setSourceColor(cr, dc.surfaceColor(brushColor(brush, dc.state.dcBrushColor)));
    return true;
}

// A pen marked dcPen has no fixed colour; it takes the context's current dcPenColor each time it
// is used.
COLORREF penColor(DeviceContext& dc)
{
    const Pen& p = *dc.state.pen;
    return dc.surfaceColor(p.dcPen ? dc.state.dcPenColor : p.color);
}

// Fills whole pixels, with right and bottom exclusive and edges accepted in either order. An empty
// rectangle or a null brush changes nothing and does not mark the context as touched. Any path
// under construction on cr is lost.
void fillRect(DeviceContext& dc, cairo_t* cr, const Brush& brush, int left, int top, int right, int bottom)
{
    if (right < left) {
        std::swap(left, right);
    }
    if (bottom < top) {
        std::swap(top, bottom);
    }
    if (right == left || bottom == top || !setBrushSource(cr, dc, brush)) {
        return;
    }
    cairo_new_path(cr);
    cairo_rectangle(cr, left, top, right - left, bottom - top);
    cairo_fill(cr);
    dc.touched();
}

namespace {

// What the selected pen means for drawing. The defaults describe a null pen, so penSetup can
// return early without filling in the rest.
struct PenSetup {
    bool null = true;
    bool thinSolid = false;   // one pixel, solid: drawn pixel by pixel
    int width = 1;
    bool insideFrame = false;
};

// Widths of 0 and below count as 1. An inside-frame pen of width 1 is treated as thin and solid,
// since a one-pixel line has nothing to inset; dashed and dotted pens of width 1 are not thinSolid
// and go through cairo's stroker.
PenSetup penSetup(DeviceContext& dc)
{
    PenSetup s;
    const Pen& p = *dc.state.pen;
    const int kind = p.styleKind();
    if (kind == PS_NULL) {
        return s;
    }
    s.null = false;
    s.width = p.width <= 1 ? 1 : p.width;
    s.insideFrame = kind == PS_INSIDEFRAME;
    s.thinSolid = s.width == 1 && (kind == PS_SOLID || kind == PS_INSIDEFRAME);
    return s;
}

// Sets up cairo to stroke with the pen (wide or styled lines).
void setStroke(cairo_t* cr, DeviceContext& dc, const PenSetup& s)
{
    const Pen& p = *dc.state.pen;
    setSourceColor(cr, penColor(dc));
    cairo_set_line_width(cr, s.width);
    // The cap and join defaults depend on the width: wide pens get round ends and corners,
    // one-pixel pens get butt ends and mitred corners.
    switch (p.style & PS_ENDCAP_MASK) {
    case PS_ENDCAP_FLAT: cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT); break;
    case PS_ENDCAP_SQUARE: cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE); break;
    default: cairo_set_line_cap(cr, s.width > 1 ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT); break;
    }
    switch (p.style & PS_JOIN_MASK) {
    case PS_JOIN_BEVEL: cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL); break;
    case PS_JOIN_MITER: cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER); break;
    default: cairo_set_line_join(cr, s.width > 1 ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER); break;
    }
    // Alternating on and off lengths in user units: a PS_DASH line draws 18 and skips 6. They are
    // not scaled by the pen width. The count passed to cairo_set_dash must match the array length.
    static const double dash[] = {18, 6};
    static const double dot[] = {3, 3};
    static const double dashDot[] = {9, 6, 3, 6};
    static const double dashDotDot[] = {9, 3, 3, 3, 3, 3};
    switch (p.styleKind()) {
    case PS_DASH: cairo_set_dash(cr, dash, 2, 0); break;
    case PS_DOT: cairo_set_dash(cr, dot, 2, 0); break;
    case PS_DASHDOT: cairo_set_dash(cr, dashDot, 4, 0); break;
    case PS_DASHDOTDOT: cairo_set_dash(cr, dashDotDot, 6, 0); break;
    // A count of zero turns dashing off, so a pattern set earlier on this context does not carry
    // over to a solid pen.
    default: cairo_set_dash(cr, nullptr, 0, 0); break;
    }
}

// The pixels of a one-pixel line from (x0, y0) towards (x1, y1), end point excluded,
// added to the path as runs of unit squares.
void addThinLine(cairo_t* cr, int x0, int y0, int x1, int y1)
{
    const int dx = std::abs(x1 - x0);
    const int dy = std::abs(y1 - y0);
    if (dx == 0 && dy == 0) {
        return;
    }
    // Leaving out the end point depends on the direction: from x 5 to x 2 the run starts at 3 and
    // is 3 wide, covering 3, 4 and 5 but not 2. Vertical lines follow the same rule.
    if (dy == 0) {
        const int a = x0 < x1 ? x0 : x1 + 1;
        cairo_rectangle(cr, a, y0, dx, 1);
        return;
    }
    if (dx == 0) {
        const int a = y0 < y1 ? y0 : y1 + 1;
        cairo_rectangle(cr, x0, a, 1, dy);
        return;
    }
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    const bool xMajor = dx >= dy;
    // Bresenham stepping: one step along the longer axis per pixel, with err deciding when to move
    // on the shorter one. From (0, 0) to (5, 2), err starts at 2 and the runs are x 0 to 1 on row
    // 0, x 2 to 3 on row 1 and x 4 on row 2. Pixel (5, 2) stays out.
    int err = (xMajor ? dx : dy) / 2;
    int x = x0;
    int y = y0;
    int runX = x;
    int runY = y;
    const int steps = xMajor ? dx : dy;
    // Lines that climb slowly give a few long rectangles instead of one per pixel. The smaller
    // coordinate is taken as the start, because a run can go left or up; the +1 counts both ends.
    auto flush = [&](int endX, int endY) {
        // Run from (runX, runY) to (endX, endY) inclusive, along the major axis.
        if (xMajor) {
            const int a = runX < endX ? runX : endX;
            cairo_rectangle(cr, a, runY, std::abs(endX - runX) + 1, 1);
        } else {
            const int a = runY < endY ? runY : endY;
            cairo_rectangle(cr, runX, a, 1, std::abs(endY - runY) + 1);
        }
    };
    for (int i = 0; i < steps; ++i) {
        // The pixel being covered is remembered before x and y advance. A run ends at this pixel,
        // and the next one begins at the position already stepped to.
        const int px = x;
        const int py = y;
        if (xMajor) {
            x += sx;
            err -= dy;
            if (err < 0) {
                err += dx;
                y += sy;
            }
        } else {
            y += sy;
            err -= dx;
            if (err < 0) {
                err += dy;
                x += sx;
            }
        }
        const bool last = i == steps - 1;
        const bool minorChanged = xMajor ? y != py : x != px;
        // The last step must flush even without a change of row or column, or the final run would
        // be missing from the path.
        if (last || minorChanged) {
            flush(px, py);
            runX = x;
            runY = y;
        }
    }
}

// Draws an open or closed run of segments with the selected pen.
void strokeSegments(DeviceContext& dc, cairo_t* cr, const POINT* pts, int n, bool closed)
{
    const PenSetup s = penSetup(dc);
    if (s.null || n < 2) {
        return;
    }
    cairo_new_path(cr);
    // Thin solid lines are filled as exact pixels rather than stroked. As each segment leaves out
    // its end point, the next one supplies the shared corner, and an open run ends one pixel short
    // of its last point.
    if (s.thinSolid) {
        setSourceColor(cr, penColor(dc));
        for (int i = 0; i + 1 < n; ++i) {
            addThinLine(cr, pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y);
        }
        // The closing segment supplies the last point and stops before the first, which the first
        // segment has already covered.
        if (closed) {
            addThinLine(cr, pts[n - 1].x, pts[n - 1].y, pts[0].x, pts[0].y);
        }
        cairo_fill(cr);
    } else {
        setStroke(cr, dc, s);
        // Integer coordinates name pixel corners in cairo, so half a pixel is added to run the
        // stroke through pixel centres.
        cairo_move_to(cr, pts[0].x + 0.5, pts[0].y + 0.5);
        for (int i = 1; i < n; ++i) {
            cairo_line_to(cr, pts[i].x + 0.5, pts[i].y + 0.5);
        }
        if (closed) {
            // Closing the path, rather than adding a line back to the start, gives that corner a
            // join instead of two line caps.
            cairo_close_path(cr);
        }
        cairo_stroke(cr);
    }
    dc.touched();
}

// Strokes the current cairo path (through pixel centres) with the pen.
void strokeCurrentPath(DeviceContext& dc, cairo_t* cr)
{
    // Goes through cairo's stroker for every pen that is not null, including thin solid ones,
    // because the path may hold curves that addThinLine cannot draw.
    const PenSetup s = penSetup(dc);
    if (s.null) {
        // A null pen still discards the path, so the caller finds cr in the same state as after a
        // real stroke.
        cairo_new_path(cr);
        return;
    }
    setStroke(cr, dc, s);
    cairo_stroke(cr);
    dc.touched();
}

// Uses the selected brush and the context's polygon fill mode. With preserve false the path is
// gone afterwards, whether or not a null brush prevented the fill, so a caller that also wants an
// outline must build its path again.
void fillCurrentPath(DeviceContext& dc, cairo_t* cr, bool preserve)
{
    if (!setBrushSource(cr, dc, *dc.state.brush)) {
        if (!preserve) {
            cairo_new_path(cr);
        }
        return;
    }
    cairo_set_fill_rule(cr, dc.state.polyFillMode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    if (preserve) {
        cairo_fill_preserve(cr);
    } else {
        cairo_fill(cr);
    }
    dc.touched();
}

// A scratch context for turning arcs into path points.
cairo_t* scratch()
{
    // One surface and context serve every call, so a caller must copy its path out before scratch
    // is called again. The callers here do that while their LockedDC is in scope. No transform is
    // applied, so points come back in the coordinates they were given in.
    static cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    static cairo_t* cr = cairo_create(s);
    cairo_new_path(cr);
    return cr;
}

// Adds to the points already recorded in dc.path instead of replacing them. Arcs arrive here as
// Bézier curves, since cairo stores them that way.
void appendCairoPath(DeviceContext& dc, cairo_t* cr)
{
    cairo_path_t* p = cairo_copy_path(cr);
    // header.length counts the header and the points after it, so adding it lands on the next
    // element.
    for (int i = 0; i < p->num_data; i += p->data[i].header.length) {
        const cairo_path_data_t* d = &p->data[i];
        switch (d->header.type) {
        case CAIRO_PATH_MOVE_TO: dc.path.push_back({PathPoint::Op::Move, d[1].point.x, d[1].point.y}); break;
        case CAIRO_PATH_LINE_TO: dc.path.push_back({PathPoint::Op::Line, d[1].point.x, d[1].point.y}); break;
        case CAIRO_PATH_CURVE_TO: {
            // A curve element holds two control points and then its end point, which is why the
            // end comes from d[3].
            PathPoint pp{PathPoint::Op::Curve, d[3].point.x, d[3].point.y};
            pp.x1 = d[1].point.x;
            pp.y1 = d[1].point.y;
            pp.x2 = d[2].point.x;
            pp.y2 = d[2].point.y;
            dc.path.push_back(pp);
            break;
        }
        case CAIRO_PATH_CLOSE_PATH: dc.path.push_back({PathPoint::Op::Close, 0, 0}); break;
        }
    }
    cairo_path_destroy(p);
}

// Rebuilds the recorded path on cr without consuming it, so it can be played once for the fill and
// again for the outline. An offset of 0.5 moves recorded pixel positions to pixel centres for
// stroking.
void playPath(DeviceContext& dc, cairo_t* cr, double offset)
{
    cairo_new_path(cr);
    for (const auto& p : dc.path) {
        switch (p.op) {
        case PathPoint::Op::Move: cairo_move_to(cr, p.x + offset, p.y + offset); break;
        case PathPoint::Op::Line: cairo_line_to(cr, p.x + offset, p.y + offset); break;
        case PathPoint::Op::Curve:
            cairo_curve_to(cr, p.x1 + offset, p.y1 + offset, p.x2 + offset, p.y2 + offset, p.x + offset,
                           p.y + offset);
            break;
        case PathPoint::Op::Close: cairo_close_path(cr); break;
        }
    }
}

void normalize(int& left, int& top, int& right, int& bottom)
{
    if (right < left) {
        std::swap(left, right);
    }
    if (bottom < top) {
        std::swap(top, bottom);
    }
}

// Adds an elliptical arc (in logical coordinates) to a cairo path.
void ellipseArc(cairo_t* cr, double cx, double cy, double rx, double ry, double a1, double a2, bool negative)
{
    // A scale of zero would make cairo's matrix singular and put the context in an error state. A
    // flat ellipse is reduced to its centre point instead.
    if (rx <= 0 || ry <= 0) {
        cairo_line_to(cr, cx, cy);
        return;
    }
    // The scale turns a unit circle into the ellipse. It is restored before anything is stroked,
    // otherwise the pen width would be stretched along with the shape. The points already added
    // keep their scaled positions.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    if (negative) {
        cairo_arc_negative(cr, 0, 0, 1, a1, a2);
    } else {
        cairo_arc(cr, 0, 0, 1, a1, a2);
    }
    cairo_restore(cr);
}

// Pie adds the two radials and a brush fill; Arc is an outline only.
enum class ArcKind { Arc, Pie };

// Win32 arcs: bounding box, start and end radials; counter-clockwise on the screen
// unless the context says clockwise.
BOOL arcShape(HDC hdc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye, ArcKind kind)
{
    LockedDC dc(hdc);
    if (!dc) {
        return FALSE;
    }
    normalize(left, top, right, bottom);
    const double cx = (left + right) / 2.0;
    const double cy = (top + bottom) / 2.0;
    // The box excludes its right and bottom edge, so the outline is one pixel smaller than the
    // box. For left 0 and right 11 the centre is 5.5 and the radius 5, which runs from 0.5 to
    // 10.5, the centres of pixels 0 and 10.
    const double rx = (right - left - 1) / 2.0;
    const double ry = (bottom - top - 1) / 2.0;
    // Dividing by the radii turns a radial into an angle on the unit circle that ellipseArc scales
    // up. With radii 20 and 10, a radial through the point 20 right of and 10 below the centre
    // gives 45 degrees. A flat box divides by 1 instead of 0.
    double a1 = std::atan2((ys - cy) / (ry > 0 ? ry : 1), (xs - cx) / (rx > 0 ? rx : 1));
    double a2 = std::atan2((ye - cy) / (ry > 0 ? ry : 1), (xe - cx) / (rx > 0 ? rx : 1));
    const bool counter = dc->state.arcDirection == AD_COUNTERCLOCKWISE;
    // Equal radials mean the whole ellipse. Left alone, cairo would see a sweep of zero and draw
    // no arc.
    if (a1 == a2) {
        a2 = counter ? a1 - 2 * M_PI : a1 + 2 * M_PI;
    }
    if (dc->pathOpen) {
        cairo_t* s = scratch();
        // Recorded half a pixel up and left, because usePath adds 0.5 when it strokes the path.
        ellipseArc(s, cx - 0.5, cy - 0.5, rx, ry, a1, a2, counter);
        if (kind == ArcKind::Pie) {
            cairo_line_to(s, cx - 0.5, cy - 0.5);
            cairo_close_path(s);
        }
        appendCairoPath(*dc, s);
        return TRUE;
    }
    cairo_t* cr = dc->prepare();
    // No drawing context means there is nothing to draw, which is still reported as success.
    if (cr == nullptr) {
        return TRUE;
    }
    if (kind == ArcKind::Pie) {
        cairo_new_path(cr);
        // The fill uses the full box, half a pixel more on each side than the outline. The path is
        // then built again with the smaller radii, as the fill has consumed it.
        ellipseArc(cr, cx, cy, rx + 0.5, ry + 0.5, a1, a2, counter);
        cairo_line_to(cr, cx, cy);
        cairo_close_path(cr);
        fillCurrentPath(*dc, cr, false);
    }
    cairo_new_path(cr);
    ellipseArc(cr, cx, cy, rx, ry, a1, a2, counter);
    if (kind == ArcKind::Pie) {
        cairo_line_to(cr, cx, cy);
        cairo_close_path(cr);
    }
    strokeCurrentPath(*dc, cr);
    return TRUE;
}

}  // namespace

}  // namespace korvex::gdi

using namespace korvex::gdi;

KXAPI BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    LockedDC dc(hdc);
    if (!dc) {
        return FALSE;
    }
    // The old position is handed out before it is overwritten.
    if (lppt != nullptr) {
        *lppt = dc->state.current;
    }
    dc->state.current = POINT{x, y};
    if (dc->pathOpen) {
        dc->path.push_back({PathPoint::Op::Move, double(x), double(y)});
    }
    return TRUE;
}

KXAPI BOOL LineTo(HDC hdc, int x, int y)
{
    LockedDC dc(hdc);
    if (!dc) {
        return FALSE;
    }
    // Saved before the current position moves, since the line starts there. The position moves
    // even if nothing can be drawn.
    const POINT from = dc->state.current;
    dc->state.current = POINT{x, y};
    if (dc->pathOpen) {
        // A path that begins with a line needs a starting point, so the current position is
        // recorded as a Move first. Later calls find the path non-empty and simply continue it.
        if (dc->path.empty()) {
            dc->path.push_back({PathPoint::Op::Move, double(from.x), double(from.y)});
        }
        dc->path.push_back({PathPoint::Op::Line, double(x), double(y)});
        return TRUE;
    }
    cairo_t* cr = dc->prepare();
    if (cr != nullptr) {
        const POINT pts[2] = {from, POINT{x, y}};
        strokeSegments(*dc, cr, pts, 2, false);
    }
    return TRUE;
}

// Neither starts from nor changes the current position, unlike PolylineTo. It therefore needs at
// least two points of its own.
KXAPI BOOL Polyline(HDC hdc, const POINT* apt, int cpt)
{
    if (apt == nullptr || cpt < 2) {
        setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    LockedDC dc(hdc);
    if (!dc) {
        return FALSE;
    }
    if (dc->pathOpen) {
        dc->path.push_back({PathPoint::Op::Move, double(apt[0].x), double(apt[0].y)});
        for (int i = 1; i < cpt; ++i) {
            dc->path.push_back({PathPoint::Op::Line, double(apt[i].x), double(apt[i].y)});
        }
        return TRUE;
    }
    cairo_t* cr = dc->prepare();
    if (cr != nullptr) {
        strokeSegments(*dc, cr, apt, cpt, false);
    }
    return TRUE;
}

KXAPI BOOL PolylineTo(HDC hdc, const POINT* apt, DWORD cpt)
{
    if (apt == nullptr || cpt == 0) {
        setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<POINT> pts;
    {
        LockedDC dc(hdc);
        if (!dc) {
            return FALSE;
        }
        // The current position becomes the first point, so a single point in apt is enough to draw
        // a line. The vector ends up with cpt + 1 points.
        pts.push_back(dc->state.current);
        for (DWORD i = 0; i < cpt; ++i) {
            pts.push_back(apt[i]);
        }
        // The next LineTo or PolylineTo continues from the last point given.
        dc->state.current = apt[cpt - 1];
        if (dc->pathOpen) {
            if (dc->path.empty()) {
                dc->path.push_back({PathPoint::Op::Move, double(pts[0].x), double(pts[0].y)});
            }
            for (DWORD i = 0; i < cpt; ++i) {
                dc->path.push_back({PathPoint::Op::Line, double(apt[i].x), double(apt[i].y)});
            }
            return TRUE;
        }
        cairo_t* cr = dc->prepare();
        if (cr != nullptr) {
            strokeSegments(*dc, cr, pts.data(), static_cast<int>(pts.size()), false);
        }
    }
    return TRUE;
}

KXAPI BOOL Polygon(HDC hdc, const POINT* apt, int cpt)
{
    if (apt == nullptr || cpt < 2) {
        setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    LockedDC dc(hdc);
    if (!dc) {
        return FALSE;
    }
    if (dc->pathOpen) {
        dc->path.push_back({PathPoint::Op::Move, double(apt[0].x), double(apt[0].y)});
        for (int i = 1; i < cpt; ++i) {
            dc->path.push_back({PathPoint::Op::Line, double(apt[i].x), double(apt[i].y)});
        }
        // The coordinates of a Close are placeholders; playPath does not read them.
        dc->path.push_back({PathPoint::Op::Close, 0, 0});
        return TRUE;
    }
    cairo_t* cr = dc->prepare();
    if (cr == nullptr) {
        return TRUE;
    }
    cairo_new_path(cr);
    cairo_move_to(cr, apt[0].x + 0.5, apt[0].y + 0.5);
    for (int i = 1; i < cpt; ++i) {
        cairo_line_to(cr, apt[i].x + 0.5, apt[i].y + 0.5);
    }
    cairo_close_path(cr);
    fillCurrentPath(*dc, cr, false);
    // The outline comes after the fill so that it covers the fill's edge. It starts a path of its
    // own, because the fill has used up the previous one.
    strokeSegments(*dc, cr, apt, cpt, true);
    return TRUE;
}

KXAPI BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    LockedDC dc(hdc);
    if (!dc) {
        return FALSE;
    }
    normalize(left, top, right, bottom);
    if (dc->pathOpen) {
        dc->path.push_back({PathPoint::Op::Move, double(left), double(top)});
        // Right and bottom are exclusive, so the corners lie one pixel inside: (0, 0, 10, 5) is
        // recorded as (0, 0), (9, 0), (9, 4) and (0, 4).
        dc->path.push_back({PathPoint::Op::Line, double(right - 1), double(top)});
        dc->path.push_back({PathPoint::Op::Line, double(right - 1), double(bottom - 1)});
        dc->path.push_back({PathPoint::Op::Line, double(left), double(bottom - 1)});
        dc->path.push_back({PathPoint::Op::Close, 0, 0});
        return TRUE;
    }
    cairo_t* cr = dc->prepare();
    // Rejecting empty boxes here also matters below: right - 1 and bottom - 1 cannot fall under
    // left and top, which fillRect would otherwise swap and paint.
    if (cr == nullptr || right - left < 1 || bottom - top < 1) {
        return TRUE;
    }
    const PenSetup s = penSetup(*dc);
    if (s.null) {
        // Without a pen the fill leaves out the right and bottom edge, as in Win32.
        fillRect(*dc, cr, *dc->state.brush, left, top, right - 1, bottom - 1);
        return TRUE;
    }
    fillRect(*dc, cr, *dc->state.brush, left, top, right, bottom);
    if (s.thinSolid) {
        const POINT pts[4] = {{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}};
        strokeSegments(*dc, cr, pts, 4, true);
        return TRUE;
    }
    // An inside-frame pen is moved in by half its width. For a box from 0 to 10 and width 4, the
    // path runs from 2.5 to 7.5 and the stroke from 0.5 to 9.5. Other wide pens are centred on the
    // edge pixels and spill outside.
    double inset = s.insideFrame ? s.width / 2.0 : 0.0;
    cairo_new_path(cr);
    cairo_rectangle(cr, left + 0.5 + inset, top + 0.5 + inset, right - left - 1 - 2 * inset,
                    bottom - top - 1 - 2 * inset);
    strokeCurrentPath(*dc, cr);
    return TRUE;
}

KXAPI BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height)
{
    LockedDC dc(hdc);
    if (!dc) {
        return FALSE;
    }
    normalize(left, top, right, bottom);
    // width and height are those of the whole corner ellipse, so they are halved, and then limited
    // to half the box. A corner width of 40 in a box 30 wide gives radius 15, where the two arcs
    // meet.
    const double rx = std::min(std::abs(width) / 2.0, (right - left) / 2.0);
    const double ry = std::min(std::abs(height) / 2.0, (bottom - top) / 2.0);
    // The corners go clockwise from the top right, and cairo joins each arc to the previous one
    // with a line, which makes the straight sides. With both radii zero, ellipseArc adds only the
    // corner points and the shape is a plain rectangle.
    auto addPath = [&](cairo_t* cr, double l, double t, double r, double b) {
        cairo_new_sub_path(cr);
        ellipseArc(cr, r - rx, t + ry, rx, ry, -M_PI / 2, 0, false);
        ellipseArc(cr, r - rx, b - ry, rx, ry, 0, M_PI / 2, false);
        ellipseArc(cr, l + rx, b - ry, rx, ry, M_PI / 2, M_PI, false);
        ellipseArc(cr, l + rx, t + ry, rx, ry, M_PI, 3 * M_PI / 2, false);
        cairo_close_path(cr);
    };
    if (dc->pathOpen) {
        cairo_t* s = scratch();
        addPath(s, left, top, right - 1, bottom - 1);
        appendCairoPath(*dc, s);
        return TRUE;
    }
    cairo_t* cr = dc->prepare();
    if (cr == nullptr) {
        return TRUE;
    }
    cairo_new_path(cr);
    // The fill follows the box itself, while the outline below is drawn in by half a pixel to run
    // through the centres of the edge pixels.
    addPath(cr, left, top, right, bottom);
    fillCurrentPath(*dc, cr, false);
    cairo_new_path(cr);
    addPath(cr, left + 0.5, top + 0.5, right - 0.5, bottom - 0.5);
    strokeCurrentPath(*dc, cr);
    return TRUE;
}

KXAPI BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom)
{
    LockedDC dc(hdc);
    if (!dc) {
        return FALSE;
    }
    normalize(left, top, right, bottom);
    const double cx = (left + right) / 2.0;
    const double cy = (top + bottom) / 2.0;
    const double rx = (right - left) / 2.0;
    const double ry = (bottom - top) / 2.0;
    if (dc->pathOpen) {
        cairo_t* s = scratch();
        cairo_new_sub_path(s);
        // For a box from 0 to 10 this records 0 to 9. The 0.5 added on stroking makes it 0.5 to
        // 9.5, the same outline as the direct drawing below.
        ellipseArc(s, cx - 0.5, cy - 0.5, rx - 0.5, ry - 0.5, 0, 2 * M_PI, false);
        cairo_close_path(s);
        appendCairoPath(*dc, s);
        return TRUE;
    }
    cairo_t* cr = dc->prepare();
    if (cr == nullptr || rx <= 0 || ry <= 0) {
        return TRUE;
    }
    cairo_new_path(cr);
    ellipseArc(cr, cx, cy, rx, ry, 0, 2 * M_PI, false);
    cairo_close_path(cr);
    fillCurrentPath(*dc, cr, false);
    cairo_new_path(cr);
    // Half a pixel smaller than the fill, so that a thin outline falls on the outermost pixels
    // inside the box.
    ellipseArc(cr, cx, cy, std::max(0.0, rx - 0.5), std::max(0.0, ry - 0.5), 0, 2 * M_PI, false);
    cairo_close_path(cr);
    strokeCurrentPath(*dc, cr);
    return TRUE;
}

KXAPI BOOL Arc(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    return arcShape(hdc, x1, y1, x2, y2, x3, y3, x4, y4, ArcKind::Arc);
}

KXAPI BOOL Pie(HDC hdc, int left, int top, int right, int bottom, int xr1, int yr1, int xr2, int yr2)
{
    return arcShape(hdc, left, top, right, bottom, xr1, yr1, xr2, yr2, ArcKind::Pie);
}

KXAPI BOOL AngleArc(HDC hdc, int x, int y, DWORD r, FLOAT StartAngle, FLOAT SweepAngle)
{
    LockedDC dc(hdc);
    if (!dc) {
        return FALSE;
    }
    // The radius is unsigned, so a negative value passed by a caller shows up as a huge one and is
    // refused here.
    if (r > 0x7FFFFFFF) {
        setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const double a = StartAngle * M_PI / 180.0;
    const double s = SweepAngle * M_PI / 180.0;
    const double radius = static_cast<double>(r);
    // Angles are counter-clockwise in degrees while y grows downwards, hence the minus for y. With
    // centre (50, 50), radius 10 and a start angle of 90, the start is (50, 40); a sweep of -90
    // from there ends at (60, 50).
    const POINT start{static_cast<LONG>(std::lround(x + radius * std::cos(a))),
                      static_cast<LONG>(std::lround(y - radius * std::sin(a)))};
    const POINT end{static_cast<LONG>(std::lround(x + radius * std::cos(a + s))),
                    static_cast<LONG>(std::lround(y - radius * std::sin(a + s)))};
    const POINT from = dc->state.current;
    // The current position moves to the end of the arc in both modes, so a following LineTo
    // continues from there.
    dc->state.current = end;
    // Screen angles grow clockwise in cairo (y points down): a counter-clockwise sweep
    // is a negative cairo arc.
    if (dc->pathOpen) {
        cairo_t* sc = scratch();
        // The scratch path begins at the old current position, so the recorded figure is the
        // connecting line followed by the arc.
        cairo_move_to(sc, from.x, from.y);
        cairo_line_to(sc, start.x, start.y);
        if (s > 0) {
            cairo_arc_negative(sc, x, y, radius, -a, -(a + s));
        } else {
            cairo_arc(sc, x, y, radius, -a, -(a + s));
        }
        appendCairoPath(*dc, sc);
        return TRUE;
    }
    cairo_t* cr = dc->prepare();
    if (cr == nullptr) {
        return TRUE;
    }
    const POINT seg[2] = {from, start};
    // The connecting line is drawn on its own, so a thin solid pen gets its exact pixels; only the
    // arc goes through cairo's stroker.
    strokeSegments(*dc, cr, seg, 2, false);
    cairo_new_path(cr);
    // A sweep of zero adds no arc, which leaves only the connecting line.
    if (s > 0) {
        cairo_arc_negative(cr, x + 0.5, y + 0.5, radius, -a, -(a + s));
    } else if (s < 0) {
        cairo_arc(cr, x + 0.5, y + 0.5, radius, -a, -(a + s));
    }
    strokeCurrentPath(*dc, cr);
    return TRUE;
}

// Starts recording and drops any earlier path, finished or not. While pathOpen is set, the line
// and shape functions above add to dc->path instead of drawing. EndPath then sets pathDone, which
// usePath requires before it will draw the result.
KXAPI BOOL BeginPath(HDC hdc)
{
    LockedDC dc(hdc);
    if (!dc) {
        return FALSE;
    }
    dc->path.clear();
    dc->pathOpen = true;
    dc->pathDone = false;
    return TRUE;
}

KXAPI BOOL EndPath(HDC hdc)
{
    LockedDC dc(hdc);
    if (!dc) {
        return FALSE;
    }
    // Ending is an error unless a path is open, so a second EndPath in a row fails and leaves the
    // finished path alone.
    if (!dc->pathOpen) {
        setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    dc->pathOpen = false;
    dc->pathDone = true;
    return TRUE;
}

// Works in any state: it drops an open or finished path and succeeds even if there was none.
KXAPI BOOL AbortPath(HDC hdc)
{
    LockedDC dc(hdc);
    if (!dc) {
        return FALSE;
    }
    dc->path.clear();
    dc->pathOpen = false;
    dc->pathDone = false;
    return TRUE;
}

KXAPI BOOL CloseFigure(HDC hdc)
{
    LockedDC dc(hdc);
    if (!dc || !dc->pathOpen) {
        // The error code is set here only for a valid context with no open path.
        if (dc) {
            setLastError(ERROR_INVALID_PARAMETER);
        }
        return FALSE;
    }
    dc->path.push_back({PathPoint::Op::Close, 0, 0});
    return TRUE;
}

namespace {

enum class PathUse { Stroke, Fill, Both };

// Draws a finished path and uses it up. A second call fails until another BeginPath and EndPath,
// even if the first had nothing to draw on.
BOOL usePath(HDC hdc, PathUse use)
{
    LockedDC dc(hdc);
    if (!dc) {
        return FALSE;
    }
    if (!dc->pathDone) {
        setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    cairo_t* cr = dc->prepare();
    if (cr != nullptr) {
        // The fill goes first so the outline ends up on top. Each step plays the path afresh,
        // because filling and stroking consume cairo's copy.
        if (use != PathUse::Stroke) {
            playPath(*dc, cr, 0.0);
            fillCurrentPath(*dc, cr, false);
        }
        if (use != PathUse::Fill) {
            playPath(*dc, cr, 0.5);
            strokeCurrentPath(*dc, cr);
        }
    }
    dc->path.clear();
    dc->pathDone = false;
    return TRUE;
}

}  // namespace

KXAPI BOOL StrokePath(HDC hdc) { return usePath(hdc, PathUse::Stroke); }
KXAPI BOOL FillPath(HDC hdc) { return usePath(hdc, PathUse::Fill); }
KXAPI BOOL StrokeAndFillPath(HDC hdc) { return usePath(hdc, PathUse::Both); }

// Shared by FillRgn and PaintRgn. With selectedBrush set, hbr is ignored and the brush comes from
// the context. A bad region or brush fails, but a null brush succeeds without painting.
static BOOL fillRegion(HDC hdc, HRGN hrgn, HBRUSH hbr, bool selectedBrush)
{
    LockedDC dc(hdc);
    if (!dc) {
        return FALSE;
    }
    auto rgn = GdiTable::instance().find<Region>(hrgn, HandleKind::Region);
    if (!rgn) {
        return FALSE;
    }
    std::shared_ptr<Brush> brush = selectedBrush ? dc->state.brush : brushFromHandleOrColor(hbr);
    if (!brush) {
        return FALSE;
    }
    cairo_t* cr = dc->prepare();
    if (cr == nullptr || !setBrushSource(cr, *dc, *brush)) {
        return TRUE;
    }
    cairo_new_path(cr);
    // A cairo region is kept as rectangles that do not overlap, so all of them can go into one
    // path and be filled together under either fill rule.
    const int n = cairo_region_num_rectangles(rgn->rgn.get());
    for (int i = 0; i < n; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(rgn->rgn.get(), i, &r);
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    }
    cairo_fill(cr);
    dc->touched();
    return TRUE;
}

KXAPI BOOL FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr) { return fillRegion(hdc, hrgn, hbr, false); }
KXAPI BOOL PaintRgn(HDC hdc, HRGN hrgn) { return fillRegion(hdc, hrgn, nullptr, true); }

KXAPI int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr)
{
    if (lprc == nullptr) {
        setLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    LockedDC dc(hDC);
    if (!dc) {
        return 0;
    }
    auto brush = brushFromHandleOrColor(hbr);
    if (!brush) {
        return 0;
    }
    cairo_t* cr = dc->prepare();
    // Empty and reversed rectangles are skipped but still return 1. The test is needed because
    // fillRect would swap reversed edges and paint them.
    if (cr != nullptr && lprc->right > lprc->left && lprc->bottom > lprc->top) {
        fillRect(*dc, cr, *brush, lprc->left, lprc->top, lprc->right, lprc->bottom);
    }
    return 1;
}

KXAPI int FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr)
{
    if (lprc == nullptr) {
        setLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    LockedDC dc(hDC);
    if (!dc) {
        return 0;
    }
    auto brush = brushFromHandleOrColor(hbr);
    if (!brush) {
        return 0;
    }
    const RECT r = *lprc;
    if (r.right <= r.left || r.bottom <= r.top) {
        return 1;
    }
    cairo_t* cr = dc->prepare();
    if (cr != nullptr) {
        // Four strips one pixel thick, all inside the rectangle: for (0, 0, 10, 5) these are row
        // 0, row 4, column 0 and column 9. The brush is used, not the pen.
        fillRect(*dc, cr, *brush, r.left, r.top, r.right, r.top + 1);
        fillRect(*dc, cr, *brush, r.left, r.bottom - 1, r.right, r.bottom);
        fillRect(*dc, cr, *brush, r.left, r.top, r.left + 1, r.bottom);
        fillRect(*dc, cr, *brush, r.right - 1, r.top, r.right, r.bottom);
    }
    return 1;
}

KXAPI BOOL DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags)
{
    if (qrc == nullptr) {
        setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    LockedDC dc(hdc);
    if (!dc) {
        return FALSE;
    }
    auto& table = GdiTable::instance();
    RECT r = *qrc;
    cairo_t* cr = dc->prepare();
    // Does nothing without a drawing context, yet the rest of the function still runs, so
    // BF_ADJUST returns the right inner rectangle.
    auto line = [&](int colorIndex, int l, int t, int rr, int b) {
        if (cr != nullptr) {
            fillRect(*dc, cr, *table.sysColorBrush(colorIndex), l, t, rr, b);
        }
    };
    // Outer ring, then inner ring: (top-left colour, bottom-right colour).
    struct Ring {
        bool present;
        int topLeft;
        int bottomRight;
    };
    // A ring is present if either its raised or its sunken bit is set; if both are, raised wins.
    // The array order matters, as the inner ring is drawn in whatever the outer one leaves.
    Ring rings[2] = {
        {(edge & BDR_OUTER) != 0, (edge & BDR_RAISEDOUTER) ? COLOR_3DLIGHT : COLOR_BTNSHADOW,
         (edge & BDR_RAISEDOUTER) ? COLOR_3DDKSHADOW : COLOR_BTNHIGHLIGHT},
        {(edge & BDR_INNER) != 0, (edge & BDR_RAISEDINNER) ? COLOR_BTNHIGHLIGHT : COLOR_3DDKSHADOW,
         (edge & BDR_RAISEDINNER) ? COLOR_BTNSHADOW : COLOR_3DLIGHT},
    };
    for (Ring& ring : rings) {
        if (!ring.present) {
            continue;
        }
        int tl = ring.topLeft;
        int br = ring.bottomRight;
        // BF_MONO takes precedence over BF_FLAT, and either one gives both sides the same colour.
        if (grfFlags & BF_MONO) {
            tl = br = COLOR_WINDOWFRAME;
        } else if (grfFlags & BF_FLAT) {
            tl = br = COLOR_BTNSHADOW;
        }
        if (grfFlags & BF_TOP) {
            line(tl, r.left, r.top, r.right, r.top + 1);
        }
        if (grfFlags & BF_LEFT) {
            line(tl, r.left, r.top, r.left + 1, r.bottom);
        }
        // Bottom and right come after top and left, so the shared top-right and bottom-left pixels
        // take the bottom-right colour.
        if (grfFlags & BF_BOTTOM) {
            line(br, r.left, r.bottom - 1, r.right, r.bottom);
        }
        if (grfFlags & BF_RIGHT) {
            line(br, r.right - 1, r.top, r.right, r.bottom);
        }
        // Only the sides that were asked for move in, by one pixel per ring. With all four sides
        // and both rings, (0, 0, 20, 20) shrinks to (2, 2, 18, 18).
        if (grfFlags & BF_LEFT) {
            ++r.left;
        }
        if (grfFlags & BF_TOP) {
            ++r.top;
        }
        if (grfFlags & BF_RIGHT) {
            --r.right;
        }
        if (grfFlags & BF_BOTTOM) {
            --r.bottom;
        }
    }
    // Fills what is left inside the rings. The size test keeps fillRect from swapping the edges of
    // a rectangle that the rings have used up.
    if ((grfFlags & BF_MIDDLE) && r.right > r.left && r.bottom > r.top) {
        line((grfFlags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE, r.left, r.top, r.right, r.bottom);
    }
    if (grfFlags & BF_ADJUST) {
        *qrc = r;
    }
    return TRUE;
}
