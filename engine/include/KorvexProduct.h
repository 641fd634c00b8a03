// The program's two product constants: the firm and the product name. They build the
// registry keys, the application-data folder, message-box captions and the first-start
// match of MIDI device names.
#pragma once

#include <string>

namespace korvex {

inline constexpr char kFirmName[64] = "Ovak";
inline constexpr char kProductName[64] = "Zef USB";

// The caption of the program's own message boxes and the title of its main window:
// "firm product".
inline std::string productCaption() { return std::string(kFirmName) + " " + kProductName; }

}  // namespace korvex
