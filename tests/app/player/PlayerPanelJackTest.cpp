// The MIDI file player panel with a file that plays in real time on the shared JACK dummy
// server: the main window's timer polls the player about once a second, the slider
// follows the file without a seek going back to the engine, and at the end the poll
// stops the panel and takes the player back to the start.
#include <windows.h>
#include <kx/WindowTestAPI.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineRecorder.h"
#include "JackDevices.h"
#include "PlayerHost.h"
#include "WindowTestSupport.h"
#include "app/windows/MIDIFilePlayerGUI.h"

using namespace windowtest;
using korvex::samplerapp::MIDIFilePlayerGUI;

namespace {

struct Sample {
    DWORD at;  // ms after play
    int value;
};

TEST(PlayerPanelOnJack, TheSliderFollowsThePlayingFileAndTheEndStopsAndRewinds)
{
    EngineSession engine;
    ASSERT_TRUE(engine.ready());
    ASSERT_TRUE(korvex::test::chooseJackSystemDevice(256)) << "no JACK device, or the engine refused it";
    ASSERT_EQ(op(KE_ENGINE_AUDIO_START), KE_RESULT_DONE);
    {
        PlayerHost host;
        ASSERT_TRUE(host.ready());
        // Two bars of 4/4 at 120 BPM: 4 seconds.
        ASSERT_TRUE(host.chooseFile(writeNotes("four.mid", {0.0, 2.0, 4.0, 6.0}, 7.5)));
        EngineRecorder recorder;
        host.click(MIDIFilePlayerGUI::kPlayId);
        const DWORD start = GetTickCount();

        std::vector<Sample> changes;
        int last = host.sliderValue();
        DWORD stoppedAt = 0;
        while (GetTickCount() - start < 8000 && (stoppedAt == 0 || GetTickCount() - stoppedAt < 1500)) {
            kxRunFor(20);
            if (const int value = host.sliderValue(); value != last) {
                changes.push_back({GetTickCount() - start, value});
                last = value;
            }
            if (stoppedAt == 0 && !host.panel().isPlaying())
                stoppedAt = GetTickCount();
        }
        ASSERT_NE(stoppedAt, 0u) << "the end of the file never stopped the panel";
        const double stoppedSeconds = (stoppedAt - start) / 1000.0;
        EXPECT_GE(stoppedSeconds, 4.0);
        EXPECT_LE(stoppedSeconds, 5.6);

        // Polls about once a second show the position: a quarter, a half, three quarters.
        ASSERT_GE(changes.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            const double expected = changes[i].at / 40.0;  // percent of 4 s
            EXPECT_NEAR(changes[i].value, expected, 6.0) << "poll " << i << " at " << changes[i].at << " ms";
        }
        EXPECT_NEAR(changes[0].at, 1050.0, 300.0);
        // After the end, the next poll shows the start again.
        EXPECT_EQ(changes.back().value, 0);

        // The panel sent its play, and nothing while it followed; the end stopped and rewound.
        const std::vector<Call> expected{{KE_ENGINE_MIDI_PLAY, 0, {}},
                                         {KE_ENGINE_MIDI_STOP, 0, {}},
                                         {KE_ENGINE_MIDI_SEEK, 0, {}}};
        EXPECT_EQ(recorder.calls, expected) << describe(recorder.calls);
        EXPECT_TRUE(host.enabled(MIDIFilePlayerGUI::kPlayId));
        EXPECT_FALSE(host.enabled(MIDIFilePlayerGUI::kStopId));
    }
    op(KE_ENGINE_AUDIO_STOP);
}

}  // namespace
