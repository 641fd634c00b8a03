#include "gui/Image.h"

namespace korvex::KVX {

Image::Image(const std::wstring& path) : _path(path) {}
Image::~Image() { dispose(); }
void Image::draw(DrawContext&, Rect, Point, int) {}
void Image::drawAlphaBlend(DrawContext&, Rect, Point, int, float) {}
void Image::dispose() {}
bool Image::loadPNG(PngStream&) { return false; }
bool Image::load(const std::wstring&) { return false; }
void Image::setTransparentColor(float, float, float, float) {}
void Image::drawTransparent(HDC, Rect, Point, HDC, int, int, HBITMAP, COLORREF) {}
bool Image::readFile(const std::wstring&, std::vector<unsigned char>&) { return false; }

}  // namespace korvex::KVX
