#include "gui/ImageManager.h"

#include "gui/Image.h"

namespace korvex::KVX {

namespace {

// Kept here, in the toolkit library, so the whole process shares one cache. Once it
// has been destroyed it stays gone: users that outlive it (a panel's destructor at
// shut-down) get null and release nothing.
ImageManager* instance = nullptr;
bool destroyed = false;

}  // namespace

ImageManager* ImageManager::getInstance()
{
    if (instance == nullptr && !destroyed)
        instance = new ImageManager();
    return instance;
}

void ImageManager::destroyInstance()
{
    ImageManager* going = instance;
    instance = nullptr;
    destroyed = true;
    delete going;
}

ImageManager::~ImageManager()
{
    for (auto& [path, entry] : _images)
        delete entry.image;
    _images.clear();
}

Image* ImageManager::getImage(const std::wstring& path)
{
    auto found = _images.find(path);
    if (found != _images.end()) {
        ++found->second.count;
        return found->second.image;
    }
    Image* image = new Image(path);
    _images[path] = Entry{image, 1};
    return image;
}

void ImageManager::releaseImage(Image* image)
{
    if (image == nullptr)
        return;
    auto found = _images.find(image->getPath());
    if (found == _images.end() || found->second.image != image)
        return;
    if (found->second.count == 1) {
        _images.erase(found);
        delete image;
    } else {
        --found->second.count;
    }
}

}  // namespace korvex::KVX
