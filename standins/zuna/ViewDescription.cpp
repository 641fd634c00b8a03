/*
 * Turns an XML view file into a ViewDescription and formats parameter values as text. load reads
 * the file and hands its bytes to parse, which checks the XML and starts a Reader at the root; the
 * Reader walks the elements and appends to the description, reading attributes through an
 * Attributes object per element. They share one error string in which empty means no fault so far,
 * so it has to be cleared before a Reader starts. The description is meaningful only when true is
 * returned, since a failed read can leave it partly filled.
 */
#include "ViewDescription.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <memory>

namespace korvex {
namespace Zuna {

namespace {

// Room of a knob's label and value lines, centred under the knob: wider than the knob
// so that a label of two words fits, narrower than the knobs' spacing.
constexpr int kKnobTextWidth = 100;
constexpr int kTextLine = 15;
constexpr int kDefaultTextSize = 12;

const char* nameOf(const xmlNode* node)
{
    return reinterpret_cast<const char*>(node->name);
}

bool isNamed(const xmlNode* node, const char* name)
{
    return std::strcmp(nameOf(node), name) == 0;
}

// Reads the attributes of one element; the first fault is kept in error, and every
// later read answers a harmless value, so a caller checks ok() once per element.
class Attributes {
public:
    // Unknown names are refused before a value is read, so a misspelt optional attribute is
    // reported instead of silently taking its fallback. allowed is used only here and need not
    // outlive the call.
    Attributes(const xmlNode* node, std::initializer_list<const char*> allowed, std::string& error)
        : _node(node), _error(error)
    {
        for (const xmlAttr* a = node->properties; a != nullptr; a = a->next) {
            const char* name = reinterpret_cast<const char*>(a->name);
            if (std::none_of(allowed.begin(), allowed.end(),
                             [name](const char* known) { return std::strcmp(known, name) == 0; })) {
                fail(name, "is not an attribute of this element");
                return;
            }
        }
    }

    bool ok() const { return _error.empty(); }

    bool has(const char* name) const { return xmlHasProp(_node, reinterpret_cast<const xmlChar*>(name)) != nullptr; }

    // A null fallback makes the attribute required. An attribute that is present but empty gives
    // an empty string, not the fallback.
    std::string text(const char* name, const char* fallback = nullptr)
    {
        xmlChar* value = xmlGetProp(_node, reinterpret_cast<const xmlChar*>(name));
        if (value == nullptr) {
            if (fallback == nullptr) {
                fail(name, "is missing");
                return std::string();
            }
            return fallback;
        }
        // xmlGetProp returns an allocated copy that the caller owns, so it is copied and then
        // released with libxml2's own function.
        std::string result(reinterpret_cast<const char*>(value));
        xmlFree(value);
        return result;
    }

    int integer(const char* name, int minimum, int maximum, const int* fallback = nullptr)
    {
        // Starting at the minimum means a failed read still returns a value within the limits. A
        // fallback goes through the range test too.
        int value = minimum;
        if (read(name, fallback, value) && (value < minimum || value > maximum)) {
            fail(name, "is out of range");
            return minimum;
        }
        return value;
    }

    double number(const char* name, const double* fallback = nullptr)
    {
        double value = 0.0;
        // from_chars reads "inf" and "nan" as numbers. A NaN would pass later tests such as
        // default below min, because its comparisons are false, so it is stopped here.
        if (read(name, fallback, value) && !std::isfinite(value)) {
            fail(name, "is not a finite number");
            return 0.0;
        }
        return value;
    }

    uint32_t colour(const char* name, uint32_t fallback)
    {
        if (!has(name)) {
            return fallback;
        }
        const std::string t = text(name);
        unsigned rgb = 0;
        // The length test comes first, so the first character and the six digits exist. A
        // character that is not hexadecimal stops from_chars early: in "#12g456" ptr ends at the
        // g.
        if (t.size() != 7 || t[0] != '#' ||
            std::from_chars(t.data() + 1, t.data() + 7, rgb, 16).ptr != t.data() + 7) {
            fail(name, "is not a colour #rrggbb");
            return fallback;
        }
        // #rrggbb to COLORREF 0x00bbggrr
        return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
    }

    void fail(const char* name, const char* why)
    {
        if (ok()) {
            _error = std::string("<") + nameOf(_node) + "> line " + std::to_string(_node->line) + ": " + name +
                     " " + why;
        }
    }

private:
    // The attribute's whole text as a number (the fallback when it is absent and one is
    // given); false, with the fault kept, when it does not read.
    template <typename T>
    bool read(const char* name, const T* fallback, T& value)
    {
        if (fallback != nullptr && !has(name)) {
            value = *fallback;
            return true;
        }
        const std::string t = text(name);
        if (!ok()) {
            return false;
        }
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
        // The end test refuses trailing characters such as the px in "40px", and from_chars skips
        // no leading spaces.
        if (t.empty() || ec != std::errc() || end != t.data() + t.size()) {
            fail(name, "is not a number");
            return false;
        }
        return true;
    }

    const xmlNode* _node;
    std::string& _error;
};

// "...%.Nf..." with "%%" for a percent sign: exactly one conversion, N from 0 to 6.
bool readFormat(const std::string& text, ValueFormat& format)
{
    bool converted = false;
    std::string* part = &format.prefix;
    format.prefix.clear();
    format.suffix.clear();
    // For "Gain %.1f dB" the prefix is "Gain ", decimals is 1 and the suffix is " dB". The part
    // pointer moves from prefix to suffix once the conversion has been read.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            *part += text[i];
            continue;
        }
        // Tested before the conversion, so "%.0f%%" ends in a plain percent sign, and "%%" may
        // also stand ahead of the number.
        if (i + 1 < text.size() && text[i + 1] == '%') {
            *part += '%';
            ++i;
            continue;
        }
        // The length test guards the three characters read after it. A second conversion is
        // refused, as is a percent sign that starts nothing known.
        if (converted || i + 3 >= text.size() || text[i + 1] != '.' || text[i + 2] < '0' || text[i + 2] > '6' ||
            text[i + 3] != 'f') {
            return false;
        }
        format.decimals = text[i + 2] - '0';
        converted = true;
        part = &format.suffix;
        i += 3;
    }
    return converted;
}

// One Reader serves one document: the element count runs on across groups and is not reset. A read
// method that fails sets the error and returns false, and the walk stops there.
class Reader {
public:
    explicit Reader(ViewDescription& out, std::string& error) : _out(out), _error(error) {}

    bool readView(const xmlNode* root)
    {
        if (root == nullptr || root->type != XML_ELEMENT_NODE || !isNamed(root, "view")) {
            _error = "the root element is not <view>";
            return false;
        }
        Attributes a(root,
                     {"name", "version", "width", "height", "background", "foreground", "accent", "font", "ranges"},
                     _error);
        _out.name = a.text("name", "");
        const int one = 1;
        if (a.integer("version", 1, 1, &one) != 1) {
            return false;
        }
        // The size must be known before the children are read, because area checks elements
        // against it. showRanges is needed early for a similar reason: it decides whether controls
        // get a rangeArea.
        _out.width = a.integer("width", 1, ViewDescription::kMaxSide);
        _out.height = a.integer("height", 1, ViewDescription::kMaxSide);
        _out.background = a.colour("background", 0x000000);
        _out.foreground = a.colour("foreground", 0xFFFFFF);
        // The defaults are already in COLORREF order: 0x00C0FF is red 0xFF, green 0xC0, blue 0,
        // which a file would write as #ffc000.
        _out.accent = a.colour("accent", 0x00C0FF);
        _out.font = a.text("font", "DejaVu Sans");
        const std::string ranges = a.text("ranges", "hidden");
        _out.showRanges = ranges == "shown";
        if (a.ok() && !_out.showRanges && ranges != "hidden") {
            a.fail("ranges", "is neither shown nor hidden");
        }
        if (!a.ok()) {
            return false;
        }
        return readChildren(root, 0, 0, true);
    }

private:
    // dx and dy are the corner that the children's x and y count from. readGroup passes false for
    // groupsAllowed, so groups do not nest and the recursion goes one level deep.
    bool readChildren(const xmlNode* parent, int dx, int dy, bool groupsAllowed)
    {
        for (const xmlNode* node = parent->children; node != nullptr; node = node->next) {
            if (node->type == XML_TEXT_NODE && xmlIsBlankNode(node)) {
                continue;
            }
            if (node->type == XML_COMMENT_NODE) {
                continue;
            }
            if (node->type != XML_ELEMENT_NODE) {
                _error = "line " + std::to_string(node->line) + ": text or markup where an element belongs";
                return false;
            }
            // Counts elements at the top level and inside groups, with the group itself. The items
            // of a choice are not counted, as readChoice walks them itself.
            if (++_elements > ViewDescription::kMaxElements) {
                _error = "more than " + std::to_string(ViewDescription::kMaxElements) + " elements";
                return false;
            }
            bool ok = false;
            if (isNamed(node, "label")) {
                ok = readLabel(node, dx, dy);
            } else if (isNamed(node, "meter")) {
                ok = readMeter(node, dx, dy);
            } else if (isNamed(node, "note")) {
                ok = readNote(node, dx, dy);
            } else if (isNamed(node, "knob")) {
                ok = readKnob(node, dx, dy);
            } else if (isNamed(node, "choice")) {
                ok = readChoice(node, dx, dy);
            } else if (isNamed(node, "spin")) {
                ok = readSpin(node, dx, dy);
            } else if (isNamed(node, "display")) {
                ok = readDisplay(node, dx, dy);
            } else if (isNamed(node, "button")) {
                ok = readButton(node, dx, dy);
            } else if (isNamed(node, "filebutton")) {
                ok = readFileButton(node, dx, dy);
            } else if (isNamed(node, "group") && groupsAllowed) {
                ok = readGroup(node);
            } else {
                _error = "line " + std::to_string(node->line) + ": <" + nameOf(node) + "> is not an element here";
            }
            if (!ok) {
                return false;
            }
        }
        return true;
    }

    // Reads x, y, width and height (or size for both), placed from (dx, dy), and checks
    // that the rectangle lies inside the view.
    ViewRect area(Attributes& a, int dx, int dy, bool square = false)
    {
        const int side = ViewDescription::kMaxSide;
        ViewRect r{};
        r.x = dx + a.integer("x", 0, side);
        r.y = dy + a.integer("y", 0, side);
        if (square) {
            r.width = r.height = a.integer("size", 1, side);
        } else {
            r.width = a.integer("width", 1, side);
            r.height = a.integer("height", 1, side);
        }
        // The sums include the group's corner: in a view 400 wide, a group at 300 holding a knob
        // at x 80 with size 40 reaches 420 and is refused. An element may reach outside its group,
        // since the check is against the view.
        if (a.ok() && (r.x + r.width > _out.width || r.y + r.height > _out.height)) {
            a.fail("x", "puts the element outside the view");
        }
        return r;
    }

    bool readLabel(const xmlNode* node, int dx, int dy)
    {
        Attributes a(node, {"x", "y", "width", "height", "size", "text"}, _error);
        ViewText label{};
        label.area = area(a, dx, dy);
        label.size = a.integer("size", 6, 96, &kDefaultTextSize);
        label.text = a.text("text");
        // Appended before the result is known; a fault still makes the whole read return false.
        _out.labels.push_back(label);
        return a.ok() && noChildren(node);
    }

    bool readMeter(const xmlNode* node, int dx, int dy)
    {
        Attributes a(node, {"x", "y", "width", "height", "source", "label"}, _error);
        ViewMeter meter{};
        meter.area = area(a, dx, dy);
        const std::string source = a.text("source");
        if (source == "breath") {
            meter.source = MeterSource::Breath;
        } else if (source == "peak") {
            meter.source = MeterSource::Peak;
        } else {
            a.fail("source", "is neither breath nor peak");
        }
        meter.label = a.text("label", "");
        _out.meters.push_back(meter);
        return a.ok() && noChildren(node);
    }

    bool readNote(const xmlNode* node, int dx, int dy)
    {
        Attributes a(node, {"x", "y", "width", "height", "label"}, _error);
        ViewNoteDisplay note{};
        note.area = area(a, dx, dy);
        note.label = a.text("label", "");
        _out.notes.push_back(note);
        return a.ok() && noChildren(node);
    }

    bool readGroup(const xmlNode* node)
    {
        Attributes a(node, {"x", "y", "width", "height", "title"}, _error);
        ViewGroup group{};
        group.area = area(a, 0, 0);
        group.title = a.text("title", "");
        if (!a.ok()) {
            return false;
        }
        _out.groups.push_back(group);
        return readChildren(node, group.area.x, group.area.y, false);
    }

    // The parts every control shares, and the range checks that follow from them.
    bool readControl(Attributes& a, ViewControl& c, const char* defaultFormat = "%.2f")
    {
        // The caller must have set minimum, maximum, initial and step, and logTaper for a knob,
        // before calling, because the tests below read them.
        c.param = a.text("param");
        c.label = a.text("label");
        const double noScale = 1.0;
        const double noOffset = 0.0;
        c.format.scale = a.number("scale", &noScale);
        c.format.offset = a.number("offset", &noOffset);
        const std::string format = a.text("format", defaultFormat);
        if (a.ok() && !readFormat(format, c.format)) {
            a.fail("format", "is not text with one %.Nf (N from 0 to 6)");
        }
        // A scale of 0 would show the offset alone for every value. A negative scale is accepted.
        if (a.ok() && (c.format.scale == 0.0)) {
            a.fail("scale", "is 0");
        }
        if (a.ok() && !(c.minimum < c.maximum)) {
            a.fail("max", "is not above min");
        }
        if (a.ok() && (c.initial < c.minimum || c.initial > c.maximum)) {
            a.fail("default", "is outside the range");
        }
        // With min 0 and max 10, a step of 0 (continuous) or 10 passes, and 11 does not.
        if (a.ok() && (c.step < 0.0 || c.step > c.maximum - c.minimum)) {
            a.fail("step", "does not fit the range");
        }
        if (a.ok() && c.logTaper && !(c.minimum > 0.0)) {
            a.fail("taper", "log needs a range above 0");
        }
        return a.ok();
    }

    bool readKnob(const xmlNode* node, int dx, int dy)
    {
        Attributes a(node,
                     {"param", "x", "y", "size", "label", "min", "max", "default", "format", "scale", "offset", "taper",
                      "step", "steps"},
                     _error);
        ViewControl c{};
        c.kind = ViewControl::Kind::Knob;
        c.area = area(a, dx, dy, true);
        c.minimum = a.number("min");
        c.maximum = a.number("max");
        c.initial = a.number("default");
        const double continuous = 0.0;
        c.step = a.number("step", &continuous);
        if (a.has("steps")) {
            // So many positions from min to max, both included.
            const int positions = a.integer("steps", 2, 1 << 16);
            if (a.ok() && a.has("step")) {
                a.fail("steps", "and step are both given");
            }
            // For min 0, max 10 and 11 positions the step is 10 / 10 = 1. The lower limit of 2,
            // which integer also returns on a fault, keeps the divisor at 1 or more.
            c.step = (c.maximum - c.minimum) / (positions - 1);
        }
        const std::string taper = a.text("taper", "linear");
        c.logTaper = taper == "log";
        if (a.ok() && !c.logTaper && taper != "linear") {
            a.fail("taper", "is neither linear nor log");
        }
        if (!readControl(a, c) || !noChildren(node)) {
            return false;
        }
        // Centres the text under the knob: with x 50 and size 40, textX is 50 + 20 - 50 = 20 and
        // the lines run from 20 to 120.
        const int textX = c.area.x + c.area.width / 2 - kKnobTextWidth / 2;
        c.labelArea = ViewRect{textX, c.area.y + c.area.height + 1, kKnobTextWidth, kTextLine};
        c.valueArea = ViewRect{textX, c.labelArea.y + kTextLine, kKnobTextWidth, kTextLine};
        // Covers the knob and both text lines. A knob of size 40 gives a width of 100 and a height
        // of 71: the knob, a gap of 1 and two lines of 15. A knob wider than the text keeps its
        // own width.
        c.hitArea = ViewRect{std::min(c.area.x, textX), c.area.y, std::max(c.area.width, kKnobTextWidth),
                             c.area.height + 2 * kTextLine + 1};
        if (_out.showRanges) {
            c.rangeArea = ViewRect{textX, c.valueArea.y + kTextLine, kKnobTextWidth, kTextLine};
        }
        _out.controls.push_back(c);
        return true;
    }

    // A choice's or spin's label sits above its box, the range (when shown) below it.
    void placeBoxTexts(ViewControl& c)
    {
        // A box at y 40 gives 18: a label 15 high from y 22, then a gap of 3. A box at y 10 has
        // less room, so its label starts at 0 and is 7 high.
        const int above = std::min(c.area.y, kTextLine + 3);
        c.labelArea = ViewRect{c.area.x, c.area.y - above, c.area.width, above - 3};
        c.valueArea = c.area;
        c.hitArea = ViewRect{c.area.x, c.area.y - above, c.area.width, c.area.height + above};
        if (_out.showRanges) {
            c.rangeArea = ViewRect{c.area.x, c.area.y + c.area.height + 2, c.area.width, kTextLine};
        }
    }

    bool readSpin(const xmlNode* node, int dx, int dy)
    {
        Attributes a(node,
                     {"param", "x", "y", "width", "height", "label", "min", "max", "default", "step", "format", "scale",
                      "offset"},
                     _error);
        ViewControl c{};
        // A spin is stored as a Choice with no items, whereas readChoice insists on at least two,
        // so an empty items list tells them apart.
        c.kind = ViewControl::Kind::Choice;
        c.area = area(a, dx, dy);
        c.minimum = a.number("min");
        c.maximum = a.number("max");
        c.initial = a.number("default");
        const double one = 1.0;
        c.step = a.number("step", &one);
        // readControl accepts a step of 0 as continuous, which is not allowed for a spin, so it is
        // refused first.
        if (a.ok() && !(c.step > 0.0)) {
            a.fail("step", "is not above 0");
        }
        // Whole numbers unless the file says otherwise.
        if (!readControl(a, c, "%.0f") || !noChildren(node)) {
            return false;
        }
        placeBoxTexts(c);
        _out.controls.push_back(c);
        return true;
    }

    bool readDisplay(const xmlNode* node, int dx, int dy)
    {
        Attributes a(node, {"param", "x", "y", "width", "height", "label", "default", "format", "scale", "offset"},
                     _error);
        ViewControl c{};
        c.kind = ViewControl::Kind::Display;
        c.area = area(a, dx, dy);
        const double zero = 0.0;
        c.initial = a.number("default", &zero);
        // readControl is not used here because it requires min below max, and a display has a
        // single value for both.
        c.param = a.text("param");
        c.label = a.text("label", "");
        const double noScale = 1.0;
        c.format.scale = a.number("scale", &noScale);
        c.format.offset = a.number("offset", &zero);
        if (a.ok() && !readFormat(a.text("format", "%.2f"), c.format)) {
            a.fail("format", "is not text with one %.Nf (N from 0 to 6)");
        }
        if (!a.ok() || !noChildren(node)) {
            return false;
        }
        // Only shown: no range, and no gesture reaches it.
        c.minimum = c.maximum = c.initial;
        c.labelArea = c.area;
        c.valueArea = c.area;
        c.hitArea = ViewRect{c.area.x, c.area.y, 0, 0};
        _out.controls.push_back(c);
        return true;
    }

    bool readButton(const xmlNode* node, int dx, int dy)
    {
        Attributes a(node, {"param", "value", "x", "y", "width", "height", "label"}, _error);
        ViewButton b{};
        b.area = area(a, dx, dy);
        // command stays empty, and that is how ModelView::press tells a parameter button from a
        // file button.
        b.param = a.text("param");
        b.value = a.number("value");
        b.label = a.text("label");
        if (!a.ok() || !noChildren(node)) {
            return false;
        }
        _out.buttons.push_back(b);
        return true;
    }

    bool readFileButton(const xmlNode* node, int dx, int dy)
    {
        Attributes a(node, {"command", "dialog", "x", "y", "width", "height", "label", "title", "extension"}, _error);
        ViewButton b{};
        b.area = area(a, dx, dy);
        b.command = a.text("command");
        b.label = a.text("label");
        // The label has to be read first, as it becomes the title when none is given.
        b.title = a.text("title", b.label.c_str());
        b.extension = a.text("extension");
        const std::string dialog = a.text("dialog");
        b.saves = dialog == "save";
        if (a.ok() && !b.saves && dialog != "open") {
            a.fail("dialog", "is neither open nor save");
        }
        // An empty command would make this look like a parameter button.
        if (a.ok() && b.command.empty()) {
            a.fail("command", "is empty");
        }
        // ModelView::chooseFile builds the dialog's filter pattern from this text, so wildcards,
        // dots and separators are kept out. The cast matters because isalnum is undefined for
        // negative char values other than EOF.
        const bool plainExtension =
            !b.extension.empty() && b.extension.size() <= 16 &&
            std::all_of(b.extension.begin(), b.extension.end(), [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) != 0; });
        if (a.ok() && !plainExtension) {
            a.fail("extension", "is not 1 to 16 letters or digits");
        }
        if (!a.ok() || !noChildren(node)) {
            return false;
        }
        _out.buttons.push_back(b);
        return true;
    }

    bool readChoice(const xmlNode* node, int dx, int dy)
    {
        Attributes a(node, {"param", "x", "y", "width", "height", "label", "default"}, _error);
        ViewControl c{};
        c.kind = ViewControl::Kind::Choice;
        c.area = area(a, dx, dy);
        c.initial = a.number("default");
        // Item values are whole numbers, so two different ones are at least 1 apart and this step
        // passes the range test in readControl.
        c.step = 1.0;
        if (!a.ok()) {
            return false;
        }
        for (const xmlNode* item = node->children; item != nullptr; item = item->next) {
            if (item->type == XML_COMMENT_NODE || (item->type == XML_TEXT_NODE && xmlIsBlankNode(item))) {
                continue;
            }
            if (item->type != XML_ELEMENT_NODE || !isNamed(item, "item")) {
                _error = "line " + std::to_string(item->line) + ": a choice holds <item> elements only";
                return false;
            }
            Attributes ia(item, {"value", "text"}, _error);
            ChoiceItem entry{ia.number("value"), ia.text("text")};
            if (ia.ok() && entry.value != std::round(entry.value)) {
                ia.fail("value", "is not a whole number");
            }
            if (!ia.ok() || !noChildren(item)) {
                return false;
            }
            c.items.push_back(entry);
        }
        if (c.items.size() < 2) {
            _error = "line " + std::to_string(node->line) + ": a choice needs at least two items";
            return false;
        }
        // Items may come in any order: 3, 0, 1 gives a range of 0 to 3. This has to precede
        // readControl, which checks the default against the range. Items that all share one value
        // fail there, as max is not above min.
        const auto [low, high] = std::minmax_element(c.items.begin(), c.items.end(),
                                                     [](const ChoiceItem& x, const ChoiceItem& y) { return x.value < y.value; });
        c.minimum = low->value;
        c.maximum = high->value;
        if (!readControl(a, c)) {
            return false;
        }
        if (c.initial != std::round(c.initial)) {
            a.fail("default", "is not a whole number");
            return false;
        }
        placeBoxTexts(c);
        _out.controls.push_back(c);
        return true;
    }

    // Blank text and comments are allowed, so an element may be written over several lines and
    // still count as empty.
    bool noChildren(const xmlNode* node)
    {
        for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
            if (child->type == XML_COMMENT_NODE || (child->type == XML_TEXT_NODE && xmlIsBlankNode(child))) {
                continue;
            }
            _error = "line " + std::to_string(node->line) + ": <" + nameOf(node) + "> holds nothing";
            return false;
        }
        return true;
    }

    ViewDescription& _out;
    std::string& _error;
    int _elements = 0;
};

struct DocumentFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct ContextFree {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

}  // namespace

std::string ValueFormat::text(double value) const
{
    return prefix + number(value) + suffix;
}

std::string ValueFormat::range(double lo, double hi) const
{
    // Prefix and suffix appear once around both numbers, which are joined by an en dash in UTF-8,
    // as in "0.0 – 10.0 dB".
    return prefix + number(lo) + " \xE2\x80\x93 " + number(hi) + suffix;
}

std::string ValueFormat::number(double value) const
{
    char digits[64];
    double shown = value * scale + offset;
    // No "-0" for a value that rounds to zero.
    const double unit = std::pow(10.0, -decimals);
    // With two decimals unit is 0.01, so -0.004 becomes 0 and prints as "0.00" rather than
    // "-0.00".
    if (std::fabs(shown) < unit / 2) {
        shown = 0.0;
    }
    // snprintf stops at 63 characters and a null, so the text of a huge value is cut short instead
    // of running past digits.
    std::snprintf(digits, sizeof(digits), "%.*f", decimals, shown);
    return digits;
}

bool ViewDescription::load(const std::string& path, ViewDescription& out, std::string& error)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    // Reading a pipe or a device could block or never end, and st_size says nothing useful there.
    if (!S_ISREG(info.st_mode)) {
        error = path + ": not a regular file";
        return false;
    }
    // Checked before the buffer is allocated. The test for 0 or below comes first, so the cast to
    // unsigned never sees a negative size.
    if (info.st_size <= 0 || static_cast<uint64_t>(info.st_size) > kMaxFileSize) {
        error = path + ": empty or larger than " + std::to_string(kMaxFileSize) + " bytes";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    std::string bytes(static_cast<size_t>(info.st_size), '\0');
    // A file that has shrunk since stat gives fewer bytes than asked for, which counts as a failed
    // read.
    if (!file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        error = path + ": cannot be read";
        return false;
    }
    if (!parse(bytes.data(), bytes.size(), out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool ViewDescription::parse(const char* data, size_t size, ViewDescription& out, std::string& error)
{
    // out starts fresh, because the Reader appends to its lists. error is cleared because
    // Attributes::ok takes a non-empty string for a fault, and leftover text would make a good
    // file fail.
    out = ViewDescription();
    error.clear();
    if (data == nullptr || size == 0 || size > kMaxFileSize) {
        error = "no description";
        return false;
    }
    xmlInitParser();
    std::unique_ptr<xmlParserCtxt, ContextFree> context(xmlNewParserCtxt());
    if (!context) {
        error = "no memory for the XML parser";
        return false;
    }
    // No network, no external entities or DTD, no messages on standard error: the
    // outcome is the result alone.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    std::unique_ptr<xmlDoc, DocumentFree> doc(
        xmlCtxtReadMemory(context.get(), data, static_cast<int>(size), nullptr, nullptr, options));
    if (!doc || !context->wellFormed) {
        // The fault belongs to the context, so its text is copied while the context lives. libxml2
        // commonly ends messages with a newline, which is stripped.
        const xmlError* fault = xmlCtxtGetLastError(context.get());
        error = "not well-formed XML";
        if (fault != nullptr && fault->message != nullptr) {
            std::string message(fault->message);
            while (!message.empty() && message.back() == '\n') {
                message.pop_back();
            }
            error += " (line " + std::to_string(fault->line) + ": " + message + ")";
        }
        return false;
    }
    // No entity declarations: a reference in an attribute is expanded each time the
    // attribute is read, without the parser's limits, so a few kB of file could stand
    // for gigabytes of text. The vocabulary needs none.
    const xmlDtd* dtd = doc->intSubset;
    // intSubset is null when there is no DOCTYPE, and a DOCTYPE without entities is accepted. This
    // must stay ahead of the Reader, which reads the attributes.
    if (dtd != nullptr && (dtd->entities != nullptr || dtd->pentities != nullptr)) {
        error = "declares entities, which a description does not use";
        return false;
    }
    Reader reader(out, error);
    return reader.readView(xmlDocGetRootElement(doc.get()));
}

}  // namespace Zuna
}  // namespace korvex
