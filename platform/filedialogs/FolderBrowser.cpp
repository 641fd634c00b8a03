#include "filedialogs/FolderBrowser.h"

#include <kx/DialogTemplate.h>

#include <cstdlib>

#include "filedialogs/FolderPath.h"
#include "posix/PlatformText.h"

namespace korvex::filedialogs {

namespace {

kx::DialogTemplate browserTemplate(const std::wstring& text, bool editBox)
{
    const short okY = editBox ? 176 : 160;
    kx::DialogTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_3DLOOK, 0, 0, 0, 250,
                         static_cast<short>(okY + 20), L"Browse For Folder");
    t.control(KX_DLG_STATIC, text.c_str(), stc1, 7, 5, 236, 16, WS_VISIBLE | SS_LEFT | SS_NOPREFIX)
        .control(KX_DLG_COMBOBOX, L"", cmb2, 7, 24, 180, 150, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST)
        .control(KX_DLG_BUTTON, L"Up", KX_FILEDLG_UP, 192, 23, 51, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON)
        .control(WC_LISTVIEWW, L"", lst1, 7, 42, 236, 110,
                 WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                     LVS_NOSORTHEADER);
    if (editBox) {
        t.control(KX_DLG_STATIC, L"Folder:", stc3, 7, 160, 32, 8, WS_VISIBLE | SS_LEFT)
            .control(KX_DLG_EDIT, L"", edt1, 40, 158, 203, 12, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    }
    t.control(KX_DLG_BUTTON, L"OK", IDOK, 139, okY, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON)
        .control(KX_DLG_BUTTON, L"Cancel", IDCANCEL, 193, okY, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON);
    return t;
}

// Where the chooser starts: the home folder when the root holds it, else the root.
std::wstring startFolder(const std::wstring& root)
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        const std::wstring h = normalisePath(platform::fromUtf8(home));
        if (isWithin(h, root) && isFolder(h)) {
            return h;
        }
    }
    return root;
}

}  // namespace

FolderBrowser::FolderBrowser(const BROWSEINFOW& info, std::wstring root)
    : _info(info), _root(std::move(root)), _editBox((info.ulFlags & BIF_EDITBOX) != 0)
{
}

bool FolderBrowser::run()
{
    const kx::DialogTemplate t =
        browserTemplate(_info.lpszTitle != nullptr ? _info.lpszTitle : L"", _editBox);
    const INT_PTR r =
        DialogBoxIndirectParamW(nullptr, t.get(), _info.hwndOwner, dialogProc, reinterpret_cast<LPARAM>(this));
    return r == IDOK && !_chosen.empty();
}

INT_PTR CALLBACK FolderBrowser::dialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_INITDIALOG) {
        SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
        auto* self = reinterpret_cast<FolderBrowser*>(lParam);
        self->_dlg = hwnd;
        self->initialise();
        return FALSE;
    }
    auto* self = reinterpret_cast<FolderBrowser*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    if (self == nullptr) {
        return FALSE;
    }
    switch (msg) {
    case WM_COMMAND:
        self->onCommand(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_NOTIFY:
        if (lParam != 0) {
            self->onNotify(*reinterpret_cast<const NMHDR*>(lParam));
        }
        return TRUE;
    default:
        return FALSE;
    }
}

void FolderBrowser::initialise()
{
    HWND list = GetDlgItem(_dlg, lst1);
    _pane.attach(GetDlgItem(_dlg, cmb2), list, L"Folder");
    _pane.setTop(_root);
    if (!openFolder(startFolder(_root), false) && !openFolder(_root, false)) {
        EndDialog(_dlg, IDCANCEL);
        return;
    }
    SetFocus(list);
}

bool FolderBrowser::openFolder(const std::wstring& folder, bool report)
{
    const std::wstring target = normalisePath(folder);
    if (!isWithin(target, _root) || !_pane.show(target, nullptr)) {
        if (report) {
            MessageBoxW(_dlg, (target + L"\nThe folder cannot be opened.").c_str(), L"Browse For Folder",
                        MB_OK | MB_ICONERROR);
        }
        return false;
    }
    if (_editBox) {
        SetDlgItemTextW(_dlg, edt1, L"");
    }
    return true;
}

std::wstring FolderBrowser::selectedFolder() const
{
    const std::vector<int> selection = _pane.selectedItems();
    return selection.size() == 1 ? _pane.folderAt(selection.front()) : std::wstring();
}

void FolderBrowser::onCommand(int id, int code)
{
    switch (id) {
    case IDOK:
        if (code == BN_CLICKED) {
            onOk();
        }
        break;
    case IDCANCEL:
        if (code == BN_CLICKED) {
            EndDialog(_dlg, IDCANCEL);
        }
        break;
    case KX_FILEDLG_UP:
        if (code == BN_CLICKED && _pane.folder() != _root) {
            openFolder(parentFolder(_pane.folder()), true);
        }
        break;
    case cmb2:
        if (code == CBN_SELCHANGE) {
            const std::wstring target = _pane.pickedAncestor();
            if (target.empty() || !openFolder(target, true)) {
                _pane.repickFolder();
            }
        }
        break;
    default:
        break;
    }
}

void FolderBrowser::onNotify(const NMHDR& header)
{
    if (header.idFrom != lst1 || _pane.filling()) {
        return;
    }
    if (header.code == LVN_ITEMCHANGED && _editBox) {
        const auto& nm = reinterpret_cast<const NMLISTVIEW&>(header);
        if ((nm.uChanged & LVIF_STATE) && (nm.uNewState & LVIS_SELECTED) && !(nm.uOldState & LVIS_SELECTED)) {
            const FolderEntry* e = _pane.entryAt(nm.iItem);
            if (e != nullptr) {
                SetDlgItemTextW(_dlg, edt1, e->name.c_str());
            }
        }
    } else if (header.code == NM_DBLCLK) {
        const auto& nm = reinterpret_cast<const NMITEMACTIVATE&>(header);
        const std::wstring folder = _pane.folderAt(nm.iItem);
        if (!folder.empty()) {
            openFolder(folder, true);
        }
    }
}

void FolderBrowser::onOk()
{
    std::wstring result = selectedFolder();
    if (_editBox) {
        const std::wstring typed = windowText(GetDlgItem(_dlg, edt1));
        if (!typed.empty() && (result.empty() || lastName(result) != typed)) {
            const std::wstring path = joinPath(_pane.folder(), typed);
            if (!isWithin(path, _root) || !isFolder(path)) {
                MessageBoxW(_dlg, (typed + L"\nThe folder does not exist.").c_str(), L"Browse For Folder",
                            MB_OK | MB_ICONWARNING);
                return;
            }
            result = path;
        }
    }
    _chosen = result.empty() ? _pane.folder() : result;
    EndDialog(_dlg, IDOK);
}

}  // namespace korvex::filedialogs
