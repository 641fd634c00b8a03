// The offline render dialog shown by the X11 presenter on a real X server, both files
// chosen through the file dialogs: its picture against the stored one. After a deliberate
// change of its look, store the new picture with KX_UPDATE_GUI_REFERENCE=1 and look at it
// before committing it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "DialogDriver.h"
#include "ReferencePicture.h"
#include "WindowTestSupport.h"
#include "app/windows/RenderOffline.h"
#include "app/windows/RenderOfflineTemplate.h"
#include "gui/Window.h"

using namespace windowtest;

namespace {

HWND renderDialog()
{
    HWND active = GetActiveWindow();
    return active != nullptr && textOf(active) == L"Render Offline" ? active : nullptr;
}

UserScript::Step onRender(std::function<bool(HWND)> step)
{
    return [step = std::move(step)] {
        HWND dialog = renderDialog();
        return dialog != nullptr && step(dialog);
    };
}

UserScript::Step choose(const std::string& path)
{
    return onDialog([name = wide(path)](HWND dialog) { return typeInto(dialog, edt1, name) && clickControl(dialog, IDOK); });
}

TEST(RenderDialogX11, BothFilesChosen)
{
    EngineSession engine;
    ASSERT_TRUE(engine.ready());
    const std::string midi = writeNotes("etude.mid", {0.0, 1.0}, 3.0);
    const std::string wav = testPath("etude take.wav");
    std::filesystem::remove(wav);
    const char* source = std::getenv("KX_SOURCE_DIR");
    ASSERT_NE(source, nullptr);

    auto* owner = new korvex::KVX::Window(korvex::KVX::Point{40, 40}, korvex::KVX::Size{600, 450}, 0, 0, L"Owner",
                                          L"owner");
    owner->show(true);
    bool matches = false;
    std::string why;
    {
        UserScript script({
            onRender([](HWND dialog) { return clickControl(dialog, korvex::samplerapp::kRenderChooseMidi); }),
            choose(midi),
            onRender([](HWND dialog) { return clickControl(dialog, korvex::samplerapp::kRenderChooseAudio); }),
            choose(wav),
            onRender([&](HWND dialog) {
                // The picture once the X server has drawn the dialog again.
                if (!IsWindowEnabled(GetDlgItem(dialog, korvex::samplerapp::kRenderStart)))
                    return false;
                matches = matchesReferencePicture(dialog, std::string(source) + "/tests/app/render/reference",
                                                  "render-dialog.png", 8, why);
                return PostMessageW(dialog, WM_CLOSE, 0, 0) != FALSE;
            }),
        });
        delete new korvex::samplerapp::RenderOffline(owner->getHWND());
        ASSERT_TRUE(script.finished() && !script.timedOut());
    }
    DestroyWindow(owner->getHWND());
    EXPECT_TRUE(matches) << why;
}

}  // namespace
