// The controller driver API as another program sees it: KorvexEngine.so loaded at run
// time exports InitAPI, FreeAPI and the YldMidi functions under their plain C names.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using CountFunction = unsigned (*)(void);
using HandleFunction = unsigned (*)(uintptr_t);
using OpenFunction = uintptr_t (*)(unsigned, uintptr_t, uintptr_t);

class EngineLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* bin = std::getenv("KX_BIN_DIR");
        ASSERT_NE(bin, nullptr);
        _library = dlopen((std::string(bin) + "/KorvexEngine.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(_library, nullptr) << dlerror();
    }
    void TearDown() override
    {
        if (_library != nullptr)
            dlclose(_library);
    }

    template <typename Function>
    Function find(const char* name)
    {
        return reinterpret_cast<Function>(dlsym(_library, name));
    }

    void* _library = nullptr;
};

TEST_F(EngineLibrary, ExportsTheDriverApiUnderPlainNames)
{
    for (const char* name :
         {"engineOpcode", "InitAPI", "FreeAPI", "YldMidiOutGetNumDevs", "YldMidiInGetNumDevs", "YldMidiOutGetDevCaps",
          "YldMidiInGetDevCaps", "YldMidiInOpen", "YldMidiOutOpen", "YldMidiInClose", "YldMidiOutClose",
          "YldMidiInReset", "YldMidiInStart", "YldMidiInStop", "YldMidiOutReset", "YldMidiOutShortMsg",
          "YldMidiSetIoPair", "YldMidiGetIoPairInput", "YldMidiMidMessage", "YldMidiModMessage",
          "YldMidiGetAPIVersion"})
        EXPECT_NE(dlsym(_library, name), nullptr) << name;
    // Nothing of the engine's insides.
    EXPECT_EQ(dlsym(_library, "_ZN10MIDIDriver10releaseAllEv"), nullptr);
    EXPECT_EQ(dlsym(_library, "_InitAPI@0"), nullptr);
}

TEST_F(EngineLibrary, TheApiLoadsTheDriverAndAnswersItsDefaultsWithoutIt)
{
    auto version = find<CountFunction>("YldMidiGetAPIVersion");
    auto init = find<CountFunction>("InitAPI");
    auto release = find<CountFunction>("FreeAPI");
    auto inputs = find<CountFunction>("YldMidiInGetNumDevs");
    auto start = find<HandleFunction>("YldMidiInStart");
    auto open = find<OpenFunction>("YldMidiInOpen");
    auto pairInput = reinterpret_cast<unsigned (*)(unsigned)>(dlsym(_library, "YldMidiGetIoPairInput"));
    ASSERT_TRUE(version && init && release && inputs && start && open && pairInput);

    EXPECT_EQ(version(), 351u);
    EXPECT_EQ(inputs(), 0u);
    EXPECT_EQ(start(1), 1u);
    EXPECT_EQ(open(0, 0, 0), 0u);
    EXPECT_EQ(pairInput(0), 0u);

    ASSERT_EQ(init(), 1u);
    EXPECT_EQ(inputs(), 1u) << "the one FIFO of KX_DUNRIK_FIFOS";
    EXPECT_EQ(pairInput(0), 1u);
    EXPECT_EQ(release(), 1u);
    EXPECT_EQ(release(), 1u);
    EXPECT_EQ(inputs(), 0u);
    EXPECT_EQ(version(), 351u);
}

}  // namespace
