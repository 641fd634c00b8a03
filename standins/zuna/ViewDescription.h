// A view's description file read into plain data: the view's size and colours, its
// texts, groups, meters, note displays and controls, each checked as it is read.
//
// The file is XML (read with libxml2); its vocabulary is that of
// data/zuna/ZunaSetup.xml: a root <view width height [background foreground accent
// font]> holding <label>, <meter>, <note>, <group> (whose children are placed from
// the group's corner) and the controls <knob> and <choice>. A file that is missing,
// not a regular file, larger than kMaxFileSize, not well-formed, or that names an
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

// A shown number: value * scale with a number of decimals between a prefix and a
// suffix, as the file's format="...%.Nf..." asks ("%%" is a percent sign).
struct ValueFormat {
    std::string prefix;
    std::string suffix;
    int decimals = 2;
    double scale = 1.0;

    std::string text(double value) const;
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

struct ViewControl {
    enum class Kind { Knob, Choice };

    Kind kind;
    std::string param;  // the parameter it edits, by the name the view binds to
    std::string label;
    ViewRect area;       // the knob's square or the choice's box
    ViewRect labelArea;  // the label's line: under a knob, above a choice
    ViewRect valueArea;  // the value's line under a knob; a choice's box
    ViewRect hitArea;    // where gestures reach it: the area with its label and value
    double minimum;
    double maximum;
    double initial;     // shown until the view is registered
    double step;        // 0: continuous
    bool logTaper;
    ValueFormat format;
    std::vector<ChoiceItem> items;  // choices only, in the file's order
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
    std::vector<ViewText> labels;
    std::vector<ViewGroup> groups;
    std::vector<ViewMeter> meters;
    std::vector<ViewNoteDisplay> notes;
    std::vector<ViewControl> controls;
};

}  // namespace Zuna
}  // namespace korvex
