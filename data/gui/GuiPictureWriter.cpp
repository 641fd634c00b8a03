// Draws the pictures of the recorder and player panels' buttons and writes them as PNG
// files with alpha into the data installation's GUI folder:
//
//   gui_picture_writer FOLDER
//
// Each picture is 22 by 22 pixels on a transparent ground, drawn with anti-aliased
// shapes so that the buttons' washed-out and darkened looks, derived from these
// pictures, keep their edges. Exits with 1 when a file cannot be written.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr int kSize = 22;

struct Colour {
    double red, green, blue;
};

// One colour family for all buttons, and red for the record button alone.
constexpr Colour kGlyph = {0.20, 0.24, 0.29};
constexpr Colour kGlyphLight = {0.42, 0.48, 0.55};
constexpr Colour kRecord = {0.82, 0.12, 0.10};
constexpr Colour kRecordLight = {0.98, 0.45, 0.40};

// Fills the current path with a vertical gradient from light (top) to dark (bottom) and
// outlines it with a thin dark edge.
void fillShaded(cairo_t* cr, Colour light, Colour dark, double top, double bottom)
{
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, top, 0, bottom);
    cairo_pattern_add_color_stop_rgb(shade, 0.0, light.red, light.green, light.blue);
    cairo_pattern_add_color_stop_rgb(shade, 1.0, dark.red, dark.green, dark.blue);
    cairo_set_source(cr, shade);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(shade);
    cairo_set_source_rgba(cr, dark.red * 0.6, dark.green * 0.6, dark.blue * 0.6, 0.9);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
}

void triangle(cairo_t* cr, double x1, double y1, double x2, double y2, double x3, double y3)
{
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_line_to(cr, x3, y3);
    cairo_close_path(cr);
}

void drawRecord(cairo_t* cr)
{
    cairo_arc(cr, 11, 11, 7.5, 0, 2 * M_PI);
    fillShaded(cr, kRecordLight, kRecord, 3.5, 18.5);
}

void drawStop(cairo_t* cr)
{
    cairo_rectangle(cr, 5.5, 5.5, 11, 11);
    fillShaded(cr, kGlyphLight, kGlyph, 5.5, 16.5);
}

void drawPlay(cairo_t* cr)
{
    triangle(cr, 6.5, 4.5, 17.5, 11, 6.5, 17.5);
    fillShaded(cr, kGlyphLight, kGlyph, 4.5, 17.5);
}

void drawEject(cairo_t* cr)
{
    triangle(cr, 11, 4, 18, 12, 4, 12);
    fillShaded(cr, kGlyphLight, kGlyph, 4, 12);
    cairo_rectangle(cr, 4.5, 14.5, 13, 3);
    fillShaded(cr, kGlyphLight, kGlyph, 14.5, 17.5);
}

void drawSkipBackward(cairo_t* cr)
{
    cairo_rectangle(cr, 3.5, 5.5, 2.5, 11);
    fillShaded(cr, kGlyphLight, kGlyph, 5.5, 16.5);
    triangle(cr, 12, 5.5, 12, 16.5, 6.5, 11);
    fillShaded(cr, kGlyphLight, kGlyph, 5.5, 16.5);
    triangle(cr, 18, 5.5, 18, 16.5, 12.5, 11);
    fillShaded(cr, kGlyphLight, kGlyph, 5.5, 16.5);
}

struct Picture {
    const char* fileName;
    void (*draw)(cairo_t*);
};

const Picture kPictures[] = {
    {"media-record22.png", drawRecord},
    {"media-playback-stop22.png", drawStop},
    {"media-eject22.png", drawEject},
    {"media-playback-start22.png", drawPlay},
    {"media-skip-backward22.png", drawSkipBackward},
};

bool writePicture(const std::string& folder, const Picture& picture)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
    cairo_t* cr = cairo_create(surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
    picture.draw(cr);
    cairo_destroy(cr);
    const std::string path = folder + "/" + picture.fileName;
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "gui_picture_writer: cannot write %s: %s\n", path.c_str(),
                     cairo_status_to_string(status));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: gui_picture_writer FOLDER\n");
        return 2;
    }
    bool written = true;
    for (const Picture& picture : kPictures)
        written = writePicture(argv[1], picture) && written;
    return written ? 0 : 1;
}
