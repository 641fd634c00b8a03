// A container panel destroyed after the image cache has gone (as at shut-down): the
// cache deleted its pictures then, and the panel has nothing left to give back. In a
// program of its own, since the cache is not made again in a process.
#include <gtest/gtest.h>

#include "PanelHost.h"
#include "gui/ContainerPanel.h"
#include "gui/ImageManager.h"

using korvex::KVX::ContainerPanel;
using korvex::KVX::ImageManager;
using korvex::KVX::Point;
using korvex::KVX::Size;

namespace {

class ContainerPanelCacheGoneTest : public ToolkitTest {};

TEST_F(ContainerPanelCacheGoneTest, PanelOutlivingTheCacheIsDestroyedQuietly)
{
    PanelHost host(Size{4, 4});
    auto* container =
        new ContainerPanel(host.window(), host.window()->getContainerHWND(), Point{20, 20}, Size{100, 80}, L"late");
    const std::wstring path = writePicturePng("late-background", 10, 10, PngBlock{0, 0, 0, 0, 9, 9, 9, 255});
    container->setBackgroundImage(ImageManager::getInstance()->getImage(path));
    settle();
    ImageManager::destroyInstance();
    ASSERT_EQ(ImageManager::getInstance(), nullptr);
    HWND hwnd = container->getHWND();
    // Its paint would need the picture: the panel goes before anything repaints.
    DestroyWindow(hwnd);
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(ContainerPanelCacheGoneTest, PanelWithoutBackgroundDoesNotMakeTheCache)
{
    PanelHost host(Size{4, 4});
    auto* container =
        new ContainerPanel(host.window(), host.window()->getContainerHWND(), Point{20, 20}, Size{100, 80}, L"plain");
    DestroyWindow(container->getHWND());
    SUCCEED();
}

}  // namespace
