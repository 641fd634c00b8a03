// The program's file choices, built on KFileSelector: a MIDI file to play or render, the
// file to record into (with an overwrite question), a file of one extension (presets),
// a file relative to a start folder, and a folder from the shell's folder browser.
//
// Each returns the chosen path ("/" as separator), or an empty text when the user
// cancelled or the dialog failed. Application thread only; each shows modal dialogs and
// returns when they have ended.
#pragma once

#include <windows.h>

#include <string>

namespace korvex {

// An open dialog "Select a MIDI file" for .mid and .midi files. The owner (when given)
// is disabled meanwhile, then enabled and brought to the foreground.
std::wstring selectMidiFile(HWND owner);
// A save dialog "Record Audio into" for .wav files, with the owner disabled meanwhile.
// Choosing a file that exists asks whether to replace it; No opens the dialog again.
std::wstring selectWavFileToRecord(HWND owner);
// An open (open true) or save dialog for files of one extension (without the dot), the
// type named after it in upper case ("ZUNA File (.zuna)"). No owner, no overwrite
// question. Every backslash of the path is turned into a slash.
std::wstring selectFileOfType(const std::wstring& title, const std::wstring& extension, bool open);
// Like selectFileOfType with a UTF-8 title and extension (null: no file type), starting
// in startFolder (at most 510 characters; a longer one is not used). A save with an
// extension gets "." + the extension in lower case when the path lacks it, and a save
// over an existing file asks whether to replace it (No: the dialog again). A path inside
// startFolder comes back relative to it (without the separator) with relative true;
// otherwise relative is false.
std::wstring selectFile(const std::string& title, const char* extension, const std::wstring& startFolder, bool open,
                        bool& relative, HWND owner);
// The shell's folder browser with that title above its list.
std::wstring selectFolder(const std::wstring& title, HWND owner);

}  // namespace korvex
