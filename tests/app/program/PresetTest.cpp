// The application object's preset functions against the real engine and the stand-in
// Zuna instrument in slot 0: presets saved and loaded through the default file and
// through the file dialogs (answered by injected input), loads that are refused, and
// saves that fail without harming the preset they were to replace.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "FileSizeLimit.h"
#include "DialogDriver.h"
#include "LogCapture.h"
#include "PresetChunk.h"
#include "app/program/EngineCall.h"
#include "app/program/SamplerApplication.h"
#include "runtime/TextConversion.h"

using namespace korvex;
using namespace korvex::samplerapp;
using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

namespace {

// Returns the instrument's present state, or nothing if the engine refuses the save. The bytes are
// copied before SAVE_END closes the save, because the pointer came from the engine.
Bytes engineChunk()
{
    void* data = nullptr;
    uint32_t size = 0;
    if (callEngine(KE_ENGINE_INSTRUMENT_CHUNK_SAVE, argument(&data), argument(&size)) != KE_RESULT_DONE)
        return {};
    const auto* bytes = static_cast<const uint8_t*>(data);
    Bytes chunk(bytes, bytes + size);
    callEngine(KE_ENGINE_INSTRUMENT_CHUNK_SAVE_END);
    return chunk;
}

// Loads directly through the engine, with no file or SamplerApplication involved, so a test can
// set the instrument's state without relying on the functions it checks.
bool engineLoad(const Bytes& chunk)
{
    return callEngine(KE_ENGINE_INSTRUMENT_CHUNK_LOAD, argument(chunk.data()), 0, 0, 0,
                      static_cast<intptr_t>(chunk.size())) == KE_RESULT_DONE;
}

// A file that cannot be opened reads as no bytes, so this alone does not tell a missing file from
// an empty one.
Bytes fileBytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& path, const Bytes& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Sorted because a directory iterator promises no order; two listings of an unchanged folder then
// compare equal.
std::vector<std::string> entriesOf(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Matches the whole message, so the save messages engineChunk causes do not count. The list is
// held in a local so that begin and end belong to the same container.
bool sentChunkLoad(const LogCapture& log)
{
    const auto messages = log.messages();
    return std::find(messages.begin(), messages.end(), "KE_ENGINE_INSTRUMENT_CHUNK_LOAD") != messages.end();
}

// The dialog's answers: a name typed and OK, or Cancel.
UserScript::Step choose(const std::wstring& path)
{
    // The path is captured by value because the step runs later, when choose has returned. OK is
    // clicked only if the typing succeeded.
    return onDialog([path](HWND dlg) { return typeInto(dlg, edt1, path) && clickControl(dlg, IDOK); });
}

UserScript::Step cancel()
{
    return onDialog([](HWND dlg) { return clickControl(dlg, IDCANCEL); });
}

// The tests share one engine, started once for the suite, so SetUp puts back a known state before
// each: chunkA in the instrument and nothing at the default path.
class PresetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        EngineArgumentList arguments{"zef-usb"};
        callEngine(KE_ENGINE_APP_ARGUMENTS_SET, argument(&arguments));
        ASSERT_EQ(callEngine(KE_ENGINE_INITIALIZE), KE_RESULT_DONE);
        callEngine(KE_ENGINE_INSTRUMENT_ADD);
        // If initialising fails, the ASSERT above leaves the function early and started stays
        // false, which SetUp checks.
        started = !engineChunk().empty();
    }

    static void TearDownTestSuite() { callEngine(KE_ENGINE_SHUTDOWN); }

    void SetUp() override
    {
        ASSERT_TRUE(started) << "no instrument in slot 0";
        ASSERT_FALSE(folder.path().empty());
        defaultPath = fs::path(toNarrow(SamplerApplication::defaultPresetPath()));
        // remove_all rather than remove, since a test may leave a folder at this path; a missing
        // entry is no error.
        fs::remove_all(defaultPath);
        ASSERT_TRUE(engineLoad(chunkA));
    }

    void TearDown() override
    {
        std::error_code ignored;
        // A test that stopped halfway may have left the folder read-only, and then the removal
        // below would fail. The error code keeps both calls from throwing.
        fs::permissions(defaultPath.parent_path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(defaultPath, ignored);
    }

    std::wstring in(const std::string& name) const { return folder.sub(toWide(name)); }

    static inline bool started = false;
    // chunkA and chunkB change different values of the same initial preset, so the bytes show
    // which of the two an instrument or a file holds.
    const Bytes chunkA =
        zunatest::makeChunk(zunatest::PresetValues::initial().set(Zuna::Preset::Brightness, 0.9f).set(
            Zuna::Preset::GlideMs, 300.0f));
    const Bytes chunkB = zunatest::makeChunk(zunatest::PresetValues::initial().set(Zuna::Preset::WaveMix, 0.8f));
    SamplerApplication application;
    TempFolder folder;
    fs::path defaultPath;
};

TEST_F(PresetTest, SavedPresetsLoadBack)
{
    ASSERT_NE(chunkA, chunkB);
    const std::wstring chosen = in("mine.zuna");
    // One way to save paired with one way to load, both on the same file. The last two roads share
    // mine.zuna, so the third saves over a file that already exists.
    struct Road {
        const char* what;
        fs::path file;
        std::function<bool()> save;
        std::function<bool()> load;
    };
    const std::vector<Road> roads = {
        {"default preset", defaultPath, [&] { return application.saveDefault(); },
         [&] { return application.loadDefault(); }},
        {"file chosen in the dialogs", fs::path(toNarrow(chosen)),
         [&] {
             UserScript script({choose(chosen)});
             // finished() is asked after the save returns, and shows that the dialog really came
             // up and took its answer. The script must live through the call.
             return application.saveZunaFile() && script.finished();
         },
         [&] {
             UserScript script({choose(chosen)});
             return application.loadZunaFile() && script.finished();
         }},
        {"file chosen, then named", fs::path(toNarrow(chosen)),
         [&] {
             UserScript script({choose(chosen)});
             return application.saveZunaFile() && script.finished();
         },
         [&] { return application.loadChunkFile(chosen); }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        ASSERT_TRUE(engineLoad(chunkA));
        // The file is compared with what the engine gives back, not with chunkA, so the engine
        // need not reproduce chunkA byte for byte.
        const Bytes saved = engineChunk();
        std::vector<std::string> entries = entriesOf(road.file.parent_path());
        entries.push_back(road.file.filename().string());
        std::sort(entries.begin(), entries.end());
        // The listing expected after the save is the present one plus the preset. On the third
        // road mine.zuna is already there, so it appears twice and is reduced to one; unique drops
        // only neighbours, hence the sort first.
        entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
        ASSERT_TRUE(road.save());
        EXPECT_EQ(fileBytes(road.file), saved);
        // Nothing beside the preset: the file it was written into first is gone.
        EXPECT_EQ(entriesOf(road.file.parent_path()), entries);

        // Another state must be in the instrument before the load, or a load that did nothing
        // would pass.
        ASSERT_TRUE(engineLoad(chunkB));
        ASSERT_NE(engineChunk(), saved);
        EXPECT_TRUE(road.load());
        EXPECT_EQ(engineChunk(), saved);
    }
}

TEST_F(PresetTest, CancelledDialogsSendNothing)
{
    LogCapture log;
    {
        UserScript script({cancel()});
        EXPECT_FALSE(application.saveZunaFile());
        EXPECT_TRUE(script.finished());
    }
    {
        UserScript script({cancel()});
        EXPECT_FALSE(application.loadZunaFile());
        EXPECT_TRUE(script.finished());
    }
    // rfind with position 0 tests for a prefix, and this one covers the load, the save and the end
    // of the save. A cancelled dialog must cause none of them.
    for (const std::string& message : log.messages())
        EXPECT_EQ(message.rfind("KE_ENGINE_INSTRUMENT_CHUNK", 0), std::string::npos) << message;
}

TEST_F(PresetTest, LoadTakesOnlyAWholePresetFile)
{
    const Bytes before = engineChunk();
    // Each case makes its own file and names the start of the log line expected, which ends in the
    // path. Only the noise case can be read as a file, so only there does the refusal come from
    // the instrument.
    struct Case {
        const char* what;
        std::string name;
        std::function<void(const std::string&)> make;
        const char* line;
        bool sent;   // the bytes reached the instrument
    };
    const std::vector<Case> cases = {
        {"empty file", "empty.zuna", [](const std::string& p) { writeBytes(p, {}); }, "load chunk cannot read file : ",
         false},
        {"missing file", "missing.zuna", [](const std::string&) {}, "load chunk cannot open file : ", false},
        {"folder", "folder.zuna", [](const std::string& p) { fs::create_directory(p); },
         "load chunk cannot open file : ", false},
        // Refused at once, not waited on for a writer.
        {"named pipe", "pipe.zuna", [](const std::string& p) { mkfifo(p.c_str(), 0644); },
         "load chunk cannot open file : ", false},
        {"file beyond the bound", "huge.zuna",
         [](const std::string& p) {
             writeBytes(p, {1});
             // Growing a one-byte file avoids writing out all its content. One byte over
             // kMaxPresetSize is the smallest size that must be refused.
             fs::resize_file(p, SamplerApplication::kMaxPresetSize + 1);
         },
         "load chunk cannot read file : ", false},
        {"bytes that are no chunk", "noise.zuna", [](const std::string& p) { writeBytes(p, Bytes(60, 0x5A)); },
         "load chunk failed for file : ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring path = in(c.name);
        c.make(toNarrow(path));
        LogCapture log;
        EXPECT_FALSE(application.loadChunkFile(path));
        EXPECT_TRUE(log.contains(c.line + toNarrow(path))) << log.text();
        EXPECT_EQ(sentChunkLoad(log), c.sent);
        // Holds for the noise case too: a chunk the instrument refused must leave its state as it
        // was.
        EXPECT_EQ(engineChunk(), before);
    }
}

TEST_F(PresetTest, DefaultPresetLoadsOnlyWhenThereIsOne)
{
    const Bytes before = engineChunk();
    // The missing file has to come first: SetUp removed the default preset, and the second pass
    // writes an empty one that stays.
    for (const bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "empty default preset" : "no default preset");
        if (empty)
            writeBytes(defaultPath, {});
        LogCapture log;
        EXPECT_FALSE(application.loadDefault());
        EXPECT_FALSE(sentChunkLoad(log));
        EXPECT_EQ(engineChunk(), before);
    }
}

TEST_F(PresetTest, FailedSaveKeepsTheOldPreset)
{
    const fs::path presetFolder = defaultPath.parent_path();
    const std::wstring chosen = in("old.zuna");
    struct Case {
        const char* what;
        fs::path file;
        std::function<bool()> prepare;   // false: the case cannot be made here
        std::function<bool(SamplerApplication&)> save;
        const char* line;
    };
    const std::vector<Case> cases = {
        // A short write, as on a full disk.
        {"default preset cut short", defaultPath, [] { return true; },
         [](SamplerApplication& app) {
             // The limit of 16 bytes is smaller than the preset, so the write stops partway. It
             // ends with the lambda, so the next case can write its old file whole.
             FileSizeLimit limit(16);
             return app.saveDefault();
         },
         "failed to save chunk to : "},
        {"chosen file cut short", fs::path(toNarrow(chosen)), [] { return true; },
         [&](SamplerApplication& app) {
             UserScript script({choose(chosen)});
             FileSizeLimit limit(16);
             return app.saveZunaFile();
         },
         "failed to save chunk to : "},
        // Write permission does not bind the superuser: there the case is left out.
        {"read-only folder", defaultPath,
         [&] {
             fs::permissions(presetFolder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                             fs::perm_options::remove);
             // Asks the system instead of trusting the mode bits: for the superuser access still
             // succeeds, prepare returns false and the case is skipped.
             return access(presetFolder.c_str(), W_OK) != 0;
         },
         [](SamplerApplication& app) { return app.saveDefault(); }, "failed to create file : "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The old file holds chunkB while the instrument holds chunkA, so a save that touched the
        // file would show in its bytes.
        writeBytes(c.file, chunkB);
        if (!c.prepare()) {
            // The write bits were already removed when prepare gave up, so they are restored
            // before the case is skipped.
            fs::permissions(presetFolder, fs::perms::owner_all, fs::perm_options::add);
            continue;
        }
        const auto entries = entriesOf(c.file.parent_path());
        bool saved = true;
        LogCapture log;
        saved = c.save(application);
        // Restored before the checks, whatever the save returned, so the next case can write into
        // the folder again.
        fs::permissions(presetFolder, fs::perms::owner_all, fs::perm_options::add);
        EXPECT_FALSE(saved);
        EXPECT_TRUE(log.contains(c.line + c.file.string())) << log.text();
        EXPECT_EQ(fileBytes(c.file), chunkB);
        // The same entries as before mean that the failed save left no partly written file beside
        // the old preset.
        EXPECT_EQ(entriesOf(c.file.parent_path()), entries);
    }

    // A folder where the preset would go stays a folder.
    fs::remove(defaultPath);
    // The old preset is removed first because a folder cannot be created where a file of that name
    // stands.
    fs::create_directory(defaultPath);
    LogCapture log;
    EXPECT_FALSE(application.saveDefault());
    EXPECT_TRUE(log.contains("failed to create file : " + defaultPath.string())) << log.text();
    EXPECT_TRUE(fs::is_directory(defaultPath));
}

}  // namespace
