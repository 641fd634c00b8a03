// The preferences dialog shown by the X11 presenter on a real X server: its picture,
// with the stand-in engine's devices (the same on every machine), compared with the
// stored one; and the window manager's close request (WM_DELETE_WINDOW) ends it and
// starts audio again.
#include <gtest/gtest.h>
#include <kx/WindowPresenter.h>

#include "FakeEngine.h"
#include "PrefsDriver.h"
#include "ReferencePicture.h"
#include "XPeer.h"

using namespace prefstest;

namespace {

TEST(PrefsX11, ShowsTheDevicesAndEndsOnTheWindowManagersCloseRequest)
{
    ASSERT_STREQ(kxGetPresenterName(), "x11");
    XPeer peer;
    ASSERT_NE(peer.display(), nullptr);

    FakeEngine engine;
    engine.audio = {{0, KE_HOSTAPI_ALSA, "Card 1 Analog", 2, {44100, 48000}, {256, 512, 1024}},
                    {1, KE_HOSTAPI_JACK, "system", 4, {48000}, {64, 128, 256, 512, 1024}}};
    engine.midi = {{0, "Zef USB Out", false}, {1, "Through", false}, {2, "Zef USB In", true},
                   {3, "Keyboard", true}};
    engine.used = {0, 2};
    engine.device = 1;
    engine.rate = 48000;
    engine.bufferSize = 256;
    engine.playing = true;

    HWND owner = makeOwner();
    bool pictureMatches = false;
    std::string why;
    ASSERT_TRUE(runPrefs(owner, {onPrefs([&](HWND dlg) {
                                     pictureMatches = matchesReferencePicture(dlg, "tests/app/prefs/reference",
                                                                              "preferences.png", 8, why);
                                     return true;
                                 }),
                                 [&] {
                                     const ::Window dialog = peer.findByTitle("Preferences");
                                     if (dialog == 0)
                                         return false;
                                     peer.closeRequest(dialog);
                                     return true;
                                 }}));
    DestroyWindow(owner);
    EXPECT_TRUE(pictureMatches) << why;
    EXPECT_EQ(engine.changes(), (std::vector<EngineCall>{{KE_ENGINE_AUDIO_STOP, 0, 0}, {KE_ENGINE_AUDIO_START, 0, 0}}))
        << describe(engine.changes());
}

}  // namespace
