// The panel picture the headless presenter painted and the one the X11 presenter
// painted on a real X server (written by gui_pictures_test and gui_pictures_x11_test)
// are the same pixels: every window paints into the same off-screen picture whichever
// presenter shows it, in the same process set-up, so not even text may differ.
#include <gtest/gtest.h>

#include <string>

#include "PictureFiles.h"
#include "PngImage.h"

namespace {

TEST(PresenterPicturesTest, HeadlessAndX11PanelPicturesAreEqual)
{
    const std::string folder = environmentValue("KX_PANEL_PICTURE_DIR");
    ASSERT_FALSE(folder.empty());
    PngImage headless;
    PngImage x11;
    ASSERT_TRUE(headless.load(folder + "/panel-headless.png")) << folder;
    ASSERT_TRUE(x11.load(folder + "/panel-x11.png")) << folder;
    const PictureDistance distance = pictureDistance(headless, x11, 0);
    ASSERT_TRUE(distance.sameSize);
    EXPECT_EQ(distance.pixelsOver, 0) << "largest channel difference " << distance.worst;
}

}  // namespace
