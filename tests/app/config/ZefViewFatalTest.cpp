// An engine installation the configuration window cannot use ends the process with exit
// code 1 after its message box: no path_x86 in the machine registry, no library file
// there, or a library without the entry point zunaOpcode. Each in a child process.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "ConfigTestSupport.h"
#include "app/windows/ZefView.h"
#include "runtime/Registry.h"
#include "runtime/TextConversion.h"

using namespace korvex;
using namespace korvex::configtest;

namespace {

// A registry folder of the case's own, with path_x86 set to library unless it is empty.
void useRegistry(const std::string& name, const std::string& library)
{
    const std::string folder = env("KX_TEST_HOME") + "/" + name;
    ::mkdir(folder.c_str(), 0755);
    ::setenv("KX_REGISTRY_DIR", folder.c_str(), 1);
    if (!library.empty())
        writeRegistryString(L"Software\\Korvexia\\Zuna", L"path_x86", toWide(library), 1);
}

void openWindow(const std::string& registry, const std::string& library)
{
    useRegistry(registry, library);
    TableModel model;
    samplerapp::ZefView view(installedDescription(), &model);
}

}  // namespace

TEST(ZefViewFatal, AnUnusableEngineInstallationEndsTheProcessWithExitCodeOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setUpToolkit();
    struct Case {
        const char* name;
        std::string library;
        const char* box;
    };
    const Case cases[] = {
        {"no_path", "", "Cannot find engine installation, please re-install"},
        {"no_file", env("KX_TEST_HOME") + "/no-such-library.so", "Cannot find engine file, please re-install"},
        {"no_entry", KX_LIBRARY_WITHOUT_ENTRY, "Cannot find engine file, please re-install"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(openWindow(c.name, c.library), ::testing::ExitedWithCode(1),
                    std::string("\\[message box\\] Ovak Zef USB: ") + c.box);
    }
    EXPECT_TRUE(configurationWindows().empty());
}
