// The text the program's panels and dialogs show for a chosen file: its name without the
// folder and without the extension.
#pragma once

#include <string>

namespace korvex {

// The part after the last "/" (the whole path without one), then cut at its last "."
// (kept whole without one): "/takes/solo.take1.wav" gives "solo.take1", and a dot in a
// folder name is never taken for the extension's.
std::wstring fileLabel(const std::wstring& path);

}  // namespace korvex
