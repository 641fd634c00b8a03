#include "filedialogs/FileDialogResult.h"

#include <algorithm>

namespace korvex::filedialogs {

namespace {

DWORD tooSmall(OPENFILENAMEW& ofn, size_t needed)
{
    if (ofn.lpstrFile != nullptr && ofn.nMaxFile > 0) {
        ofn.lpstrFile[0] = static_cast<wchar_t>(std::min<size_t>(needed, 0x7FFFFFFF));
        if (ofn.nMaxFile > 1) {
            ofn.lpstrFile[1] = 0;
        }
    }
    return FNERR_BUFFERTOOSMALL;
}

void copyTitle(OPENFILENAMEW& ofn, const std::wstring& name)
{
    if (ofn.lpstrFileTitle == nullptr || ofn.nMaxFileTitle == 0) {
        return;
    }
    const size_t n = std::min<size_t>(name.size(), ofn.nMaxFileTitle - 1);
    std::copy_n(name.begin(), n, ofn.lpstrFileTitle);
    ofn.lpstrFileTitle[n] = 0;
}

}  // namespace

DWORD writeSingleChoice(OPENFILENAMEW& ofn, const std::wstring& path, bool multiSelect)
{
    const size_t needed = path.size() + (multiSelect ? 2 : 1);
    if (ofn.lpstrFile == nullptr || needed > ofn.nMaxFile) {
        return tooSmall(ofn, needed);
    }
    std::copy(path.begin(), path.end(), ofn.lpstrFile);
    ofn.lpstrFile[path.size()] = 0;
    if (multiSelect) {
        ofn.lpstrFile[path.size() + 1] = 0;
    }
    const size_t slash = path.find_last_of(L'/');
    const size_t nameAt = slash == std::wstring::npos ? 0 : slash + 1;
    const size_t dot = path.find_last_of(L'.');
    size_t extAt = path.size();
    if (dot != std::wstring::npos && dot >= nameAt) {
        extAt = dot + 1 == path.size() ? 0 : dot + 1;
    }
    ofn.nFileOffset = static_cast<WORD>(std::min<size_t>(nameAt, 0xFFFF));
    ofn.nFileExtension = static_cast<WORD>(std::min<size_t>(extAt, 0xFFFF));
    copyTitle(ofn, path.substr(nameAt));
    return 0;
}

DWORD writeMultipleChoice(OPENFILENAMEW& ofn, const std::wstring& folder, const std::vector<std::wstring>& names)
{
    std::wstring list = folder;
    list.push_back(0);
    for (const std::wstring& n : names) {
        list += n;
        list.push_back(0);
    }
    list.push_back(0);
    if (ofn.lpstrFile == nullptr || list.size() > ofn.nMaxFile) {
        return tooSmall(ofn, list.size());
    }
    std::copy(list.begin(), list.end(), ofn.lpstrFile);
    ofn.nFileOffset = static_cast<WORD>(std::min<size_t>(folder.size() + 1, 0xFFFF));
    ofn.nFileExtension = 0;
    if (!names.empty()) {
        copyTitle(ofn, names.front());
    }
    return 0;
}

LRESULT copyWithNull(const std::wstring& text, WPARAM size, LPARAM buffer)
{
    const size_t needed = text.size() + 1;
    auto* out = reinterpret_cast<wchar_t*>(buffer);
    if (out != nullptr && size >= needed) {
        std::copy(text.begin(), text.end(), out);
        out[text.size()] = 0;
    }
    return static_cast<LRESULT>(needed);
}

}  // namespace korvex::filedialogs
