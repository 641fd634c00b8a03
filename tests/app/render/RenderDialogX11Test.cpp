// The offline render dialog shown by the X11 presenter on a real X server, both files
// chosen through the file dialogs: its picture against the stored one. After a deliberate
// change of its look, store the new picture with KX_UPDATE_GUI_REFERENCE=1 and look at it
// before committing it.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "RenderDriver.h"
#include "ReferencePicture.h"
#include "WindowTestSupport.h"

using namespace windowtest;

namespace {

TEST(RenderDialogX11, BothFilesChosen)
{
    EngineSession engine;
    ASSERT_TRUE(engine.ready());
    const std::string midi = writeNotes("etude.mid", {0.0, 1.0}, 3.0);
    const std::string wav = testPath("etude take.wav");
    std::filesystem::remove(wav);

    bool matches = false;
    std::string why;
    ASSERT_TRUE(runRenderDialog(chooseFiles(midi, wav) +
                                std::vector<UserScript::Step>{onRender([&](HWND dialog) {
                                    if (!renderEnabled(dialog))
                                        return false;
                                    matches = matchesReferencePicture(dialog, "tests/app/render/reference",
                                                                      "render-dialog.png", 8, why);
                                    return PostMessageW(dialog, WM_CLOSE, 0, 0) != FALSE;
                                })}));
    EXPECT_TRUE(matches) << why;
}

}  // namespace
