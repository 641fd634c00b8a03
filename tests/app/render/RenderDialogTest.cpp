// The offline render dialog as a user drives it: the files chosen through the file
// dialogs, "Render" pressed, the progress window watched until it closes. The engine is
// the real one in the test's process with the stand-in Zuna instrument; a recording
// stand-in in front of it writes down what the dialog sends and, where a case needs it,
// answers in the engine's place.
#include <windows.h>
#include <kx/TestHooks.h>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DialogDriver.h"
#include "EngineRecorder.h"
#include "RenderDriver.h"
#include "WavReadBack.h"
#include "WindowTestSupport.h"
#include "app/windows/EngineAccess.h"
#include "app/windows/RenderOfflineTemplate.h"
#include "gui/MainWindow.h"

using namespace windowtest;

namespace {

constexpr int kRate = EngineSession::kRate;
constexpr int64_t kBlock = EngineSession::kBlock;
const std::wstring kNoSelection = L"No selection";

// What the dialog sent, without the position polls.
std::vector<Call> sent(const EngineRecorder& recorder)
{
    // How many position polls arrive depends on timing, so only the other calls can be compared as
    // an exact sequence.
    std::vector<Call> out;
    for (const Call& call : recorder.calls)
        if (call.opcode != KE_ENGINE_MIDI_POSITION_GET)
            out.push_back(call);
    return out;
}

// The container's own sizes against the file's: the data chunk runs to the end of the
// file and holds exactly the frames the header counts.
std::string checkHeader(const std::string& path, int64_t frames, int channels)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Copies four bytes from any alignment in the host's byte order, which matches the RIFF sizes
    // on a little-endian machine. The caller must make sure that at + 4 lies within the file.
    auto u32 = [&bytes](size_t at) {
        uint32_t v = 0;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    // The length is tested first, so neither comparison nor the size read below goes past the end
    // of a short file.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return "not a RIFF WAVE file";
    // The RIFF size leaves out its own eight leading bytes: a file of 1044 bytes must say 1036.
    if (u32(4) != bytes.size() - 8)
        return "RIFF size " + std::to_string(u32(4)) + " for a file of " + std::to_string(bytes.size());
    // Chunks start after the 12-byte file header. Each step skips the 8-byte chunk header and the
    // contents rounded up to an even size, so a chunk of 5 bytes moves on by 8 + 6 = 14.
    for (size_t at = 12; at + 8 <= bytes.size(); at += 8 + ((u32(at + 4) + 1) & ~1u)) {
        if (std::memcmp(bytes.data() + at, "data", 4) != 0)
            continue;
        // Two bytes a sample, as the files are 16-bit PCM: 1000 stereo frames make 4000 bytes. The
        // product is formed in 64 bits.
        const uint64_t dataBytes = static_cast<uint64_t>(frames) * channels * 2;
        if (u32(at + 4) != dataBytes)
            return "data size " + std::to_string(u32(at + 4)) + " for " + std::to_string(frames) + " frames";
        // Fails for a file that was cut short and also for one with another chunk after the data.
        if (at + 8 + dataBytes != bytes.size())
            return "the data chunk does not end with the file";
        return "";
    }
    return "no data chunk";
}

// The file read back, and what is wrong with its header ("" when it is right).
std::string headerOf(const std::string& path, const wavtest::Wav& wav)
{
    // A channel count of 0 is taken as the sign that the file could not be read, so the header is
    // not looked at then.
    return wav.channels == 0 ? "cannot open " + path : checkHeader(path, wav.frames, wav.channels);
}

// Googletest builds a new fixture for each test, so every case begins with its own engine session
// and a freshly written MIDI file.
class RenderDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A file left by an earlier run could pass for this render's output, or break the check
        // that the second file was never written. A missing file is no error for remove.
        std::filesystem::remove(wavPath);
        std::filesystem::remove(secondWav);
        ASSERT_TRUE(engine.ready());
    }

    EngineSession engine;
    // 120 BPM in 4/4: notes at quarter notes 1, 2.5, 4.25 and 6; the file ends at 7.5,
    // inside its second bar, which ends at quarter note 8: 4 seconds.
    const std::vector<double> starts{1.0, 2.5, 4.25, 6.0};
    const std::string midi = writeNotes("render.mid", starts, 7.5);
    const int64_t fileFrames = 4 * kRate;
    const std::string wavPath = testPath("render.wav");
    const std::string secondWav = testPath("second.wav");
};

// The steps run inside the dialog's modal loop and only store what they see; the checks follow
// after it has closed. Each flag starts with the value its check rejects, so a step that never ran
// cannot pass.
TEST_F(RenderDialog, RendersTheFileWithItsTailInOrderAndForgetsTheOutputFile)
{
    EngineRecorder recorder;
    bool enabledBeforeAudio = true;
    bool enabledWithBoth = false;
    std::wstring midiLabel;
    std::wstring audioLabel;
    bool dialogEnabledMeanwhile = true;
    std::vector<int> renderPositions;
    std::vector<int> closingPositions;
    bool closingShown = false;
    bool afterDisabled = false;
    std::wstring afterMidi;
    std::wstring afterAudio;
    bool enabledWithNewFile = false;

    const bool finished = runRenderDialog(
        {
            clickRender(korvex::samplerapp::kRenderChooseMidi),
            typeFileName(midi),
            onRender([&](HWND dialog) {
                enabledBeforeAudio = renderEnabled(dialog);
                midiLabel = labelText(dialog, korvex::samplerapp::kRenderMidiLabel);
                return clickControl(dialog, korvex::samplerapp::kRenderChooseAudio);
            }),
            typeFileName(wavPath),
            onRender([&](HWND dialog) {
                enabledWithBoth = renderEnabled(dialog);
                audioLabel = labelText(dialog, korvex::samplerapp::kRenderAudioLabel);
                return clickControl(dialog, korvex::samplerapp::kRenderStart);
            }),
            // The progress window reports until the render is closed, then goes.
            [&] {
                // No progress window means one of two things: it has not come up yet, or it is
                // gone again. Only when a sample was taken before does its absence end this step.
                HWND progress = shownWindow(L"Rendering");
                if (progress == nullptr)
                    return !renderPositions.empty() || closingShown;
                // The owner is looked up from the progress window itself, so this also shows that
                // the window is tied to an owner that is blocked meanwhile.
                dialogEnabledMeanwhile = IsWindowEnabled(GetWindow(progress, GW_OWNER)) != FALSE;
                const int position =
                    static_cast<int>(SendMessageW(childOfClass(progress, L"msctls_progress32"), PBM_GETPOS, 0, 0));
                // The text line tells the two phases apart. Positions are kept separately, because
                // only those of the closing phase are checked for order and range.
                if (textOf(childOfClass(progress, L"Static")) == L"Closing ...") {
                    closingShown = true;
                    closingPositions.push_back(position);
                } else {
                    renderPositions.push_back(position);
                }
                // Not finished yet: the step is tried again, which turns it into a sampling loop
                // over the life of the progress window.
                return false;
            },
            onRender([&](HWND dialog) {
                // Reached only when the render dialog is the active window again, that is after
                // the progress window has given it back.
                afterDisabled = !renderEnabled(dialog);
                afterMidi = labelText(dialog, korvex::samplerapp::kRenderMidiLabel);
                afterAudio = labelText(dialog, korvex::samplerapp::kRenderAudioLabel);
                return clickControl(dialog, korvex::samplerapp::kRenderChooseAudio);
            }),
            typeFileName(secondWav),
            onRender([&](HWND dialog) {
                // The dialog is closed here without another press of "Render", which is why the
                // second file must not exist later.
                enabledWithNewFile = renderEnabled(dialog);
                return PostMessageW(dialog, WM_CLOSE, 0, 0) != FALSE;
            }),
        },
        40000);
    ASSERT_TRUE(finished);

    EXPECT_FALSE(enabledBeforeAudio);
    // The label shows the name without folder and extension: "render.mid" becomes "render", and so
    // does "render.wav" below.
    EXPECT_EQ(midiLabel, L"render");
    EXPECT_TRUE(enabledWithBoth);
    EXPECT_EQ(audioLabel, L"render");
    EXPECT_FALSE(dialogEnabledMeanwhile) << "the progress window disables the dialog";
    EXPECT_TRUE(closingShown);
    // Must stop the test here, because back() below needs at least one element.
    ASSERT_FALSE(closingPositions.empty());
    EXPECT_TRUE(std::is_sorted(closingPositions.begin(), closingPositions.end()));
    // The last sample taken before the window went. When that sample falls depends on timing, so a
    // range is accepted and not a single number.
    EXPECT_GE(closingPositions.back(), 90);
    EXPECT_LE(closingPositions.back(), 97);
    // Done: both labels cleared, and the render's file forgotten: "Render" comes back only
    // with a new audio file.
    EXPECT_TRUE(afterDisabled);
    EXPECT_EQ(afterMidi, kNoSelection);
    EXPECT_EQ(afterAudio, kNoSelection);
    EXPECT_TRUE(enabledWithNewFile);

    // The question about running audio comes when the dialog opens, the load when the MIDI file is
    // chosen, and the rest after "Render" is pressed. For the offline switch a3 is 1 for on and 0
    // for off. It is switched off last, after the recording and the audio have stopped.
    const std::vector<Call> expected{
        {KE_ENGINE_AUDIO_ISPLAYING, 0, {}},
        {KE_ENGINE_MIDI_LOAD, 0, midi},
        {KE_ENGINE_OFFLINE_SET, 1, {}},
        {KE_ENGINE_RECORDING_FILE_SET, 0, wavPath},
        {KE_ENGINE_RECORDING_START, 0, {}},
        {KE_ENGINE_MIDI_PLAY, 0, {}},
        {KE_ENGINE_AUDIO_START, 0, {}},
        {KE_ENGINE_MIDI_STOP, 0, {}},
        {KE_ENGINE_MIDI_SEEK, 0, {}},
        {KE_ENGINE_RECORDING_STOP, 0, {}},
        {KE_ENGINE_AUDIO_STOP, 0, {}},
        {KE_ENGINE_OFFLINE_SET, 0, {}},
    };
    // Compares opcode, a3 and path of each call, so a wrong file name or switch value fails as
    // well as a wrong order.
    EXPECT_EQ(sent(recorder), expected) << describe(sent(recorder));
    EXPECT_FALSE(std::filesystem::exists(secondWav)) << "nothing was rendered into the second file";

    const wavtest::Wav wav = wavtest::readWav(wavPath);
    // Zero channels stand for an unreadable file, and nothing below would make sense for it.
    ASSERT_EQ(wav.channels, 2);
    // The mask keeps only the sample encoding and drops the container type.
    EXPECT_EQ(wav.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16);
    EXPECT_EQ(headerOf(wavPath, wav), "");
    EXPECT_EQ(wav.frames % kBlock, 0) << "whole blocks only";
    // The file up to the end of its last bar, then about 10 seconds, however fast the render.
    const double tailSeconds = static_cast<double>(wav.frames - fileFrames) / kRate;
    // Puts the measured tail into the test report, also when the range below is met. A file of 14
    // seconds gives 14 - 4 = 10.
    RecordProperty("tail_seconds", std::to_string(tailSeconds));
    EXPECT_GE(tailSeconds, 9.5);
    EXPECT_LE(tailSeconds, 11.0);

    // Every block is in place: the notes start where the file puts them (half a second a
    // quarter note), and nothing sounds once they have faded.
    const std::vector<int64_t> found = wavtest::onsets(wav.left, 1e-3f, kRate / 10);
    // The loop below indexes found by the notes of the file, so the counts have to agree first.
    ASSERT_EQ(found.size(), starts.size());
    // Quarter note 2.5 is expected at 2.5 * 0.5 = 1.25 seconds, with one block of tolerance either
    // way. A block lost or written twice would shift the notes after it.
    for (size_t i = 0; i < starts.size(); ++i)
        EXPECT_NEAR(static_cast<double>(found[i]), starts[i] * 0.5 * kRate, kBlock) << "note " << i;
    float tailPeak = 0.0f;
    // Starts one second after the end of the last bar, at 5 seconds. The last note begins at 6 *
    // 0.5 = 3 seconds and has faded by then.
    for (size_t i = static_cast<size_t>(fileFrames + kRate); i < wav.left.size(); ++i)
        tailPeak = std::max(tailPeak, std::fabs(wav.left[i]));
    // Exact silence is required, so even the smallest nonzero sample in the tail fails.
    EXPECT_EQ(tailPeak, 0.0f);
}

// A render that does not start: the message, what had been switched on switched back in
// the end's order, and the dialog done (labels cleared, "Render" off, no output file).
struct FailedStart {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must differ from the other cases.
    const char* name;
    int32_t refused;     // answered by the stand-in; 0: the engine refuses by itself
    // Used only when refused is not 0.
    int32_t answer;
    // Looked for as a part of the message box's text, so it need not be the whole message.
    const wchar_t* message;
    std::vector<int32_t> afterRender;  // what follows the press of "Render"
};

// Googletest finds this by the argument's namespace and prints the case by name instead of dumping
// its bytes. It has to stay in the namespace of FailedStart.
void PrintTo(const FailedStart& c, std::ostream* out) { *out << c.name; }

// Takes over the files, the engine session and SetUp of RenderDialog and adds only the parameter.
class RenderFailure : public RenderDialog, public ::testing::WithParamInterface<FailedStart> {};

TEST_P(RenderFailure, EndsWithItsMessageAndSwitchesBack)
{
    const FailedStart& c = GetParam();
    EngineRecorder recorder;
    // Only the one opcode is answered here; the calls before and after it still reach the real
    // engine, so its state is really switched on and back.
    if (c.refused != 0)
        recorder.answers[c.refused] = c.answer;
    // The engine's own refusal: the folder of the audio file is gone when "Render" is pressed.
    const std::string folder = testPath("gone");
    std::filesystem::create_directories(folder);
    // The name shows up in the expected messages: "take" when the engine refuses by itself,
    // "render" in the other cases.
    const std::string wav = c.refused != 0 ? wavPath : folder + "/take.wav";
    bool afterDisabled = false;
    std::wstring afterMidi;
    std::wstring afterAudio;
    bool progressSeen = false;
    const bool finished = runRenderDialog(chooseFiles(midi, wav) +
                                    std::vector<UserScript::Step>{
                                        onRender([&](HWND dialog) {
                                            std::filesystem::remove_all(folder);
                                            // Drops the calls made while the dialog opened and the
                                            // files were chosen, so the expected list begins with
                                            // the press of "Render".
                                            recorder.forget();
                                            return clickControl(dialog, korvex::samplerapp::kRenderStart);
                                        }),
                                        onRender([&](HWND dialog) {
                                            // Gathered over all tries of this step, so one
                                            // sighting is enough to fail the check below.
                                            progressSeen = progressSeen || shownWindow(L"Rendering") != nullptr;
                                            afterDisabled = !renderEnabled(dialog);
                                            afterMidi = labelText(dialog, korvex::samplerapp::kRenderMidiLabel);
                                            afterAudio = labelText(dialog, korvex::samplerapp::kRenderAudioLabel);
                                            // The step repeats until the message has come up. The
                                            // values above are overwritten on each try, so those
                                            // of the last try count.
                                            return lastBox().find(c.message) != std::wstring::npos;
                                        }),
                                        closeRender(),
                                    });
    ASSERT_TRUE(finished) << "last box: " << lastBox();
    // The recorded text is the box's caption, a bar and the message; rfind from position 0 tests
    // only whether it starts this way.
    EXPECT_EQ(lastBox().rfind(L"Ovak Zef USB|", 0), 0u);
    EXPECT_FALSE(progressSeen);
    EXPECT_TRUE(afterDisabled);
    EXPECT_EQ(afterMidi, kNoSelection);
    EXPECT_EQ(afterAudio, kNoSelection);
    // Unlike the full run, this list also includes any position polls, so a refused start must not
    // have made one.
    EXPECT_EQ(recorder.opcodes(), c.afterRender) << describe(recorder.calls);
    // Offline rendering is off again: without a device audio cannot start.
    EXPECT_EQ(op(KE_ENGINE_AUDIO_START), KE_RESULT_AUDIO_REFUSED);
}

// Each case refuses one step later than the one before, and the way back grows with it. A refused
// recording file needs only the offline switch undone, while a refused recording start is still
// followed by a recording stop. When audio is refused, the player is stopped and rewound too, but
// no audio stop is sent because audio never ran.
INSTANTIATE_TEST_SUITE_P(
    Refusals, RenderFailure,
    ::testing::Values(
        FailedStart{"offlineSwitch", KE_ENGINE_OFFLINE_SET, KE_RESULT_FAILED,
                    L"Offline rendering could not be switched on. Nothing was rendered.",
                    {KE_ENGINE_OFFLINE_SET}},
        FailedStart{"recordingFile", 0, 0, L"The audio file take could not be opened for recording.",
                    {KE_ENGINE_OFFLINE_SET, KE_ENGINE_RECORDING_FILE_SET, KE_ENGINE_OFFLINE_SET}},
        FailedStart{"recordingStart", KE_ENGINE_RECORDING_START, KE_RESULT_FAILED,
                    L"The recording into render could not be started.",
                    {KE_ENGINE_OFFLINE_SET, KE_ENGINE_RECORDING_FILE_SET, KE_ENGINE_RECORDING_START,
                     KE_ENGINE_RECORDING_STOP, KE_ENGINE_OFFLINE_SET}},
        FailedStart{"audioStart", KE_ENGINE_AUDIO_START, KE_RESULT_AUDIO_REFUSED,
                    L"Offline rendering could not be started.",
                    {KE_ENGINE_OFFLINE_SET, KE_ENGINE_RECORDING_FILE_SET, KE_ENGINE_RECORDING_START,
                     KE_ENGINE_MIDI_PLAY, KE_ENGINE_AUDIO_START, KE_ENGINE_MIDI_STOP, KE_ENGINE_MIDI_SEEK,
                     KE_ENGINE_RECORDING_STOP, KE_ENGINE_OFFLINE_SET}}),
    [](const ::testing::TestParamInfo<FailedStart>& info) { return std::string(info.param.name); });

TEST_F(RenderDialog, ARenderThatStopsAdvancingEndsWithAMessage)
{
    // The stand-in renders nothing and keeps the player a quarter of the way in.
    EngineRecorder recorder;
    // Loading the MIDI file is not in this list, so the real engine still takes the file, while
    // none of the render's own steps reach it.
    for (int32_t opcode : {KE_ENGINE_OFFLINE_SET, KE_ENGINE_RECORDING_FILE_SET, KE_ENGINE_RECORDING_START,
                           KE_ENGINE_MIDI_PLAY, KE_ENGINE_AUDIO_START, KE_ENGINE_MIDI_STOP, KE_ENGINE_MIDI_SEEK,
                           KE_ENGINE_RECORDING_STOP, KE_ENGINE_AUDIO_STOP})
        recorder.answers[opcode] = KE_RESULT_DONE;
    // Answered on every poll, so the player seems to stand still; 0.25 has to show as 25 on the
    // progress bar.
    recorder.position = 0.25;
    DWORD pressed = 0;
    DWORD ended = 0;
    // Stays -1 when the progress window is never seen, which the check for 25 rejects.
    int lastProgress = -1;
    const bool finished = runRenderDialog(chooseFiles(midi, wavPath) +
                                    std::vector<UserScript::Step>{
                                        onRender([&](HWND dialog) {
                                            recorder.forget();
                                            // Taken before the click, so the measured time
                                            // includes the start of the render.
                                            pressed = GetTickCount();
                                            return clickControl(dialog, korvex::samplerapp::kRenderStart);
                                        }),
                                        [&] {
                                            // Not wrapped in onRender, so this step also runs
                                            // while the progress window or the message box is
                                            // active. The bar is read before the message is looked
                                            // for, so its last value is kept.
                                            if (HWND progress = shownWindow(L"Rendering"))
                                                lastProgress = static_cast<int>(SendMessageW(
                                                    childOfClass(progress, L"msctls_progress32"), PBM_GETPOS, 0, 0));
                                            if (lastBox().find(L"did not advance") == std::wstring::npos)
                                                return false;
                                            ended = GetTickCount();
                                            return true;
                                        },
                                        closeRender(),
                                    });
    ASSERT_TRUE(finished);
    EXPECT_EQ(lastProgress, 25);
    // Accepts 4600 to 5800 milliseconds from the press to the message. The unsigned difference
    // stays right even if the tick counter wraps in between.
    EXPECT_NEAR(static_cast<double>(ended - pressed), 5200.0, 600.0);
    std::vector<int32_t> sentOpcodes;
    for (const Call& call : sent(recorder))
        sentOpcodes.push_back(call.opcode);
    // The way back is that of a finished render, including the audio stop, since the audio start
    // was answered as done.
    EXPECT_EQ(sentOpcodes, (std::vector<int32_t>{KE_ENGINE_OFFLINE_SET, KE_ENGINE_RECORDING_FILE_SET,
                                                 KE_ENGINE_RECORDING_START, KE_ENGINE_MIDI_PLAY,
                                                 KE_ENGINE_AUDIO_START, KE_ENGINE_MIDI_STOP, KE_ENGINE_MIDI_SEEK,
                                                 KE_ENGINE_RECORDING_STOP, KE_ENGINE_AUDIO_STOP,
                                                 KE_ENGINE_OFFLINE_SET}));
}

TEST_F(RenderDialog, ARefusedMidiFileClearsTheChoiceAndSaysSo)
{
    const std::string refused = writeRefusedFile("refused.mid");
    bool enabledWithBoth = false;
    bool enabledAfter = true;
    std::wstring midiLabel;
    const bool finished = runRenderDialog(chooseFiles(midi, wavPath) +
                                    std::vector<UserScript::Step>{
                                        onRender([&](HWND dialog) {
                                            // Shows that both files had been accepted, so a
                                            // disabled button later comes from the refused file
                                            // alone.
                                            enabledWithBoth = renderEnabled(dialog);
                                            return clickControl(dialog, korvex::samplerapp::kRenderChooseMidi);
                                        }),
                                        typeFileName(refused),
                                        onRender([&](HWND dialog) {
                                            // Waits for the box that names the file without its
                                            // extension; until then the button and label may still
                                            // show the earlier choice.
                                            if (lastBox().find(L"refused could not be loaded") == std::wstring::npos)
                                                return false;
                                            enabledAfter = renderEnabled(dialog);
                                            midiLabel = labelText(dialog, korvex::samplerapp::kRenderMidiLabel);
                                            return true;
                                        }),
                                        closeRender(),
                                    });
    ASSERT_TRUE(finished) << "last box: " << lastBox();
    EXPECT_TRUE(enabledWithBoth);
    EXPECT_FALSE(enabledAfter);
    EXPECT_EQ(midiLabel, kNoSelection);
    // The engine holds no file any more.
    double position = -1.0;
    // The seek comes first, so that 0.0 cannot just be the start of a file that is still loaded.
    // The starting value of -1.0 shows that the engine wrote the answer.
    op(KE_ENGINE_MIDI_SEEK, 0, 0, 50);
    op(KE_ENGINE_MIDI_POSITION_GET, arg(&position));
    EXPECT_EQ(position, 0.0);
}

TEST_F(RenderDialog, AudioThatWasRunningStopsWhileTheDialogIsOpenAndStartsAfter)
{
    EngineRecorder recorder;
    // With this answer the recorder also sets the running flag, so the dialog believes that audio
    // plays. Stop and start are answered too, so the case needs no audio device.
    recorder.answers[KE_ENGINE_AUDIO_ISPLAYING] = KE_RESULT_DONE;
    recorder.answers[KE_ENGINE_AUDIO_STOP] = KE_RESULT_DONE;
    recorder.answers[KE_ENGINE_AUDIO_START] = KE_RESULT_DONE;
    std::vector<int32_t> whileOpen;
    ASSERT_TRUE(runRenderDialog({onRender([&](HWND dialog) {
        // Taken before the close is posted, which separates the stop on opening from the start
        // that follows on closing.
        whileOpen = recorder.opcodes();
        return PostMessageW(dialog, WM_CLOSE, 0, 0) != FALSE;
    })}));
    EXPECT_EQ(whileOpen, (std::vector<int32_t>{KE_ENGINE_AUDIO_ISPLAYING, KE_ENGINE_AUDIO_STOP}));
    EXPECT_EQ(recorder.opcodes(),
              (std::vector<int32_t>{KE_ENGINE_AUDIO_ISPLAYING, KE_ENGINE_AUDIO_STOP, KE_ENGINE_AUDIO_START}));
    EXPECT_FALSE(korvex::samplerapp::lastAudioStartFailed());
}

// Audio that was running and cannot be started again when the dialog closes is not left
// stopped without a word.
TEST_F(RenderDialog, AudioThatCannotStartAgainIsReported)
{
    EngineRecorder recorder;
    recorder.answers[KE_ENGINE_AUDIO_ISPLAYING] = KE_RESULT_DONE;
    recorder.answers[KE_ENGINE_AUDIO_STOP] = KE_RESULT_DONE;
    recorder.answers[KE_ENGINE_AUDIO_START] = KE_RESULT_AUDIO_REFUSED;
    // Only the difference counts, so boxes shown earlier do not matter. Together with lastBox it
    // proves that exactly one message came up, and which one.
    const int boxesBefore = kxGetMessageBoxCount();
    ASSERT_TRUE(runRenderDialog({closeRender()}));
    EXPECT_EQ(recorder.opcodes(),
              (std::vector<int32_t>{KE_ENGINE_AUDIO_ISPLAYING, KE_ENGINE_AUDIO_STOP, KE_ENGINE_AUDIO_START}));
    EXPECT_EQ(kxGetMessageBoxCount(), boxesBefore + 1);
    EXPECT_EQ(lastBox(), L"Ovak Zef USB|Audio could not be started with these settings.\n"
                         L"Please choose other settings in the preferences.");
    // The opposite of the case before, where the same sequence of calls ended with a successful
    // start.
    EXPECT_TRUE(korvex::samplerapp::lastAudioStartFailed());
}

TEST_F(RenderDialog, TheMainWindowOpensItForCommand2002)
{
    korvex::KVX::MainWindow* window = showMainWindow();
    ASSERT_NE(window, nullptr);
    HWND main = window->getHWND();
    // Null and true are both rejected by the checks below, so they fail if the dialog never
    // opened.
    HWND owner = nullptr;
    bool mainEnabled = true;
    {
        UserScript script({onRender([&](HWND dialog) {
            owner = GetWindow(dialog, GW_OWNER);
            mainEnabled = IsWindowEnabled(main) != FALSE;
            return PostMessageW(dialog, WM_CLOSE, 0, 0) != FALSE;
        })});
        // Returns only when the dialog has closed, so the script that closes it has to exist
        // before the message is sent.
        SendMessageW(main, WM_COMMAND, 2002, 0);
        EXPECT_TRUE(script.finished() && !script.timedOut());
    }
    EXPECT_EQ(owner, main);
    EXPECT_FALSE(mainEnabled);
    // The main window must accept input again, or the program would stay blocked after the dialog.
    EXPECT_TRUE(IsWindowEnabled(main));
    closeMainWindow(window);
}

}  // namespace
