// Draws a view's elements with GDI: the background, group frames, texts, knobs,
// choices and spins with their labels, values and ranges, value displays, buttons,
// level meters and note displays. Knows where
// each element's pixels lie, so that a view invalidates only what changed.
//
// Application thread (the thread that paints the view's window). The painter owns the
// fonts and pens it makes and deletes them with itself.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "ViewDescription.h"

namespace korvex {
namespace Zuna {

// What a view shows at one moment.
struct ShownState {
    std::vector<double> values;  // per control, in the description's order
    int breath = 0;              // 0 .. 127
    int note = -1;               // -1: none
    int peakDb = kSilentDb;      // output peak in whole decibels, kSilentDb below the scale

    static constexpr int kSilentDb = -61;
    static int decibels(float peak);
};

class ViewPainter {
public:
    explicit ViewPainter(const ViewDescription& description);
    ~ViewPainter();
    ViewPainter(const ViewPainter&) = delete;
    ViewPainter& operator=(const ViewPainter&) = delete;

    // Paints every element that meets dirty (client coordinates); the button pressed
    // (-1: none) is drawn lit.
    void paint(HDC dc, const RECT& dirty, const ShownState& state, int pressedButton = -1);

    // Where the element's pixels lie, to invalidate it.
    RECT controlBounds(size_t control) const;
    RECT buttonBounds(size_t button) const;
    RECT meterBounds(size_t meter) const;
    RECT noteBounds(size_t note) const;

    // The text a note display shows: "A4 (69)", "-" for none.
    static std::string noteText(int note);

private:
    HFONT font(int size, bool bold);
    void paintGroup(HDC dc, const ViewGroup& group);
    void paintLabel(HDC dc, const ViewText& label);
    void paintKnob(HDC dc, const ViewControl& control, double value);
    void paintChoice(HDC dc, const ViewControl& control, double value);
    void paintDisplay(HDC dc, const ViewControl& control, double value);
    void paintRange(HDC dc, const ViewControl& control);
    void paintButton(HDC dc, const ViewButton& button, bool pressed);
    void paintMeter(HDC dc, const ViewMeter& meter, const ShownState& state);
    void paintNote(HDC dc, const ViewNoteDisplay& note, int value);
    void text(HDC dc, const std::string& text, RECT area, UINT format, COLORREF colour, int size, bool bold);
    void fill(HDC dc, const RECT& area, COLORREF colour);
    // A rounded box filled with inside, outlined in the track colour.
    void box(HDC dc, const RECT& area, COLORREF inside, int corner);

    struct CachedFont {
        int size;
        bool bold;
        HFONT font;
    };

    const ViewDescription& _description;
    COLORREF _panel;  // group and box fills
    COLORREF _track;  // the unlit part of knobs and meters
    COLORREF _dim;    // labels
    std::vector<CachedFont> _fonts;
    HPEN _valuePen = nullptr;
    HPEN _trackPen = nullptr;
};

}  // namespace Zuna
}  // namespace korvex
