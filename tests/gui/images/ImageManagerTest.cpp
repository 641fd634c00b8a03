// The image cache: one image per path while it is in use, deleted by its last
// release, and gone for good once the cache has been destroyed. The cases run in
// order: the last one destroys the process's cache.
#include <gtest/gtest.h>

#include <string>

#include "PngFixture.h"
#include "gui/Image.h"
#include "gui/ImageManager.h"
#include "runtime/TextConversion.h"

using korvex::KVX::Image;
using korvex::KVX::ImageManager;

namespace {

std::wstring writePicture(const std::string& name, int width)
{
    const std::vector<Rgba> pixels(size_t(width) * 2, Rgba{10, 20, 30, 255});
    return korvex::toWide(writeRgbaPicture(name, width, 2, pixels));
}

TEST(ImageManager, OnePathSharesOneImageUntilItsLastRelease)
{
    ImageManager* cache = ImageManager::getInstance();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(ImageManager::getInstance(), cache);
    const std::wstring path = writePicture("shared.png", 3);

    Image* first = cache->getImage(path);
    Image* second = cache->getImage(path);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->getWidth(), 3.0f);
    EXPECT_NE(cache->getImage(writePicture("other.png", 5)), first);

    // A new picture under the same name: the cached image is handed out while it
    // lives, a fresh load only after the last release deleted it.
    writePicture("shared.png", 7);
    cache->releaseImage(first);
    Image* third = cache->getImage(path);
    EXPECT_EQ(third, first);
    EXPECT_EQ(third->getWidth(), 3.0f);
    cache->releaseImage(third);
    cache->releaseImage(second);

    Image* reloaded = cache->getImage(path);
    EXPECT_EQ(reloaded->getWidth(), 7.0f);
    cache->releaseImage(reloaded);
}

TEST(ImageManager, ImagesNotInTheCacheAreIgnored)
{
    ImageManager* cache = ImageManager::getInstance();
    const std::wstring path = writePicture("kept.png", 4);
    Image* cached = cache->getImage(path);
    // Same path, but not the cached object: releasing it leaves the cached one alone.
    Image stray(path);
    cache->releaseImage(&stray);
    cache->releaseImage(nullptr);
    writePicture("kept.png", 6);
    EXPECT_EQ(cache->getImage(path), cached);
    EXPECT_EQ(cached->getWidth(), 4.0f);
    cache->releaseImage(cached);
    cache->releaseImage(cached);
}

TEST(ImageManager, NotMadeAgainAfterDestruction)
{
    ImageManager* cache = ImageManager::getInstance();
    ASSERT_NE(cache, nullptr);
    // Still in use at destruction: deleted with the cache all the same.
    cache->getImage(writePicture("left.png", 2));
    ImageManager::destroyInstance();
    EXPECT_EQ(ImageManager::getInstance(), nullptr);
    EXPECT_EQ(ImageManager::getInstance(), nullptr);
    ImageManager::destroyInstance();
    EXPECT_EQ(ImageManager::getInstance(), nullptr);
}

}  // namespace
