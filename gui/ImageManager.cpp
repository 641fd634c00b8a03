#include "gui/ImageManager.h"

#include "gui/Image.h"

namespace korvex::KVX {

ImageManager* ImageManager::getInstance() { return nullptr; }
void ImageManager::destroyInstance() {}
ImageManager::~ImageManager() {}
Image* ImageManager::getImage(const std::wstring&) { return nullptr; }
void ImageManager::releaseImage(Image*) {}

}  // namespace korvex::KVX
