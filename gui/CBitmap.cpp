#include "gui/CBitmap.h"

namespace korvex {

CBitmap::CBitmap() = default;
CBitmap::CBitmap(const std::string& path) { loadFromFile(path); }
CBitmap::CBitmap(const std::wstring& path) { loadFromFile(path); }
CBitmap::~CBitmap() { dispose(); }
void CBitmap::draw(HDC, BitmapRect, BitmapOffset) {}
void CBitmap::drawAlphaBlend(HDC, BitmapRect, BitmapOffset, uint8_t) {}
void CBitmap::dispose() {}
bool CBitmap::loadPNG(PngStream&) { return false; }
bool CBitmap::loadFromFile(const std::string&) { return false; }
bool CBitmap::loadFromFile(const std::wstring&) { return false; }
void CBitmap::setTransparentColor(uint32_t) {}
void CBitmap::drawTransparent(HDC, BitmapRect, BitmapOffset, HDC, int, int, HBITMAP, COLORREF) {}
void CBitmap::blendColour(BitmapColour, float) {}
void CBitmap::adjustColours(BitmapColour) {}
bool CBitmap::readFile(const std::string&, std::vector<unsigned char>&) { return false; }
bool CBitmap::readFile(const std::wstring&, std::vector<unsigned char>&) { return false; }
bool CBitmap::loadData(bool, const std::vector<unsigned char>&) { return false; }

}  // namespace korvex
