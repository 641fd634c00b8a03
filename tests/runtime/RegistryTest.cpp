// Registry access over the platform's registry files (moved into this test's folder).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "Registry.h"

namespace fs = std::filesystem;
using namespace korvex;

namespace {

const std::wstring kBase = L"Software\\Ovak\\Zef USBSA";

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* folder = std::getenv("KX_REGISTRY_DIR");
        ASSERT_NE(folder, nullptr);
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
};

}  // namespace

TEST_F(RegistryTest, DwordAndStringValues)
{
    uint32_t number = 0;
    EXPECT_FALSE(readRegistryDWORD(kBase, L"SampleRate", number, 0));
    EXPECT_TRUE(writeRegistryDWORD(kBase, L"SampleRate", 48000, 0));
    EXPECT_TRUE(readRegistryDWORD(kBase, L"samplerate", number, 0));  // names ignore case
    EXPECT_EQ(number, 48000u);

    std::wstring text = L"unchanged";
    EXPECT_FALSE(readRegistryString(kBase, L"API", text, 0));
    EXPECT_EQ(text, L"unchanged");
    EXPECT_TRUE(writeRegistryString(kBase, L"API", L"JACK \u00e9", 0));
    EXPECT_TRUE(readRegistryString(kBase, L"API", text, 0));
    EXPECT_EQ(text, L"JACK \u00e9");
    // A string is longer than four bytes: not a DWORD, and the out value stays.
    number = 7;
    EXPECT_FALSE(readRegistryDWORD(kBase, L"API", number, 0));
    EXPECT_EQ(number, 7u);
}

struct ScopeCase {
    RegistryScope writeScope;
    RegistryScope readScope;
    bool visible;
};

class RegistryScopeTest : public RegistryTest, public ::testing::WithParamInterface<ScopeCase> {};

TEST_P(RegistryScopeTest, OneSelectsTheMachineAnyOtherTheUser)
{
    const ScopeCase& c = GetParam();
    ASSERT_TRUE(writeRegistryDWORD(L"Software\\Scoped", L"v", 5, c.writeScope));
    uint32_t value = 0;
    EXPECT_EQ(readRegistryDWORD(L"Software\\Scoped", L"v", value, c.readScope), c.visible);
}

INSTANTIATE_TEST_SUITE_P(Scopes, RegistryScopeTest,
                         ::testing::Values(ScopeCase{0, 0, true}, ScopeCase{1, 1, true}, ScopeCase{0, 1, false},
                                           ScopeCase{1, 0, false}, ScopeCase{7, 0, true}, ScopeCase{0, 2, true},
                                           ScopeCase{1, 2, false}));

TEST_F(RegistryTest, StringLengthLimit)
{
    EXPECT_TRUE(writeRegistryString(kBase, L"s259", std::wstring(259, L'x'), 0));
    EXPECT_TRUE(writeRegistryString(kBase, L"s260", std::wstring(260, L'x'), 0));
    std::wstring text;
    EXPECT_TRUE(readRegistryString(kBase, L"s259", text, 0));
    EXPECT_EQ(text.size(), 259u);
    text = L"kept";
    EXPECT_FALSE(readRegistryString(kBase, L"s260", text, 0));
    EXPECT_EQ(text, L"kept");
}

TEST_F(RegistryTest, Deleting)
{
    EXPECT_TRUE(deleteRegistryValue(L"Software\\Missing", L"v", 0));  // no key: nothing to delete
    ASSERT_TRUE(writeRegistryDWORD(kBase, L"v", 1, 0));
    EXPECT_FALSE(deleteRegistryValue(kBase, L"other", 0));
    EXPECT_TRUE(deleteRegistryValue(kBase, L"v", 0));
    uint32_t value = 0;
    EXPECT_FALSE(readRegistryDWORD(kBase, L"v", value, 0));

    ASSERT_TRUE(writeRegistryDWORD(kBase + L"\\Parent\\Child", L"v", 1, 0));
    EXPECT_TRUE(deleteRegistryKey(L"Software\\Missing", L"Parent", 0));
    EXPECT_FALSE(deleteRegistryKey(kBase, L"Parent", 0));  // has a subkey
    EXPECT_TRUE(deleteRegistryKey(kBase + L"\\Parent", L"Child", 0));
    EXPECT_TRUE(deleteRegistryKey(kBase, L"Parent", 0));
    std::vector<std::wstring> names;
    EXPECT_FALSE(listRegistrySubkeys(kBase, L"", names, 0));
}

TEST_F(RegistryTest, PathParts)
{
    EXPECT_TRUE(writeRegistryStringPath(kBase, {L"A", L"B", L"C"}, L"deep", 0));
    std::wstring text;
    EXPECT_TRUE(readRegistryString(kBase + L"\\A\\B", L"C", text, 0));
    EXPECT_EQ(text, L"deep");
    text.clear();
    EXPECT_TRUE(readRegistryStringPath(kBase, {L"A", L"B", L"C"}, text, 0));
    EXPECT_EQ(text, L"deep");
    EXPECT_TRUE(writeRegistryStringPath(kBase, {L"Top"}, L"flat", 0));
    EXPECT_TRUE(readRegistryString(kBase, L"Top", text, 0));
    EXPECT_EQ(text, L"flat");
    EXPECT_FALSE(readRegistryStringPath(kBase, {}, text, 0));
    EXPECT_FALSE(writeRegistryStringPath(kBase, {}, L"x", 0));
}

TEST_F(RegistryTest, Listing)
{
    ASSERT_TRUE(writeRegistryDWORD(kBase + L"\\MIDI\\In 1", L"enabled", 1, 0));
    ASSERT_TRUE(writeRegistryDWORD(kBase + L"\\MIDI\\In 2", L"enabled", 0, 0));
    ASSERT_TRUE(writeRegistryDWORD(kBase + L"\\MIDI", L"count", 2, 0));
    ASSERT_TRUE(writeRegistryDWORD(kBase + L"\\MIDI", L"guard", 0, 0));

    std::vector<std::wstring> names{L"earlier"};
    EXPECT_TRUE(listRegistrySubkeys(kBase, L"MIDI", names, 0));
    EXPECT_EQ(names, (std::vector<std::wstring>{L"earlier", L"In 1", L"In 2"}));
    names.clear();
    EXPECT_TRUE(listRegistrySubkeys(kBase + L"\\MIDI", L"", names));
    EXPECT_EQ(names.size(), 2u);
    names.clear();
    EXPECT_TRUE(listRegistrySubkeysPath(kBase, {L"MIDI"}, names, 0));
    EXPECT_EQ(names.size(), 2u);
    EXPECT_FALSE(listRegistrySubkeysPath(kBase, {}, names, 0));
    names.clear();
    EXPECT_TRUE(listRegistryValues(kBase, L"MIDI", names, 0));
    EXPECT_EQ(names, (std::vector<std::wstring>{L"count", L"guard"}));

    // An existing key without subkeys: false and nothing added.
    names.clear();
    EXPECT_FALSE(listRegistrySubkeys(kBase, L"MIDI\\In 1", names, 0));
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(listRegistryValues(kBase, L"Missing", names, 0));
}

TEST_F(RegistryTest, NoViewFlagForANativeProcess)
{
    uint32_t access = 0x20019;
    addWow64ViewFlag(access);
    EXPECT_EQ(access, 0x20019u);
}
