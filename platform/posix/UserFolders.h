// The user's own folders, after the XDG base directory conventions. Any thread.
#pragma once

#include <string>

namespace korvex::platform {

// $HOME when set, else the password database's entry; empty when neither knows one.
std::string homeFolder();

// An XDG variable that holds an absolute path, else the fallback below the home folder
// ("" when there is no home folder either).
std::string xdgFolder(const char* variable, const char* fallback);

} // namespace korvex::platform
