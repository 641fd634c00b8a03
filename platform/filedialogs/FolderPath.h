// Paths as the file dialogs handle them: wide text, "/" between names, always absolute
// once normalised (the root is "/"), and the few file-system questions the dialogs ask.
// Pure functions; callable from any thread.
#pragma once

#include <string>
#include <vector>

namespace korvex::filedialogs {

// A path argument of the caller as the dialogs use it: "\" read as "/" (as every path
// argument of the platform layer is), relative paths taken from the process's current
// folder, "." and ".." and repeated separators resolved, no trailing separator.
std::wstring normalisePath(const std::wstring& path);
// name below folder, or name itself when it is absolute; normalised.
std::wstring joinPath(const std::wstring& folder, const std::wstring& name);
// The folder that holds path ("/" for "/" itself).
std::wstring parentFolder(const std::wstring& path);
// The last name of path ("/" for the root).
std::wstring lastName(const std::wstring& path);
// The root, then each folder down to path itself.
std::vector<std::wstring> ancestorsOf(const std::wstring& path);
// Whether path is top or lies below it (both normalised).
bool isWithin(const std::wstring& path, const std::wstring& top);
// The process's current folder ("/" when it cannot be read).
std::wstring currentFolder();

bool isFolder(const std::wstring& path);
// An existing entry that is not a folder.
bool isFile(const std::wstring& path);
bool exists(const std::wstring& path);
// Whether the folder's entries can be listed.
bool canList(const std::wstring& folder);

// The extension of a name (the text after its last "."), or empty; a name that only
// starts with "." has none.
std::wstring extensionOf(const std::wstring& name);

}  // namespace korvex::filedialogs
