// The folder part shared by the file dialogs and the folder chooser: a drop-down list
// of the current folder and its ancestors, and a list view (report view, one column)
// of the folder's sub-folders followed by the files that a filter lets through, each
// group sorted by name without regard to case. Folders are listed with a trailing "/".
// Names starting with "." are hidden, as the desktop hides them.
//
// Used on its dialog's thread; the dialog forwards nothing: the pane fills its two
// controls, and the dialog asks it what an item or a list index stands for.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "filedialogs/FileFilter.h"

namespace korvex::filedialogs {

struct FolderEntry {
    std::wstring name;
    bool folder = false;
};

class FolderPane {
public:
    // Takes the two controls and gives the list its one column, headed heading and as
    // wide as the list less a vertical scroll bar.
    void attach(HWND folderCombo, HWND list, const std::wstring& heading);
    // The highest folder the drop-down list offers ("/" unless set).
    void setTop(const std::wstring& top) { _top = top; }

    // Lists folder (a normalised path): only folders when files is null. False, and
    // nothing changed, when the folder cannot be listed.
    bool show(const std::wstring& folder, const FileFilter* files);
    // Lists the current folder again (after the filter changed).
    bool refresh(const FileFilter* files) { return show(_folder, files); }

    const std::wstring& folder() const { return _folder; }
    // While the pane fills its controls (their notifications then mean nothing).
    bool filling() const { return _filling; }

    // The entry of a list item, or null.
    const FolderEntry* entryAt(int item) const;
    // The path of a list item that is a folder, or empty.
    std::wstring folderAt(int item) const;
    // The selected list items in list order.
    std::vector<int> selectedItems() const;
    // The folder of an item of the drop-down list, or empty.
    std::wstring ancestorAt(int index) const;
    // The folder now picked in the drop-down list, or empty.
    std::wstring pickedAncestor() const;
    // Picks the current folder in the drop-down list again (after a pick that failed).
    void repickFolder();

private:
    HWND _combo = nullptr;
    HWND _list = nullptr;
    std::wstring _top = L"/";
    std::wstring _folder;
    std::vector<FolderEntry> _entries;
    std::vector<std::wstring> _ancestors;
    bool _filling = false;
};

// The text of a window (a dialog's name box or button).
std::wstring windowText(HWND hwnd);

// The entries of a folder: sub-folders, then the files that files lets through (none
// when it is null), each sorted; false when the folder cannot be read.
bool readFolder(const std::wstring& folder, const FileFilter* files, std::vector<FolderEntry>& out);

}  // namespace korvex::filedialogs
