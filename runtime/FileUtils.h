// Further file and folder functions beside PathUtils.h. Wide paths; no log lines;
// failures are reported by results. Application thread.
#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "TextConversion.h"

namespace korvex {

bool isFolder(const std::wstring& path);
// Last modification time (C time); 0 if the path cannot be examined.
int64_t getModificationTime(const std::wstring& path);
// True unless the second character is ":".
bool isRelativePath(const std::wstring& path);
// True if a probe file could be made (and removed) in the folder.
bool isFolderWritable(const std::wstring& folder);
// In place: each of \ / * ? > < | : and blank becomes "_".
void toSafeFileName(std::wstring& name);

std::wstring getAppDataRoot();
std::wstring getDesktopFolder();
std::wstring getUserName();
// Found once and kept for the process; empty when there is none.
std::wstring getTempFolder();
// temp folder + "/kvx" + time-stamp counter + suffix.
std::wstring makeTempName(const std::wstring& suffix);
// Makes the folder and any missing parents: 0 made or already there, 2 failure.
int createFolderPath(const std::wstring& folder);

bool deleteFile(const std::wstring& path);
// The file followed by extra zero bytes, in a block the caller frees with free();
// null on failure. size receives the file's size.
void* readWholeFile(const std::wstring& path, uint32_t& size, int32_t extra);
bool detectFileEncoding(const std::wstring& path, TextEncoding& encoding, uint32_t& markLength);
// "Creation : hh:mm:ss dd-mm-yyyy | Modification : hh:mm:ss dd-mm-yyyy", or "Error".
std::string fileTimesText(const std::wstring& path);
// Lines read as UTF-8 and appended; true if the file opened.
bool readTextLines(const std::wstring& path, std::vector<std::wstring>& lines);
// key<separator>value lines, both sides trimmed; true if the file opened.
bool readKeyValueFile(const std::wstring& path, std::map<std::string, std::string>& values,
                      char separator);
// Breadth-first walk below folder (dot-folders not entered): full paths of the files
// that match pattern ("*" and "?" wildcards).
void collectFiles(const std::wstring& folder, const std::wstring& pattern,
                  std::set<std::wstring>& files);
// The folder and every folder below it.
void collectFolders(const std::wstring& folder, std::set<std::wstring>& folders);
// Sum of the sizes of all files below the folder.
int32_t folderSize(const std::wstring& folder);

// Opens a document or folder with its default program; true if that started.
bool shellOpen(const std::wstring& path);
// True if the program file exists and its process was made.
bool runProgram(const std::wstring& programFile);

}  // namespace korvex
