#include "UserFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace korvex::platform {

std::string homeFolder()
{
    const char* home = getenv("HOME");
    if (home && *home)
        return home;
    passwd entry, *result = nullptr;
    char text[4096];
    if (getpwuid_r(geteuid(), &entry, text, sizeof text, &result) == 0 && result && result->pw_dir)
        return result->pw_dir;
    return std::string();
}

std::string xdgFolder(const char* variable, const char* fallback)
{
    const char* value = getenv(variable);
    if (value && value[0] == '/')
        return value;
    std::string home = homeFolder();
    return home.empty() ? std::string() : home + "/" + fallback;
}

} // namespace korvex::platform
