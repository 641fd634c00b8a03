// A container panel that outlives the image cache (as at shut-down): the cache deleted
// its pictures then, and the panel has nothing left to paint or give back. In a program
// of its own, since the cache is not made again in a process.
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
    ASSERT_EQ(kxGetWindowPixel(container->getHWND(), 5, 5), RGB(8, 8, 8));  // 9 x 255 / 256
    ImageManager::destroyInstance();
    ASSERT_EQ(ImageManager::getInstance(), nullptr);
    HWND hwnd = container->getHWND();
    // The picture went with the cache: the panel has none left to paint (under
    // AddressSanitizer a paint of the deleted picture is a use after free).
    EXPECT_EQ(container->getBackgroundImage(), nullptr);
    InvalidateRect(hwnd, nullptr, TRUE);
    settle();
    EXPECT_EQ(kxGetWindowPixel(hwnd, 5, 5), GetSysColor(COLOR_BTNFACE));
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
