// The MIDI file player panel on the instrument's main window, against the real engine
// with the stand-in Zuna instrument: its buttons and slider drive the player, a refused
// file leaves it without a file, and it loads its file again only when offline rendering
// ends. A recording stand-in in front of the engine writes down what the panel sends.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineRecorder.h"
#include "PlayerHost.h"
#include "WindowTestSupport.h"
#include "app/windows/MIDIFilePlayerGUI.h"

using namespace windowtest;
using korvex::samplerapp::MIDIFilePlayerGUI;

namespace {

// Which controls are enabled: play, stop, choose, back, slider.
struct Controls {
    bool play, stop, choose, back, slider;
    bool operator==(const Controls&) const = default;
};

void PrintTo(const Controls& c, std::ostream* out)
{
    *out << "play " << c.play << " stop " << c.stop << " choose " << c.choose << " back " << c.back << " slider "
         << c.slider;
}

constexpr Controls kNoFile{false, false, true, false, false};
constexpr Controls kStopped{true, false, true, true, true};
constexpr Controls kPlaying{false, true, true, true, true};

class PlayerPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(engine.ready());
        ASSERT_TRUE(host.ready());
    }
    Controls controls() const
    {
        return {host.enabled(MIDIFilePlayerGUI::kPlayId), host.enabled(MIDIFilePlayerGUI::kStopId),
                host.enabled(MIDIFilePlayerGUI::kChooseId), host.enabled(MIDIFilePlayerGUI::kBackId),
                host.enabled(MIDIFilePlayerGUI::kSliderId)};
    }

    EngineSession engine;
    PlayerHost host;
    EngineRecorder recorder;
    const std::string notes = writeNotes("notes.mid", {0.0, 2.0, 4.0}, 8.0);
};

TEST_F(PlayerPanel, ButtonsAndSliderDriveThePlayer)
{
    EXPECT_EQ(controls(), kNoFile);
    EXPECT_EQ(host.label(), L"Empty");

    ASSERT_TRUE(host.chooseFile(notes));
    EXPECT_EQ(controls(), kStopped);
    EXPECT_EQ(host.label(), L"notes");

    host.click(MIDIFilePlayerGUI::kPlayId);
    EXPECT_EQ(controls(), kPlaying);
    EXPECT_TRUE(host.panel().isPlaying());
    host.click(MIDIFilePlayerGUI::kStopId);
    EXPECT_EQ(controls(), kStopped);
    EXPECT_FALSE(host.panel().isPlaying());
    host.click(MIDIFilePlayerGUI::kBackId);
    EXPECT_EQ(controls(), kStopped);

    const std::vector<Call> buttons{{KE_ENGINE_MIDI_LOAD, 0, notes},
                                    {KE_ENGINE_MIDI_PLAY, 0, {}},
                                    {KE_ENGINE_MIDI_STOP, 0, {}},
                                    {KE_ENGINE_MIDI_SEEK, 0, {}}};
    EXPECT_EQ(recorder.calls, buttons) << describe(recorder.calls);

    // Each new position of the drag is a seek to that percentage of the file.
    recorder.forget();
    host.dragSlider(60);
    const int value = host.sliderValue();
    ASSERT_GT(value, 0);
    const std::vector<Call> seeks = recorder.of(KE_ENGINE_MIDI_SEEK);
    ASSERT_EQ(seeks.size(), recorder.calls.size()) << describe(recorder.calls);
    ASSERT_FALSE(seeks.empty());
    EXPECT_EQ(seeks.back().a3, value);
    for (size_t i = 1; i < seeks.size(); ++i)
        EXPECT_GT(seeks[i].a3, seeks[i - 1].a3) << describe(seeks);
    double position = -1.0;
    op(KE_ENGINE_MIDI_POSITION_GET, arg(&position));
    EXPECT_DOUBLE_EQ(position, value * 0.01);
}

TEST_F(PlayerPanel, ARefusedFileLeavesNoFileAndIsNotTriedAgain)
{
    ASSERT_TRUE(host.chooseFile(notes));
    host.click(MIDIFilePlayerGUI::kPlayId);
    ASSERT_EQ(controls(), kPlaying);

    ASSERT_TRUE(host.chooseFile(writeRefusedFile("refused.mid")));
    EXPECT_EQ(controls(), kNoFile);
    EXPECT_EQ(host.label(), L"Empty");
    EXPECT_FALSE(host.panel().isPlaying());
    EXPECT_EQ(host.sliderValue(), 0);

    // The end of an offline render has the panel load its file again: it has none.
    recorder.forget();
    ASSERT_EQ(op(KE_ENGINE_OFFLINE_SET, 0, 0, 1), KE_RESULT_DONE);
    ASSERT_EQ(op(KE_ENGINE_OFFLINE_SET, 0, 0, 0), KE_RESULT_DONE);
    host.panel().loadFile();
    EXPECT_TRUE(recorder.calls.empty()) << describe(recorder.calls);
    EXPECT_EQ(controls(), kNoFile);
}

TEST_F(PlayerPanel, TheFileIsLoadedAgainOnlyWhenOfflineRenderingEnds)
{
    ASSERT_TRUE(host.chooseFile(notes));
    host.click(MIDIFilePlayerGUI::kPlayId);
    recorder.forget();

    // Settings that reach the instrument without an end of offline rendering leave the
    // playing file alone.
    ASSERT_EQ(op(KE_ENGINE_AUDIODEVICE_SETTINGS, 0, 0, EngineSession::kRate, EngineSession::kBlock), KE_RESULT_DONE);
    ASSERT_EQ(op(KE_ENGINE_OFFLINE_SET, 0, 0, 0), KE_RESULT_DONE);
    ASSERT_EQ(op(KE_ENGINE_OFFLINE_SET, 0, 0, 1), KE_RESULT_DONE);
    EXPECT_TRUE(recorder.calls.empty()) << describe(recorder.calls);
    EXPECT_EQ(controls(), kPlaying);

    ASSERT_EQ(op(KE_ENGINE_OFFLINE_SET, 0, 0, 0), KE_RESULT_DONE);
    EXPECT_EQ(recorder.calls, (std::vector<Call>{{KE_ENGINE_MIDI_LOAD, 0, notes}})) << describe(recorder.calls);
    EXPECT_EQ(controls(), kStopped);
    EXPECT_FALSE(host.panel().isPlaying());
    EXPECT_EQ(host.label(), L"notes");
}

}  // namespace
