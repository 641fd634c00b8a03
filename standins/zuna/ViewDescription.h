// A view's description file read into plain data: the view's size and colours, its
// texts, groups, meters, note displays, value displays, controls and buttons, each
// checked as it is read.
//
// The file is XML (read with libxml2); its vocabulary is that of
// data/zuna/ZunaSetup.xml and data/gui/ZefConfiguration.xml: a root <view width height
// [background foreground accent font ranges]> holding <label>, <meter>, <note>,
// <display> (a value shown, not edited), <group> (whose children are placed from the
// group's corner), the controls <knob>, <choice> and <spin> (a stepped number in a box:
// a choice without items), and the buttons <button> (sends one value to its parameter)
// and <filebutton> (asks for a file and sends a command with its path). ranges="shown"
// puts each knob's and spin's range under it. A file that is missing, not a regular
// file, larger than kMaxFileSize, not well-formed, declares entities, or that names an
// unknown element or attribute, lacks a required attribute, gives a number that does
// not read whole, a range, default or step that does not fit, or puts anything
// outside the view is refused as a whole. What the controls' parameter names mean is
// not checked here; the view that binds them does that.
//
// Pure data and a pure function of the file: safe on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korvex {
namespace Zuna {

struct ViewRect {
    int x;
    int y;
    int width;
    int height;

    bool contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

// A shown number: value * scale + offset with a number of decimals between a prefix
// and a suffix, as the file's format="...%.Nf..." asks ("%%" is a percent sign).
struct ValueFormat {
    std::string prefix;
    std::string suffix;
    int decimals = 2;
    double scale = 1.0;
    double offset = 0.0;

    std::string text(double value) const;
    // The number alone, without prefix and suffix.
    std::string number(double value) const;
    // "lo – hi" with the prefix before and the suffix after both.
    std::string range(double lo, double hi) const;
};

struct ViewText {
    ViewRect area;
    int size;  // font height in pixels
    std::string text;
};

struct ViewGroup {
    ViewRect area;
    std::string title;
};

enum class MeterSource { Breath, Peak };

struct ViewMeter {
    ViewRect area;
    MeterSource source;
    std::string label;  // drawn left of the bar
};

struct ViewNoteDisplay {
    ViewRect area;
    std::string label;
};

struct ChoiceItem {
    double value;
    std::string text;
};

// A control edits a value; a display (Kind::Display) only shows one: gestures never
// reach it (its hit area is empty). A spin is a choice without items.
struct ViewControl {
    enum class Kind { Knob, Choice, Display };

    Kind kind;
    std::string param;  // the parameter it edits, by the name the view binds to
    std::string label;
    ViewRect area;       // the knob's square or the choice's box
    ViewRect labelArea;  // the label's line: under a knob, above a choice
    ViewRect valueArea;  // the value's line under a knob; a choice's box
    ViewRect hitArea;    // where gestures reach it: the area with its label and value
    ViewRect rangeArea;  // the range's line under it; empty unless the view shows ranges
    double minimum;
    double maximum;
    double initial;     // shown until the view is registered
    double step;        // 0: continuous
    bool logTaper;
    ValueFormat format;
    std::vector<ChoiceItem> items;  // choices only, in the file's order
};

// A button: pressing and releasing the left button over it presses it. Either it sends
// value to its parameter, or (a file button, command set) it asks for a file of the
// extension in an open or save dialog titled title and sends command with the path.
struct ViewButton {
    ViewRect area;
    std::string label;
    std::string param;  // a parameter button's parameter, by the name the view binds to
    double value = 0.0;
    std::string command;  // a file button's command
    std::string title;
    std::string extension;  // without the dot
    bool saves = false;     // a save dialog (else an open dialog)
};

class ViewDescription {
public:
    static constexpr size_t kMaxFileSize = 1 << 20;
    static constexpr int kMaxElements = 256;
    static constexpr int kMaxSide = 4096;

    // Reads the file at path (UTF-8). False, with a line in error saying why, when the
    // file is refused; out is then unspecified.
    static bool load(const std::string& path, ViewDescription& out, std::string& error);
    // The same for a file's bytes.
    static bool parse(const char* data, size_t size, ViewDescription& out, std::string& error);

    std::string name;
    int width = 0;
    int height = 0;
    uint32_t background = 0;  // 0x00bbggrr, as COLORREF
    uint32_t foreground = 0;
    uint32_t accent = 0;
    std::string font;
    bool showRanges = false;
    std::vector<ViewText> labels;
    std::vector<ViewGroup> groups;
    std::vector<ViewMeter> meters;
    std::vector<ViewNoteDisplay> notes;
    std::vector<ViewControl> controls;
    std::vector<ViewButton> buttons;
};

}  // namespace Zuna
}  // namespace korvex
