// libKorvexPlatform.so as the program, the engine and the stand-in libraries link it:
// every name it exports is a function its public headers declare with KXAPI, so none of
// its internal classes or the standard library's template instances leak out of it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "ExportedSymbols.h"

namespace {

std::string envOr(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : fallback;
}

// The names of the KXAPI declarations in the public headers. Each starts a line with
// KXAPI and names its function before the first parenthesis (attributes taken out).
std::set<std::string> declaredNames(const std::filesystem::path& includeDir)
{
    const std::regex attribute(R"(__attribute__\s*\(\(.*?\)\))");
    const std::regex declaration(R"(^\s*KXAPI\s+([^(]*?)\b([A-Za-z_][A-Za-z0-9_]*)\s*\()");
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(includeDir)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".h")
            continue;
        std::ifstream header(entry.path());
        std::string line;
        while (std::getline(header, line)) {
            std::smatch match;
            const std::string plain = std::regex_replace(line, attribute, "");
            if (std::regex_search(plain, match, declaration))
                names.insert(match[2]);
        }
    }
    return names;
}

TEST(PlatformLibrary, ExportsOnlyTheFunctionsItsPublicHeadersDeclare)
{
    const std::string library = envOr("KX_BIN_DIR", ".") + "/libKorvexPlatform.so";
    bool listed = false;
    const std::set<std::string> exported = korvex::test::exportedSymbols(library, listed);
    ASSERT_TRUE(listed) << "nm -D " << library;
    const std::set<std::string> declared =
        declaredNames(std::filesystem::path(envOr("KX_SOURCE_DIR", ".")) / "platform" / "include");
    // The reading of both sides works: one function of each kind is found on both.
    for (const char* name : {"GetProcAddress", "ExitProcess", "kxInjectClick", "midiInOpen"}) {
        EXPECT_TRUE(declared.count(name)) << name << " not found in the headers";
        EXPECT_TRUE(exported.count(name)) << name << " not exported";
    }
    std::set<std::string> undeclared;
    for (const std::string& name : exported)
        if (!declared.count(name))
            undeclared.insert(name);
    EXPECT_TRUE(undeclared.empty()) << undeclared.size() << " exported names are not KXAPI "
                                    << "declarations of platform/include, the first: " << *undeclared.begin();
}

}  // namespace
