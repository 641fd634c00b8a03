// Path text and the basic file tests the log, the engine and the application use.
//
// Where a path is split, both "\" and "/" count as separators, the backslash taking
// precedence. No state, no log lines; any thread.
#pragma once

#include <cstdint>
#include <string>

#include <win32/WinTypes.h>

namespace korvex {

// A regular file (wantFile) or a folder (!wantFile); false if it cannot be examined.
bool pathExists(const std::wstring& path, bool wantFile);
// Size in bytes; 0 if the file cannot be opened.
int32_t getFileSize(const std::wstring& path);

// After the last separator; the whole path without one.
std::wstring getFileName(const std::wstring& path);
// Before the last separator; "." without one; empty for an empty path.
std::wstring getFolder(const std::wstring& path);
// After the last "."; empty without one.
std::wstring getExtension(const std::wstring& path);
// Before the last "."; the whole path without one.
std::wstring stripExtension(const std::wstring& path);
// Every "\" turned into "/"; at most the first 2047 characters.
std::wstring toForwardSlashes(const std::wstring& path);
std::string toForwardSlashes(const std::string& path);
std::string toForwardSlashes(const char* path);

// The user's application-data folder + "/" + firm + "/" + product, both folders made
// when missing; empty when the system gives no application-data folder.
std::wstring getAppDataFolder(const std::wstring& firm, const std::wstring& product);
std::wstring getAppDataFolder(const std::string& firm, const std::string& product);
std::wstring getAppDataFolder(const char* firm, const char* product);
// The module's full file name, or empty.
std::wstring getModuleFileName(HMODULE module);
// 0 copied; 1 access denied or target exists (with overwrite false); 2 other failure.
int copyFile(const std::wstring& source, const std::wstring& target, bool overwrite);

}  // namespace korvex
