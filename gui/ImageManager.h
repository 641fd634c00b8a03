// The reference-counted cache of images, keyed by path: every user of one picture
// file shares one Image. One cache per process (it lives in the toolkit library).
//
// Application thread only; no locking.
#pragma once

#include <map>
#include <string>

namespace korvex::KVX {

class Image;

class ImageManager {
public:
    // The cache, made on the first call. After destroyInstance it is not made again:
    // null from then on.
    static ImageManager* getInstance();
    // Deletes the cache and every image in it, whatever its count.
    static void destroyInstance();

    // The cached image of the path (count + 1), or a new one loaded from it (count 1).
    // An image whose file cannot be loaded is cached empty all the same.
    Image* getImage(const std::wstring& path);
    // Count - 1; the last release deletes the image. An image not in the cache is
    // ignored.
    void releaseImage(Image* image);

    ImageManager(const ImageManager&) = delete;
    ImageManager& operator=(const ImageManager&) = delete;

private:
    ImageManager() = default;
    ~ImageManager();

    struct Entry {
        Image* image = nullptr;  // owned
        int count = 0;
    };
    std::map<std::wstring, Entry> _images;
};

}  // namespace korvex::KVX
