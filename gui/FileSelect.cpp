#include "gui/FileSelect.h"

#include <algorithm>
#include <iterator>

#include "gui/KFileSelector.h"
#include "runtime/MessageBoxes.h"
#include "runtime/PathUtils.h"
#include "runtime/TextConversion.h"

namespace korvex {

namespace {

constexpr size_t kMaxTitle = 1022;
constexpr size_t kMaxStartFolder = 510;

// Runs the request and returns its one path, or empty.
std::wstring runForPath(FileSelectRequest& request)
{
    KFileSelector selector(nullptr);
    if (selector.run(&request) < 1 || request.returnedPath == nullptr)
        return {};
    return request.returnedPath;
}

void putTitle(FileSelectRequest& request, const std::wstring& title)
{
    copyTextCut(request.title, std::min(std::size(request.title), kMaxTitle + 1), title);
}

// The type of the files of one extension: "ZUNA File", "ZUNA", "zuna", "zuna",
// "audio/zuna", "audio/x-zuna".
FileType typeOfExtension(const std::wstring& extension)
{
    const std::wstring upper = toUpper(extension);
    const std::wstring lower = toLower(extension);
    return FileType((upper + L" File").c_str(), upper.c_str(), lower.c_str(), lower.c_str(),
                    (L"audio/" + lower).c_str(), (L"audio/x-" + lower).c_str());
}

// Asks whether the existing file at path may be replaced; true for Yes.
bool replaceExisting(HWND owner, const std::wstring& path)
{
    if (owner != nullptr)
        SetForegroundWindow(owner);
    return askYesNo(owner, L"",
                    L"\"" + getFileName(path) + L"\" already exists. Do you want to replace it?\n"
                                                L"Replacing it will overwrite its current contents.");
}

void giveBack(HWND owner)
{
    if (owner == nullptr)
        return;
    EnableWindow(owner, TRUE);
    SetForegroundWindow(owner);
}

bool endsWith(const std::wstring& text, const std::wstring& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::wstring selectMidiFile(HWND owner)
{
    const FileType types[] = {
        FileType(L"MIDI Files", L"MID", L"mid", L"mid", L"audio/mid", L"audio/x-mid"),
        FileType(L"MIDI Files", L"MIDI", L"midi", L"midi", L"audio/midi", L"audio/x-midi"),
    };
    FileSelectRequest request;
    request.command = FileSelectRequest::OpenOne;
    request.fileTypeCount = 2;
    request.fileTypes = types;
    putTitle(request, L"Select a MIDI file");
    request.ownerWindow = owner;
    if (owner != nullptr)
        EnableWindow(owner, FALSE);
    const std::wstring path = runForPath(request);
    giveBack(owner);
    return path;
}

std::wstring selectWavFileToRecord(HWND owner)
{
    const FileType wav(L"WAV Files", L"WAV", L"wav", L"wav", L"audio/wav", L"audio/x-wav");
    if (owner != nullptr)
        EnableWindow(owner, FALSE);
    std::wstring path;
    for (;;) {
        FileSelectRequest request;
        request.command = FileSelectRequest::Save;
        request.fileTypeCount = 1;
        request.fileTypes = &wav;
        putTitle(request, L"Record Audio into");
        path = runForPath(request);
        if (path.empty() || !pathExists(path, true) || replaceExisting(owner, path))
            break;
    }
    giveBack(owner);
    return path;
}

std::wstring selectFileOfType(const std::wstring& title, const std::wstring& extension, bool open)
{
    const FileType type = typeOfExtension(extension);
    FileSelectRequest request;
    request.command = open ? FileSelectRequest::OpenOne : FileSelectRequest::Save;
    request.fileTypeCount = 1;
    request.fileTypes = &type;
    putTitle(request, title);
    return toForwardSlashes(runForPath(request));
}

std::wstring selectFile(const std::string& title, const char* extension, const std::wstring& startFolder, bool open,
                        bool& relative, HWND owner)
{
    relative = false;
    const std::wstring ext = extension != nullptr ? toLower(toWide(extension)) : std::wstring();
    const FileType type = typeOfExtension(ext);
    // "/" is the separator here: the start folder is given to the dialog as it is.
    const std::wstring start = startFolder.size() <= kMaxStartFolder ? startFolder : std::wstring();
    std::wstring path;
    for (;;) {
        FileSelectRequest request;
        request.command = open ? FileSelectRequest::OpenOne : FileSelectRequest::Save;
        if (extension != nullptr) {
            request.fileTypeCount = 1;
            request.fileTypes = &type;
        }
        putTitle(request, toWide(title));
        request.initialFolder = start.empty() ? nullptr : start.c_str();
        request.ownerWindow = owner;
        path = toForwardSlashes(runForPath(request));
        if (path.empty())
            return {};
        if (!open && extension != nullptr && !endsWith(path, L"." + ext))
            path += L"." + ext;
        if (open || !pathExists(path, true) || replaceExisting(owner, path))
            break;
    }
    // Relative only to the whole start folder: "/a/b" holds "/a/b/x", not "/a/bc/x".
    const std::wstring folder = toForwardSlashes(start);
    if (folder.size() >= 2 && path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0) {
        const bool atSeparator = folder.back() == L'/' || path[folder.size()] == L'/';
        const size_t from = folder.back() == L'/' ? folder.size() : folder.size() + 1;
        if (atSeparator && from < path.size()) {
            relative = true;
            return path.substr(from);
        }
    }
    return path;
}

std::wstring selectFolder(const std::wstring& title, HWND owner)
{
    OleInitialize(nullptr);
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
    std::wstring folder;
    if (PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&info)) {
        wchar_t path[MAX_PATH] = {};
        if (SHGetPathFromIDListW(list, path))
            folder.assign(path, wcsnlen(path, MAX_PATH));
        CoTaskMemFree(list);
    }
    OleUninitialize();
    return folder;
}

}  // namespace korvex
