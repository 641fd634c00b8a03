/*
 * Draws a described view with GDI from a snapshot of its values, and tells callers which rectangle
 * to invalidate when one element changes. A paint fills the dirty rectangle with the background,
 * then draws in a fixed back-to-front order, whole, every element whose bounds meet that
 * rectangle. For controls, buttons, meters and notes the same bounds serve both the repaint test
 * and the invalidation, so whatever is drawn must stay inside them or old pixels stay on screen.
 * Drawing steps put back the font, pen and brush they replaced, but leave the DC's colours
 * changed, so each step sets the colours it needs.
 */
#include "ViewPainter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ControlScale.h"

namespace korvex {
namespace Zuna {

namespace {

constexpr double kPi = 3.14159265358979323846;
// A knob's arc runs clockwise from 225 degrees (lower left) through the top to -45
// degrees (lower right).
constexpr double kArcStart = 225.0;
constexpr double kArcSweep = 270.0;
constexpr int kLabelSize = 11;
constexpr int kValueSize = 12;
constexpr int kRangeSize = 10;
constexpr int kTextLine = 15;
constexpr int kMeterLabelWidth = 64;
// The bottom of the peak scale. ShownState::kSilentDb lies one below it, so that silence can't be
// mistaken for a level on the scale; keep it below if this changes.
constexpr int kMeterFloorDb = -60;

// Blends each channel linearly from a (t = 0) to b (t = 1). From black to white at 0.06 a channel
// becomes lround(15.3) = 15.
COLORREF mix(COLORREF a, COLORREF b, double t)
{
    auto channel = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return RGB(channel(GetRValue(a), GetRValue(b)), channel(GetGValue(a), GetGValue(b)),
               channel(GetBValue(a), GetBValue(b)));
}

// The right and bottom edges are exclusive, as in ViewRect::contains, so neighbouring areas share
// no pixel.
RECT toRect(const ViewRect& r)
{
    return RECT{r.x, r.y, r.x + r.width, r.y + r.height};
}

// Rectangles that only touch at an edge don't meet, and an empty one meets nothing, so an element
// without an area is skipped.
bool meets(const RECT& a, const RECT& b)
{
    RECT common;
    return IntersectRect(&common, &a, &b) != FALSE;
}

// Angles run counterclockwise from three o'clock; the sine is subtracted because y grows downwards
// in the window. At 225 degrees and radius 1000 the point is 707 left of and 707 below the centre.
POINT radial(int cx, int cy, double radius, double degrees)
{
    const double a = degrees * kPi / 180.0;
    return POINT{cx + static_cast<int>(std::lround(radius * std::cos(a))),
                 cy - static_cast<int>(std::lround(radius * std::sin(a)))};
}

// The box ends 6 pixels left of the bar and stands out 2 pixels above and below it. Both
// meterBounds and paintMeter use it, which keeps the invalidated area and the drawn label in step.
RECT meterLabelBox(const ViewMeter& m)
{
    return RECT{m.area.x - kMeterLabelWidth - 6, m.area.y - 2, m.area.x - 6, m.area.y + m.area.height + 2};
}

}  // namespace

int ShownState::decibels(float peak)
{
    // Written as a negation so that NaN counts as silent too, along with zero and negative peaks,
    // for which the logarithm has no finite value.
    if (!(peak > 0.0f)) {
        return kSilentDb;
    }
    const double db = std::round(20.0 * std::log10(static_cast<double>(peak)));
    // The cap comes before the cast, so an infinite peak gives 24 instead of an undefined
    // conversion. A peak of 0.5 is -6.02 dB and gives -6; 0.001 gives -60, the lowest level still
    // shown; anything that rounds lower becomes kSilentDb.
    return db < kMeterFloorDb ? kSilentDb : static_cast<int>(std::min(db, 24.0));
}

// Keeps a reference to the description, which must outlive the painter. The three shades are
// computed once here, so a later change of the description's colours would not reach them.
ViewPainter::ViewPainter(const ViewDescription& description)
    : _description(description),
      _panel(mix(description.background, description.foreground, 0.06)),
      _track(mix(description.background, description.foreground, 0.18)),
      _dim(mix(description.background, description.foreground, 0.62))
{
}

// Runs with none of these objects selected into a DC, because the drawing code restores the
// earlier ones. The pens are null when no knob was ever painted.
ViewPainter::~ViewPainter()
{
    for (const CachedFont& f : _fonts) {
        DeleteObject(f.font);
    }
    if (_valuePen != nullptr) {
        DeleteObject(_valuePen);
    }
    if (_trackPen != nullptr) {
        DeleteObject(_trackPen);
    }
}

// Looks a font up by size and weight and makes it on first use. The painter keeps ownership:
// callers select the handle but must not delete it.
HFONT ViewPainter::font(int size, bool bold)
{
    for (const CachedFont& f : _fonts) {
        if (f.size == size && f.bold == bold) {
            return f.font;
        }
    }
    LOGFONTA lf{};
    // A negative height asks for the character height; a positive one would mean the cell height,
    // with its internal leading, and give smaller letters.
    lf.lfHeight = -size;
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = ANTIALIASED_QUALITY;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    // Copies at most 31 bytes of the name, so the zeroed structure always keeps a terminator.
    const size_t length = std::min(_description.font.size(), static_cast<size_t>(LF_FACESIZE - 1));
    std::memcpy(lf.lfFaceName, _description.font.data(), length);
    HFONT made = CreateFontIndirectA(&lf);
    if (made == nullptr) {
        // The stock font is left out of the cache, so the destructor doesn't delete it and the
        // next call tries again to make the wanted one.
        return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    }
    _fonts.push_back(CachedFont{size, bold, made});
    return made;
}

// Recolours the stock DC brush instead of creating one, so there is nothing to free.
void ViewPainter::fill(HDC dc, const RECT& area, COLORREF colour)
{
    SetDCBrushColor(dc, colour);
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

void ViewPainter::text(HDC dc, const std::string& value, RECT area, UINT format, COLORREF colour, int size,
                       bool bold)
{
    HGDIOBJ previous = SelectObject(dc, font(size, bold));
    SetTextColor(dc, colour);
    SetBkMode(dc, TRANSPARENT);
    // DT_SINGLELINE is what makes the callers' DT_VCENTER and DT_BOTTOM work, and DT_NOPREFIX
    // shows an ampersand as itself. Text too long for its area ends in an ellipsis.
    DrawTextA(dc, value.c_str(), -1, &area, format | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, previous);
}

void ViewPainter::paint(HDC dc, const RECT& dirty, const ShownState& state, int pressedButton)
{
    fill(dc, dirty, _description.background);
    // Groups come first because their filled boxes would cover the texts and controls placed
    // inside them.
    for (const ViewGroup& group : _description.groups) {
        if (meets(dirty, toRect(group.area))) {
            paintGroup(dc, group);
        }
    }
    for (const ViewText& label : _description.labels) {
        if (meets(dirty, toRect(label.area))) {
            paintLabel(dc, label);
        }
    }
    for (size_t i = 0; i < _description.controls.size(); ++i) {
        if (!meets(dirty, controlBounds(i))) {
            continue;
        }
        const ViewControl& control = _description.controls[i];
        // A state with fewer values than there are controls is allowed: the rest show their
        // initial value.
        const double value = i < state.values.size() ? state.values[i] : control.initial;
        switch (control.kind) {
        case ViewControl::Kind::Knob:
            paintKnob(dc, control, value);
            break;
        case ViewControl::Kind::Choice:
            paintChoice(dc, control, value);
            break;
        case ViewControl::Kind::Display:
            paintDisplay(dc, control, value);
            break;
        }
        if (control.rangeArea.width > 0) {
            paintRange(dc, control);
        }
    }
    for (size_t i = 0; i < _description.buttons.size(); ++i) {
        if (meets(dirty, buttonBounds(i))) {
            // With pressedButton at -1 no index matches and no button is lit.
            paintButton(dc, _description.buttons[i], static_cast<int>(i) == pressedButton);
        }
    }
    for (size_t i = 0; i < _description.meters.size(); ++i) {
        if (meets(dirty, meterBounds(i))) {
            paintMeter(dc, _description.meters[i], state);
        }
    }
    for (size_t i = 0; i < _description.notes.size(); ++i) {
        if (meets(dirty, noteBounds(i))) {
            paintNote(dc, _description.notes[i], state.note);
        }
    }
}

// Joins the parts the control is drawn in. UnionRect ignores empty rectangles, so a part without
// an area doesn't stretch the result. The index is not checked.
RECT ViewPainter::controlBounds(size_t index) const
{
    const ViewControl& c = _description.controls[index];
    RECT bounds = toRect(c.area);
    const RECT label = toRect(c.labelArea);
    const RECT value = toRect(c.valueArea);
    UnionRect(&bounds, &bounds, &label);
    UnionRect(&bounds, &bounds, &value);
    if (c.rangeArea.width > 0) {
        const RECT range = toRect(c.rangeArea);
        UnionRect(&bounds, &bounds, &range);
    }
    return bounds;
}

RECT ViewPainter::buttonBounds(size_t index) const
{
    return toRect(_description.buttons[index].area);
}

RECT ViewPainter::meterBounds(size_t index) const
{
    const ViewMeter& m = _description.meters[index];
    RECT bounds = toRect(m.area);
    // Counted even when the label is empty. Its 2 extra pixels above and below also cover the
    // value text, which paintMeter lets stand out of the bar by as much.
    const RECT label = meterLabelBox(m);
    UnionRect(&bounds, &bounds, &label);
    return bounds;
}

RECT ViewPainter::noteBounds(size_t index) const
{
    return toRect(_description.notes[index].area);
}

std::string ViewPainter::noteText(int note)
{
    // Must come before the table lookup, since a negative note would index outside it. For 69, 69
    // % 12 = 9 picks "A" and 69 / 12 - 1 = 4 the octave; note 0 reads "C-1 (0)".
    if (note < 0 || note > 127) {
        return "-";
    }
    static const char* const names[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    // MIDI note 60 is C4.
    return std::string(names[note % 12]) + std::to_string(note / 12 - 1) + " (" + std::to_string(note) + ")";
}

void ViewPainter::box(HDC dc, const RECT& r, COLORREF inside, int corner)
{
    SetDCBrushColor(dc, inside);
    SetDCPenColor(dc, _track);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(DC_BRUSH));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(DC_PEN));
    RoundRect(dc, r.left, r.top, r.right, r.bottom, corner, corner);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
}

void ViewPainter::paintGroup(HDC dc, const ViewGroup& group)
{
    const RECT r = toRect(group.area);
    box(dc, r, _panel, 10);
    if (!group.title.empty()) {
        RECT title{r.left + 12, r.top + 6, r.right - 12, r.top + 6 + kTextLine + 2};
        text(dc, group.title, title, DT_LEFT | DT_VCENTER, _description.foreground, kValueSize, true);
    }
}

void ViewPainter::paintLabel(HDC dc, const ViewText& label)
{
    // Labels of 16 pixels and more are bold, as headings.
    text(dc, label.text, toRect(label.area), DT_LEFT | DT_VCENTER, _description.foreground, label.size,
         label.size >= 16);
}

void ViewPainter::paintKnob(HDC dc, const ViewControl& control, double value)
{
    // Both pens are made when the first knob is painted and kept for later ones, so testing one of
    // them is enough.
    if (_valuePen == nullptr) {
        _valuePen = CreatePen(PS_SOLID, 4, _description.accent);
        _trackPen = CreatePen(PS_SOLID, 4, _track);
    }
    const ViewRect& a = control.area;
    const int cx = a.x + a.width / 2;
    const int cy = a.y + a.height / 2;
    // Leaves room inside the square for the outer half of the 4 pixel pen.
    const int ring = a.width / 2 - 3;
    // Arc takes only the direction of these points from the centre. At this distance rounding to
    // whole pixels turns the end by less than a tenth of a degree; on the small ring itself it
    // would show as jumps.
    const double far = 1000.0;  // arc ends are given as points on far radials
    HGDIOBJ oldPen = SelectObject(dc, _trackPen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    const POINT right = radial(cx, cy, far, kArcStart - kArcSweep);
    const POINT left = radial(cx, cy, far, kArcStart);
    // Arc draws counterclockwise by default, so the track starts at the right end and runs over
    // the top to the left one. Swapped ends would draw the gap at the bottom instead.
    Arc(dc, cx - ring, cy - ring, cx + ring, cy + ring, right.x, right.y, left.x, left.y);

    const double p = ControlScale::position(control, value);
    // Position 0 points to 225 degrees, 0.5 to 90 (straight up) and 1 to -45.
    const double end = kArcStart - kArcSweep * p;
    const POINT tip = radial(cx, cy, far, end);
    // Arc draws a whole ellipse when both ends coincide, so a knob at its minimum would look full.
    // Below 0.004, about one degree of the sweep, no value arc is drawn.
    if (p > 0.004 && (tip.x != left.x || tip.y != left.y)) {
        SelectObject(dc, _valuePen);
        Arc(dc, cx - ring, cy - ring, cx + ring, cy + ring, tip.x, tip.y, left.x, left.y);
    }

    const int body = ring - 7;
    SetDCBrushColor(dc, mix(_panel, _description.foreground, 0.08));
    SetDCPenColor(dc, _track);
    SelectObject(dc, GetStockObject(DC_BRUSH));
    SelectObject(dc, GetStockObject(DC_PEN));
    // GDI leaves out the right and bottom edges of the bounding box; the added pixel keeps the
    // disc centred on cx, cy.
    Ellipse(dc, cx - body, cy - body, cx + body + 1, cy + body + 1);
    SetDCPenColor(dc, _description.foreground);
    const POINT from = radial(cx, cy, body * 0.25, end);
    const POINT to = radial(cx, cy, body - 2, end);
    MoveToEx(dc, from.x, from.y, nullptr);
    LineTo(dc, to.x, to.y);
    // Also takes the painter's own pens out of the DC, which must happen before the destructor
    // deletes them.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);

    text(dc, control.label, toRect(control.labelArea), DT_CENTER | DT_VCENTER, _dim, kLabelSize, false);
    text(dc, control.format.text(value), toRect(control.valueArea), DT_CENTER | DT_VCENTER, _description.foreground,
         kValueSize, true);
}

void ViewPainter::paintChoice(HDC dc, const ViewControl& control, double value)
{
    text(dc, control.label, toRect(control.labelArea), DT_LEFT | DT_BOTTOM, _dim, kLabelSize, false);
    const RECT area = toRect(control.area);
    box(dc, area, mix(_panel, _description.foreground, 0.08), 6);
    // Up and down marks on the right: the wheel and a vertical drag change the choice.
    SetDCBrushColor(dc, _description.accent);
    SetDCPenColor(dc, _description.accent);
    const int mx = area.right - 11;
    const int my = (area.top + area.bottom) / 2;
    const POINT up[3] = {{mx - 4, my - 2}, {mx + 4, my - 2}, {mx, my - 6}};
    const POINT down[3] = {{mx - 4, my + 2}, {mx + 4, my + 2}, {mx, my + 6}};
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(DC_BRUSH));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(DC_PEN));
    Polygon(dc, up, 3);
    Polygon(dc, down, 3);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);

    // The formatted number stands unless an item's value equals the value exactly; a spin, having
    // no items, always shows the number. If two items share a value, the later one's text is
    // shown.
    std::string shown = control.format.text(value);
    for (const ChoiceItem& item : control.items) {
        if (item.value == value) {
            shown = item.text;
        }
    }
    // Ends 20 pixels before the right edge, clear of the marks, whose left corners lie 15 pixels
    // from it.
    RECT inner{area.left + 8, area.top, area.right - 20, area.bottom};
    text(dc, shown, inner, DT_LEFT | DT_VCENTER, _description.foreground, kValueSize, true);
}

void ViewPainter::paintDisplay(HDC dc, const ViewControl& control, double value)
{
    const RECT area = toRect(control.area);
    box(dc, area, _panel, 6);
    // The label and the value share this rectangle, one aligned to its left and the other to its
    // right.
    RECT label{area.left + 8, area.top, area.right - 8, area.bottom};
    text(dc, control.label, label, DT_LEFT | DT_VCENTER, _dim, kLabelSize, false);
    text(dc, control.format.text(value), label, DT_RIGHT | DT_VCENTER, _description.accent, kValueSize, true);
}

void ViewPainter::paintRange(HDC dc, const ViewControl& control)
{
    const UINT align = control.kind == ViewControl::Kind::Knob ? DT_CENTER : DT_LEFT;
    text(dc, control.format.range(control.minimum, control.maximum), toRect(control.rangeArea), align | DT_VCENTER,
         mix(_dim, _description.background, 0.3), kRangeSize, false);
}

void ViewPainter::paintButton(HDC dc, const ViewButton& button, bool pressed)
{
    const RECT area = toRect(button.area);
    box(dc, area, pressed ? _description.accent : mix(_panel, _description.foreground, 0.08), 6);
    text(dc, button.label, area, DT_CENTER | DT_VCENTER, pressed ? _description.background : _description.foreground,
         kValueSize, false);
}

void ViewPainter::paintMeter(HDC dc, const ViewMeter& meter, const ShownState& state)
{
    if (!meter.label.empty()) {
        text(dc, meter.label, meterLabelBox(meter), DT_RIGHT | DT_VCENTER, _dim, kLabelSize, false);
    }
    const RECT bar = toRect(meter.area);
    double level = 0.0;
    std::string shown;
    if (meter.source == MeterSource::Breath) {
        level = state.breath / 127.0;
        shown = std::to_string(state.breath);
    } else {
        const bool silent = state.peakDb == ShownState::kSilentDb;
        // Maps -60 dB to 0 and 0 dB to 1: -15 dB gives 45 / 60 = 0.75, which lights 75 pixels of a
        // 100 pixel bar. Levels above 0 dB exceed 1 and are clamped below, where the bar is full
        // and turns red.
        level = silent ? 0.0 : (state.peakDb - kMeterFloorDb) / static_cast<double>(-kMeterFloorDb);
        shown = silent ? "silent" : std::to_string(state.peakDb) + " dB";
    }
    level = std::clamp(level, 0.0, 1.0);
    fill(dc, bar, _track);
    RECT lit = bar;
    lit.right = bar.left + static_cast<int>(std::lround(level * (bar.right - bar.left)));
    if (lit.right > lit.left) {
        const bool over = meter.source == MeterSource::Peak && state.peakDb > 0;
        fill(dc, lit, over ? RGB(230, 70, 60) : _description.accent);
    }
    RECT value{bar.left + 4, bar.top - 2, bar.right - 4, bar.bottom + 2};
    // The text follows the bar's height but never drops under 8 pixels.
    text(dc, shown, value, DT_RIGHT | DT_VCENTER, _description.foreground, std::max(8, meter.area.height - 3), false);
}

void ViewPainter::paintNote(HDC dc, const ViewNoteDisplay& note, int value)
{
    const RECT area = toRect(note.area);
    box(dc, area, _panel, 6);
    RECT label{area.left + 8, area.top, area.left + 8 + 40, area.bottom};
    text(dc, note.label, label, DT_LEFT | DT_VCENTER, _dim, kLabelSize, false);
    // Starts where the label's 40 pixels end, so the note's name can't run into the label.
    RECT shown{area.left + 48, area.top, area.right - 8, area.bottom};
    text(dc, noteText(value), shown, DT_RIGHT | DT_VCENTER, _description.accent, std::max(10, note.area.height - 12),
         true);
}

}  // namespace Zuna
}  // namespace korvex
