#include "gui/Bitmap.h"

namespace korvex::KVX {

Bitmap::Bitmap(float width, float height) : _width(width), _height(height) {}
Bitmap::~Bitmap() {}

}  // namespace korvex::KVX
