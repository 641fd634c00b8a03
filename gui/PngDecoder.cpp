#include "gui/PngDecoder.h"

namespace korvex::PngDecoder {

bool decode(PngStream&, PngPicture&) { return false; }
bool readFile(const std::string&, std::vector<unsigned char>&) { return false; }

}  // namespace korvex::PngDecoder
