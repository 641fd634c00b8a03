// Writing a file dialog's choice into the caller's OPENFILENAMEW, in Win32's form.
// Pure functions on the caller's record; used on the dialog's thread.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace korvex::filedialogs {

// One full path: lpstrFile (with a second null when multiSelect asks for Win32's
// list form), nFileOffset, nFileExtension (the offset of the null when the name has no
// extension, 0 when it ends with "."), lpstrFileTitle (cut to its buffer). Returns 0, or
// FNERR_BUFFERTOOSMALL with the characters needed in lpstrFile[0] and nothing else
// changed.
DWORD writeSingleChoice(OPENFILENAMEW& ofn, const std::wstring& path, bool multiSelect);
// Several names of one folder: the folder, a null, each name and a null, and a final
// null; nFileOffset the first name's offset, nFileExtension 0. Same failure.
DWORD writeMultipleChoice(OPENFILENAMEW& ofn, const std::wstring& folder, const std::vector<std::wstring>& names);

// Copies text with its null into a caller's buffer of size characters; returns the
// characters needed (with the null), copying nothing when they do not fit.
LRESULT copyWithNull(const std::wstring& text, WPARAM size, LPARAM buffer);

}  // namespace korvex::filedialogs
