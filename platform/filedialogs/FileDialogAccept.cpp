// The open and save dialog's OK: folders are opened, names are checked as the flags
// ask, and the choice is written into the caller's record.
#include "filedialogs/FileDialog.h"

#include "filedialogs/FileDialogResult.h"
#include "filedialogs/FolderPath.h"
#include "posix/CaseFold.h"

namespace korvex::filedialogs {

namespace {

std::wstring trimmed(const std::wstring& s)
{
    const size_t b = s.find_first_not_of(L" \t");
    if (b == std::wstring::npos) {
        return {};
    }
    const size_t e = s.find_last_not_of(L" \t");
    return s.substr(b, e - b + 1);
}

// The names of a multi-selection as the name box shows it: "a" "b".
std::vector<std::wstring> quotedNames(const std::wstring& text)
{
    std::vector<std::wstring> names;
    size_t i = 0;
    while ((i = text.find(L'"', i)) != std::wstring::npos) {
        const size_t end = text.find(L'"', i + 1);
        const std::wstring name = text.substr(i + 1, end == std::wstring::npos ? std::wstring::npos : end - i - 1);
        if (!trimmed(name).empty()) {
            names.push_back(name);
        }
        if (end == std::wstring::npos) {
            break;
        }
        i = end + 1;
    }
    return names;
}

std::wstring notFound(const std::wstring& name)
{
    return name + L"\nFile not found.\nCheck the file name and try again.";
}

std::wstring noPath(const std::wstring& path)
{
    return path + L"\nPath does not exist.\nCheck the path and try again.";
}

}  // namespace

void FileDialog::onOk()
{
    if (_folderItem >= 0) {
        const std::wstring folder = _pane.folderAt(_folderItem);
        if (!folder.empty()) {
            openFolder(folder, true);
            return;
        }
    }
    const std::wstring typed = trimmed(name());
    if (typed.empty()) {
        return;
    }
    if (_multi && typed.find(L'"') != std::wstring::npos) {
        const std::vector<std::wstring> names = quotedNames(typed);
        if (names.size() == 1) {
            acceptOne(names.front());
        } else if (names.size() > 1) {
            acceptMany(names);
        }
        return;
    }
    acceptOne(typed);
}

std::wstring FileDialog::withDefaultExtension(const std::wstring& path, bool onlyWhenMissing) const
{
    if (_defExt.empty() || path.empty() || path.back() == L'.' || !extensionOf(lastName(path)).empty()) {
        return path;   // a name ending in "." asks for no extension
    }
    if (onlyWhenMissing && exists(path)) {
        return path;
    }
    return path + L"." + _defExt;
}

bool FileDialog::acceptOne(const std::wstring& typed)
{
    const std::wstring path = joinPath(_pane.folder(), typed);
    if (platform::WildcardPattern::hasWildcards(lastName(path))) {
        // A pattern names no file: it lists the files it matches (in the folder it names).
        _typedFilter.emplace(L"", lastName(path));
        openFolder(parentFolder(path), true);
        return false;
    }
    if (isFolder(path)) {
        if (openFolder(path, true)) {
            setName(L"");
        }
        return false;
    }
    if (typed.back() == L'/' || typed.back() == L'\\') {
        warn(noPath(path), MB_OK | MB_ICONWARNING);
        return false;
    }
    const std::wstring chosen = withDefaultExtension(path, !_save);
    const std::wstring folder = parentFolder(chosen);
    if ((_ofn.Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !isFolder(folder)) {
        warn(noPath(folder), MB_OK | MB_ICONWARNING);
        return false;
    }
    if (!_save && (_ofn.Flags & OFN_FILEMUSTEXIST) && !isFile(chosen)) {
        warn(notFound(lastName(chosen)), MB_OK | MB_ICONWARNING);
        return false;
    }
    if (_save && (_ofn.Flags & OFN_OVERWRITEPROMPT) && isFile(chosen)) {
        const std::wstring question = lastName(chosen) + L" already exists.\nDo you want to replace it?";
        if (MessageBoxW(_dlg, question.c_str(), L"Confirm Save As", MB_YESNO | MB_ICONWARNING) != IDYES) {
            return false;
        }
    }
    const DWORD written = writeSingleChoice(_ofn, chosen, _multi);
    _ofn.Flags &= ~static_cast<DWORD>(OFN_EXTENSIONDIFFERENT | OFN_READONLY);
    if (_ofn.lpstrDefExt != nullptr &&
        platform::foldCase(extensionOf(lastName(chosen))) != platform::foldCase(std::wstring(_ofn.lpstrDefExt))) {
        _ofn.Flags |= OFN_EXTENSIONDIFFERENT;
    }
    finish(written);
    return true;
}

bool FileDialog::acceptMany(const std::vector<std::wstring>& names)
{
    std::vector<std::wstring> chosen;
    for (const std::wstring& n : names) {
        if (n.find_first_of(L"/\\") != std::wstring::npos) {
            warn(n + L"\nThe file name is not valid.", MB_OK | MB_ICONWARNING);
            return false;
        }
        const std::wstring path = withDefaultExtension(joinPath(_pane.folder(), n), true);
        if ((_ofn.Flags & OFN_FILEMUSTEXIST) && !isFile(path)) {
            warn(notFound(lastName(path)), MB_OK | MB_ICONWARNING);
            return false;
        }
        chosen.push_back(lastName(path));
    }
    _ofn.Flags &= ~static_cast<DWORD>(OFN_EXTENSIONDIFFERENT | OFN_READONLY);
    finish(writeMultipleChoice(_ofn, _pane.folder(), chosen));
    return true;
}

void FileDialog::finish(DWORD writeResult)
{
    if (writeResult != 0) {
        // The caller's buffer cannot take the choice: the dialog ends unsuccessfully.
        _error = writeResult;
        EndDialog(_dlg, IDCANCEL);
        return;
    }
    if (!_filters.empty()) {
        _ofn.nFilterIndex = _customCount > 0 && _filter == 0 ? 0 : static_cast<DWORD>(_filter - _customCount + 1);
    }
    if (notifyHook(CDN_FILEOK) != 0) {
        return;   // the hook refused the choice; the dialog stays
    }
    EndDialog(_dlg, IDOK);
}

void FileDialog::warn(const std::wstring& text, UINT type)
{
    MessageBoxW(_dlg, text.c_str(), title().c_str(), type);
}

}  // namespace korvex::filedialogs
