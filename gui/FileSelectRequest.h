// What a caller asks of KFileSelector::run and what it gets back: the file types of the
// dialog's type list (FileType) and the request with its results (FileSelectRequest).
//
// Plain records, used on the application thread with the selector.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace korvex {

// One entry of a dialog's type list. Every field holds a terminated text.
struct FileType {
    // Copies each given text into its field. A null text leaves the field empty, and
    // so does a text that does not fit its field (127, 7, 7, 7, 127 and 127
    // characters): a cut extension would name other files.
    FileType(const wchar_t* description = nullptr, const wchar_t* typeCode = nullptr,
             const wchar_t* extension = nullptr, const wchar_t* secondExtension = nullptr,
             const wchar_t* mimeType = nullptr, const wchar_t* secondMimeType = nullptr);

    // Shown in the type list.
    wchar_t description[128] = {};
    // Carried, not used by the selector.
    wchar_t typeCode[8] = {};
    // Without the dot: the pattern "*." + extension, and the default extension of save
    // dialogs.
    wchar_t extension[8] = {};
    // Another form of the extension; open dialogs list it too when it differs from the
    // first and is not empty.
    wchar_t secondExtension[8] = {};
    // Carried, not used by the selector.
    wchar_t mimeType[128] = {};
    wchar_t secondMimeType[128] = {};
};

struct FileSelectRequest {
    enum Command : int32_t { OpenOne = 0, Save = 1, OpenSeveral = 2, ChooseFolder = 3 };

    int32_t command = OpenOne;
    // Not read by the selector.
    int32_t unused1 = 0;
    int32_t unused2 = 0;
    int32_t fileTypeCount = 0;
    // fileTypeCount entries, not owned.
    const FileType* fileTypes = nullptr;
    // The dialog's caption; empty: the dialog's own.
    wchar_t title[1024] = {};
    // The folder the dialog starts in, or null. Not owned.
    const wchar_t* initialFolder = nullptr;
    // The chosen path (OpenOne, Save, ChooseFolder). Null: the selector allocates it,
    // sets returnedPathSize and allocated, and its destructor frees it. A buffer given
    // by the caller holds returnedPathSize characters; a path that does not fit is no
    // choice.
    wchar_t* returnedPath = nullptr;
    int32_t returnedPathSize = 0;
    // OpenSeveral: the chosen paths, allocated and freed by the selector.
    wchar_t** returnedPaths = nullptr;
    int32_t returnedPathCount = 0;
    // 1 when the selector allocated returnedPath.
    int32_t allocated = 0;
    wchar_t reserved[116] = {};
    // The owner of open dialogs (save dialogs have none).
    HWND ownerWindow = nullptr;
};

// Fixed-size text fields filled from outside text. copyTextWhole copies the text with
// its null when it fits into size characters and returns true; otherwise the buffer is
// left empty and the result is false (for names and paths, which a cut would change
// into other ones). copyTextCut copies at most size - 1 characters, always terminated
// (for texts that are only shown). size 0 copies nothing.
bool copyTextWhole(wchar_t* buffer, size_t size, const std::wstring& text);
void copyTextCut(wchar_t* buffer, size_t size, const std::wstring& text);

}  // namespace korvex
