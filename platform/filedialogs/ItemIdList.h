// Item lists (ITEMIDLIST) of this window system: one SHITEMID per folder name of an
// absolute path, holding the name's UTF-8 bytes, then the terminating zero cb. The
// empty list stands for the root "/". Pure functions; any thread.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace korvex::filedialogs {

std::vector<BYTE> encodeItemList(const std::wstring& path);
// The path of a list made by encodeItemList; false for a list that is not one (a name
// with "/" or a null byte, an item too short).
bool decodeItemList(const ITEMIDLIST* list, std::wstring& path);

}  // namespace korvex::filedialogs
