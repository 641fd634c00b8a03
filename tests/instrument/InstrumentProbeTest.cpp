// The instrument module against a recording Zuna library: what reaches the library
// (order, create record, format, start flag, event blocks), compatibility mode, the
// version text's bound, the creation fallback and the engine's release.
//
// The machine registry lies in the test's own folder (KX_REGISTRY_DIR) and names the
// recording library (KX_PROBE_LIBRARY) and a data folder of the test.
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "InstrumentTestSupport.h"
#include "ProbeZuna.h"
#include "runtime/Registry.h"
#include "runtime/TextConversion.h"

using namespace korvex;
using namespace korvex::instrumenttest;

namespace {

constexpr uint32_t kBlock = 256;

std::string env(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string programFolder()
{
    char path[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    std::string file(path, length > 0 ? static_cast<size_t>(length) : 0);
    return file.substr(0, file.rfind('/'));
}

class ProbeInstrument : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const std::string home = env("KX_TEST_HOME");
        dataFolder = home + "/zuna-data";
        ::mkdir(dataFolder.c_str(), 0755);
        const std::string registry = home + "/registry";
        ::mkdir(registry.c_str(), 0755);
        ::setenv("KX_REGISTRY_DIR", registry.c_str(), 1);
        ASSERT_TRUE(writeRegistryString(L"Software\\Korvexia\\Zuna", L"path_x86",
                                        toWide(env("KX_PROBE_LIBRARY")), 1));
        ASSERT_TRUE(writeRegistryString(L"Software\\Ovak\\Zef USB", L"base_dir", toWide(dataFolder), 1));
        // Held for the whole run, so the record outlives every unload by the instrument.
        library = dlopen(env("KX_PROBE_LIBRARY").c_str(), RTLD_NOW);
        ASSERT_NE(library, nullptr) << dlerror();
        state = reinterpret_cast<probezuna::StateFunction>(dlsym(library, "probeZunaState"))();
        reset = reinterpret_cast<probezuna::ResetFunction>(dlsym(library, "probeZunaReset"));
    }

    void SetUp() override
    {
        ::unsetenv("KX_PROBE_VERSION");
        ::unsetenv("KX_PROBE_REFUSE_PATH");
        reset();
        ASSERT_EQ(op(KE_ENGINE_INITIALIZE), KE_RESULT_DONE);
        ASSERT_EQ(op(KE_ENGINE_AUDIODEVICE_SETTINGS, 0, 0, 48000, kBlock), KE_RESULT_DONE);
        input = addScriptedInput();
    }
    void TearDown() override { op(KE_ENGINE_SHUTDOWN); }

    // The events of one block as the library received them.
    std::vector<KSE_MIDI_EVENT> blockOf(const std::vector<MIDIEvent>& events)
    {
        input->put(events);
        const int before = state->processes;
        renderGraph(kBlock, kBlock);
        EXPECT_EQ(state->processes, before + 1);
        EXPECT_EQ(state->lastFrames, kBlock);
        return std::vector<KSE_MIDI_EVENT>(state->lastEvents, state->lastEvents + state->lastCount);
    }

    std::vector<int32_t> opcodes() const
    {
        return std::vector<int32_t>(state->opcodes, state->opcodes + state->opcodeCount);
    }

    static inline std::string dataFolder;
    static inline void* library = nullptr;
    static inline probezuna::State* state = nullptr;
    static inline probezuna::ResetFunction reset = nullptr;
    ScriptedInput* input = nullptr;
};

TEST_F(ProbeInstrument, SetsUpTheEngineAndFollowsFormatOfflineAndTransport)
{
    ASSERT_EQ(op(KE_ENGINE_INSTRUMENT_ADD), KE_RESULT_UNHANDLED);
    EXPECT_EQ(opcodes(), (std::vector<int32_t>{KSE_VERSION, KSE_CREATE, KSE_SET_FORMAT, KSE_START}));
    EXPECT_EQ(state->lastRecord.reserved, 0);
    EXPECT_EQ(state->lastRecord.interfaceLevel, 2);
    EXPECT_EQ(state->lastRecord.compatibility, 0);
    EXPECT_STREQ(state->createPaths[0], dataFolder.c_str());
    EXPECT_EQ(state->formatRate, 48000);
    EXPECT_EQ(state->formatBlock, static_cast<int32_t>(kBlock));
    EXPECT_EQ(state->lastStartOffline, 0);

    // New settings reach the engine; so does the offline flag at the next start.
    ASSERT_EQ(op(KE_ENGINE_AUDIODEVICE_SETTINGS, 0, 0, 44100, 512), KE_RESULT_DONE);
    EXPECT_EQ(state->formatRate, 44100);
    EXPECT_EQ(state->formatBlock, 512);
    ASSERT_EQ(op(KE_ENGINE_OFFLINE_SET, 0, 0, 1), KE_RESULT_DONE);
    const int starts = state->starts;
    ASSERT_EQ(op(KE_ENGINE_AUDIO_START), KE_RESULT_DONE);
    ASSERT_EQ(op(KE_ENGINE_AUDIO_STOP), KE_RESULT_DONE);
    EXPECT_EQ(state->starts, starts + 1);
    EXPECT_EQ(state->lastStartOffline, 1);
    EXPECT_GE(state->stops, 1);
    ASSERT_EQ(op(KE_ENGINE_OFFLINE_SET, 0, 0, 0), KE_RESULT_DONE);
    EXPECT_EQ(state->destroys, 0);
}

TEST_F(ProbeInstrument, PassesAtMost1024EventsOfABlockInOrder)
{
    ASSERT_EQ(op(KE_ENGINE_INSTRUMENT_ADD), KE_RESULT_UNHANDLED);
    for (size_t count : {size_t{0}, size_t{1}, size_t{1024}, size_t{1025}, size_t{1500}}) {
        SCOPED_TRACE(count);
        std::vector<MIDIEvent> events;
        for (size_t i = 0; i < count; ++i)
            events.push_back(midi(0x93, static_cast<uint8_t>(i & 0x7f), static_cast<uint8_t>(i >> 7),
                                  static_cast<uint32_t>(i * kBlock / 1500)));
        const std::vector<KSE_MIDI_EVENT> received = blockOf(events);
        ASSERT_EQ(received.size(), std::min<size_t>(count, KSE_MAX_EVENTS));
        for (size_t i = 0; i < received.size(); ++i) {
            ASSERT_EQ(received[i].data1, events[i].data1) << i;
            ASSERT_EQ(received[i].data2, events[i].data2) << i;
            ASSERT_EQ(received[i].frameOffset, events[i].frameOffset) << i;
            ASSERT_EQ(received[i].status, 0x93) << "channel kept outside compatibility mode";
        }
    }
}

struct VersionCase {
    const char* version;
    bool compatibility;
};

void PrintTo(const VersionCase& c, std::ostream* out) { *out << '"' << c.version << '"'; }

class ProbeVersion : public ProbeInstrument, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(ProbeVersion, OnlyVersion1025ClearsTheChannelOfChannelMessages)
{
    const VersionCase c = GetParam();
    ::setenv("KX_PROBE_VERSION", c.version, 1);
    ASSERT_EQ(op(KE_ENGINE_INSTRUMENT_ADD), KE_RESULT_UNHANDLED);
    EXPECT_EQ(state->lastRecord.compatibility, c.compatibility ? 1 : 0);
    const std::vector<std::string> entries = logEntries(engineLogPath());
    EXPECT_EQ(countMessage(entries, std::string("Ifetched ZunaVersion:") + c.version), 1);
    EXPECT_EQ(countMessage(entries, "ITurned on Zuna 1.025 compatibility slots"), c.compatibility ? 1 : 0);

    struct Status {
        uint8_t sent;
        uint8_t compatible;
    };
    const Status statuses[] = {{0x93, 0x90}, {0x80, 0x80}, {0x8F, 0x80}, {0xBF, 0xB0}, {0xC4, 0xC0},
                               {0xE2, 0xE0}, {0xF0, 0xF0}, {0xF7, 0xF7}, {0xF8, 0xF8}, {0xFF, 0xFF},
                               {0x45, 0x45}};
    std::vector<MIDIEvent> events;
    for (const Status& s : statuses)
        events.push_back(midi(s.sent, 60, 100));
    const std::vector<KSE_MIDI_EVENT> received = blockOf(events);
    ASSERT_EQ(received.size(), std::size(statuses));
    for (size_t i = 0; i < received.size(); ++i)
        EXPECT_EQ(received[i].status, c.compatibility ? statuses[i].compatible : statuses[i].sent)
            << std::hex << "status 0x" << int(statuses[i].sent);
}

INSTANTIATE_TEST_SUITE_P(Texts, ProbeVersion,
                         ::testing::Values(VersionCase{"1025", true}, VersionCase{"1025 ", false},
                                           VersionCase{"1100", false}, VersionCase{"01025", false},
                                           VersionCase{"102", false}));

TEST_F(ProbeInstrument, ReadsAtMostTheVersionBufferLessItsTerminator)
{
    ::setenv("KX_PROBE_VERSION", "@overlong", 1);
    ASSERT_EQ(op(KE_ENGINE_INSTRUMENT_ADD), KE_RESULT_UNHANDLED);
    const std::vector<std::string> entries = logEntries(engineLogPath());
    EXPECT_EQ(countMessage(entries, "Ifetched ZunaVersion:" + std::string(KSE_VERSION_TEXT_SIZE - 1, 'Z')), 1);
    EXPECT_EQ(state->creates, 1);
}

TEST_F(ProbeInstrument, FallsBackToTheProgramFolderWhenTheDataFolderIsRefused)
{
    ::setenv("KX_PROBE_REFUSE_PATH", dataFolder.c_str(), 1);
    ASSERT_EQ(op(KE_ENGINE_INSTRUMENT_ADD), KE_RESULT_UNHANDLED);
    EXPECT_EQ(state->createAttempts, 2);
    EXPECT_EQ(state->creates, 1);
    EXPECT_STREQ(state->createPaths[0], dataFolder.c_str());
    EXPECT_EQ(state->createPaths[1], programFolder());
    EXPECT_EQ(opcodes(), (std::vector<int32_t>{KSE_VERSION, KSE_CREATE, KSE_CREATE, KSE_SET_FORMAT, KSE_START}));
    const std::vector<std::string> entries = logEntries(engineLogPath());
    const int failed = indexOf(entries, "EEngine creation failed!");
    const int found = indexOf(entries, "Ifound the file in the current directory : " + programFolder());
    EXPECT_GE(failed, 0);
    EXPECT_GT(found, failed);
    // The engine renders as usual.
    EXPECT_EQ(blockOf({noteOn(0, 60, 100)}).size(), 1u);
}

TEST_F(ProbeInstrument, RemovalRefusalAndShutdownReleaseTheirEngines)
{
    ASSERT_EQ(op(KE_ENGINE_INSTRUMENT_ADD), KE_RESULT_UNHANDLED);
    // A second instrument for the taken slot is stopped and released at once.
    ASSERT_EQ(op(KE_ENGINE_INSTRUMENT_ADD), KE_RESULT_UNHANDLED);
    EXPECT_EQ(state->creates, 2);
    EXPECT_EQ(state->destroys, 1);
    EXPECT_EQ(state->stops, 1);
    EXPECT_EQ(state->opcodes[state->opcodeCount - 1], KSE_DESTROY);
    EXPECT_EQ(state->opcodes[state->opcodeCount - 2], KSE_STOP);
    // The first one still renders the slot.
    EXPECT_EQ(blockOf({noteOn(0, 60, 100)}).size(), 1u);

    ASSERT_EQ(op(KE_ENGINE_INSTRUMENT_REMOVE, 0, 0, 0), KE_RESULT_DONE);
    EXPECT_EQ(state->destroys, 2);
    const int processes = state->processes;
    renderGraph(kBlock, kBlock);
    EXPECT_EQ(state->processes, processes) << "an empty slot renders nothing";

    ASSERT_EQ(op(KE_ENGINE_INSTRUMENT_ADD), KE_RESULT_UNHANDLED);
    op(KE_ENGINE_SHUTDOWN);
    EXPECT_EQ(state->destroys, 3);
    ASSERT_EQ(op(KE_ENGINE_INITIALIZE), KE_RESULT_DONE);  // for TearDown
}

}  // namespace
