// The open and save dialog: its template, set-up, navigation and the hook's messages.
#include "filedialogs/FileDialog.h"

#include <kx/DialogTemplate.h>

#include "filedialogs/FileDialogResult.h"
#include "filedialogs/FolderPath.h"
#include "filedialogs/ItemIdList.h"

namespace korvex::filedialogs {

namespace {

// Sizes in dialog units.
constexpr short kWidth = 290;
constexpr short kHeight = 186;

kx::DialogTemplate fileDialogTemplate(const std::wstring& title, bool multi)
{
    kx::DialogTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_3DLOOK, 0, 0, 0, kWidth,
                         kHeight, title.c_str());
    DWORD listStyle = WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER;
    if (!multi) {
        listStyle |= LVS_SINGLESEL;
    }
    t.control(KX_DLG_STATIC, L"Look in:", stc4, 7, 6, 40, 8, WS_VISIBLE | SS_LEFT)
        .control(KX_DLG_COMBOBOX, L"", cmb2, 50, 4, 180, 150, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST)
        .control(KX_DLG_BUTTON, L"Up", KX_FILEDLG_UP, 235, 3, 48, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON)
        .control(WC_LISTVIEWW, L"", lst1, 7, 22, 276, 118, listStyle)
        .control(KX_DLG_STATIC, L"File name:", stc3, 7, 150, 50, 8, WS_VISIBLE | SS_LEFT)
        .control(KX_DLG_EDIT, L"", edt1, 60, 148, 165, 12, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL)
        .control(KX_DLG_STATIC, L"Files of type:", stc2, 7, 168, 50, 8, WS_VISIBLE | SS_LEFT)
        .control(KX_DLG_COMBOBOX, L"", cmb1, 60, 166, 165, 100,
                 WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST)
        .control(KX_DLG_BUTTON, L"", IDOK, 233, 147, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON)
        .control(KX_DLG_BUTTON, L"Cancel", IDCANCEL, 233, 165, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON);
    return t;
}

// The hook's own dialog: an empty child of the file dialog.
kx::DialogTemplate hookTemplate()
{
    return kx::DialogTemplate(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | DS_CONTROL | DS_3DLOOK, 0, 0, 0, 0, 0, L"",
                              nullptr);
}

}  // namespace

FileDialog::FileDialog(OPENFILENAMEW& ofn, bool save)
    : _ofn(ofn),
      _save(save),
      _multi(!save && (ofn.Flags & OFN_ALLOWMULTISELECT) != 0),
      _hooked((ofn.Flags & OFN_ENABLEHOOK) != 0 && ofn.lpfnHook != nullptr),
      _allFiles(L"", L"")
{
    _filters = FileFilter::parseCustom(ofn.lpstrCustomFilter);
    _customCount = static_cast<int>(_filters.size());
    for (FileFilter& f : FileFilter::parseList(ofn.lpstrFilter)) {
        _filters.push_back(std::move(f));
    }
    // nFilterIndex counts from 1 in the list of pairs; 0 picks the custom filter.
    const int wanted = ofn.nFilterIndex == 0 ? 0 : static_cast<int>(ofn.nFilterIndex) - 1 + _customCount;
    const int listed = static_cast<int>(_filters.size());
    _filter = wanted >= 0 && wanted < listed ? wanted : (_customCount < listed ? _customCount : 0);
    if (ofn.lpstrDefExt != nullptr) {
        _defExt = ofn.lpstrDefExt;
    }
}

BOOL FileDialog::run()
{
    const kx::DialogTemplate t = fileDialogTemplate(title(), _multi);
    const INT_PTR r = DialogBoxIndirectParamW(nullptr, t.get(), _ofn.hwndOwner, dialogProc,
                                              reinterpret_cast<LPARAM>(this));
    if (r == -1) {
        _error = CDERR_DIALOGFAILURE;
        return FALSE;
    }
    return r == IDOK && _error == 0 ? TRUE : FALSE;
}

std::wstring FileDialog::title() const
{
    if (_ofn.lpstrTitle != nullptr && _ofn.lpstrTitle[0] != 0) {
        return _ofn.lpstrTitle;
    }
    return _save ? L"Save As" : L"Open";
}

INT_PTR CALLBACK FileDialog::dialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_INITDIALOG) {
        SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
        reinterpret_cast<FileDialog*>(lParam)->_dlg = hwnd;
    }
    auto* self = reinterpret_cast<FileDialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    return self != nullptr ? self->handle(msg, wParam, lParam) : FALSE;
}

// The hook is the procedure of the child dialog; its answers are the hook's own.
INT_PTR CALLBACK FileDialog::hookProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<FileDialog*>(GetWindowLongPtrW(GetParent(hwnd), DWLP_USER));
    if (self == nullptr || self->_ofn.lpfnHook == nullptr) {
        return FALSE;
    }
    return static_cast<INT_PTR>(self->_ofn.lpfnHook(hwnd, msg, wParam, lParam));
}

INT_PTR FileDialog::handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG:
        initialise(_dlg);
        return FALSE;   // the focus is set there
    case WM_COMMAND:
        onCommand(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_NOTIFY:
        if (lParam != 0) {
            onNotify(*reinterpret_cast<const NMHDR*>(lParam));
        }
        return TRUE;
    default:
        if (msg >= CDM_FIRST && msg <= CDM_LAST) {
            SetWindowLongPtrW(_dlg, DWLP_MSGRESULT, onHookMessage(msg, wParam, lParam));
            return TRUE;
        }
        return FALSE;
    }
}

void FileDialog::initialise(HWND dlg)
{
    _dlg = dlg;
    HWND list = GetDlgItem(dlg, lst1);
    _pane.attach(GetDlgItem(dlg, cmb2), list, L"Name");

    HWND types = GetDlgItem(dlg, cmb1);
    for (const FileFilter& f : _filters) {
        SendMessageW(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.text().c_str()));
    }
    if (!_filters.empty()) {
        SendMessageW(types, CB_SETCURSEL, static_cast<WPARAM>(_filter), 0);
    }
    _okText = _save ? L"Save" : L"Open";
    setOkText(_okText);

    std::wstring folder;
    std::wstring start;
    chooseStart(folder, start);
    setName(start);

    if (_hooked) {
        const kx::DialogTemplate t = hookTemplate();
        _hook = CreateDialogIndirectParamW(_ofn.hInstance, t.get(), dlg, hookProc, reinterpret_cast<LPARAM>(&_ofn));
        if (_hook == nullptr) {
            _error = CDERR_DIALOGFAILURE;
            EndDialog(dlg, IDCANCEL);
            return;
        }
    }
    if (!openFolder(folder, false) && !openFolder(currentFolder(), false) && !openFolder(L"/", false)) {
        _error = CDERR_DIALOGFAILURE;
        EndDialog(dlg, IDCANCEL);
        return;
    }
    SetFocus(GetDlgItem(dlg, edt1));
    SendDlgItemMessageW(dlg, edt1, EM_SETSEL, 0, -1);
    _initDone = true;
    notifyHook(CDN_INITDONE);
    notifyHook(CDN_FOLDERCHANGE);
    // The hook may have hidden the name box.
    HWND focus = GetFocus();
    if (IsWindow(dlg) && (focus == nullptr || !IsWindowVisible(focus))) {
        SetFocus(list);
    }
}

void FileDialog::chooseStart(std::wstring& folder, std::wstring& start) const
{
    folder = _ofn.lpstrInitialDir != nullptr && _ofn.lpstrInitialDir[0] != 0 ? normalisePath(_ofn.lpstrInitialDir)
                                                                              : currentFolder();
    if (!isFolder(folder)) {
        folder = currentFolder();
    }
    std::wstring initial;
    if (_ofn.lpstrFile != nullptr && _ofn.nMaxFile > 0) {
        initial.assign(_ofn.lpstrFile, wcsnlen(_ofn.lpstrFile, _ofn.nMaxFile));
    }
    start = initial;
    if (initial.find_first_of(L"/\\") != std::wstring::npos) {
        // A name with a folder starts in that folder.
        const std::wstring path = joinPath(folder, initial);
        if (isFolder(path)) {
            folder = path;
            start.clear();
        } else if (isFolder(parentFolder(path))) {
            folder = parentFolder(path);
            start = lastName(path);
        }
    }
}

void FileDialog::onCommand(int id, int code)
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
        if (code == BN_CLICKED) {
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
    case cmb1:
        if (code == CBN_SELCHANGE) {
            const int sel = static_cast<int>(SendDlgItemMessageW(_dlg, cmb1, CB_GETCURSEL, 0, 0));
            if (sel >= 0 && sel < static_cast<int>(_filters.size())) {
                _filter = sel;
                _typedFilter.reset();
                _pane.refresh(listedFiles());
                _selection.clear();
                _folderItem = -1;
                setOkText(_okText);
                notifyHook(CDN_TYPECHANGE);
            }
        }
        break;
    case edt1:
        if (code == EN_CHANGE && !_settingName && _folderItem >= 0) {
            // A typed name takes over from the folder selected in the list.
            _folderItem = -1;
            setOkText(_okText);
        }
        break;
    default:
        break;
    }
}

void FileDialog::onNotify(const NMHDR& header)
{
    if (header.idFrom != lst1 || _pane.filling()) {
        return;
    }
    if (header.code == LVN_ITEMCHANGED) {
        const auto& nm = reinterpret_cast<const NMLISTVIEW&>(header);
        if ((nm.uChanged & LVIF_STATE) && ((nm.uOldState ^ nm.uNewState) & LVIS_SELECTED)) {
            selectionChanged();
        }
    } else if (header.code == NM_DBLCLK) {
        const auto& nm = reinterpret_cast<const NMITEMACTIVATE&>(header);
        const std::wstring folder = _pane.folderAt(nm.iItem);
        if (!folder.empty()) {
            openFolder(folder, true);
        } else if (_pane.entryAt(nm.iItem) != nullptr) {
            onOk();
        }
    }
}

LRESULT FileDialog::onHookMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case CDM_GETSPEC:
        return copyWithNull(name(), wParam, lParam);
    case CDM_GETFILEPATH: {
        const std::wstring spec = name();
        if (spec.empty()) {
            return -1;
        }
        const std::wstring& folder = _pane.folder();
        const std::wstring path = spec.find(L'"') == std::wstring::npos
                                      ? joinPath(folder, spec)
                                      : (folder == L"/" ? folder : folder + L"/") + spec;
        return copyWithNull(path, wParam, lParam);
    }
    case CDM_GETFOLDERPATH:
        return copyWithNull(_pane.folder(), wParam, lParam);
    case CDM_GETFOLDERIDLIST: {
        const std::vector<BYTE> ids = encodeItemList(_pane.folder());
        if (lParam != 0 && wParam >= ids.size()) {
            std::copy(ids.begin(), ids.end(), reinterpret_cast<BYTE*>(lParam));
        }
        return static_cast<LRESULT>(ids.size());
    }
    case CDM_SETCONTROLTEXT: {
        HWND control = GetDlgItem(_dlg, static_cast<int>(wParam));
        if (control == nullptr) {
            return 0;
        }
        const std::wstring text = lParam != 0 ? reinterpret_cast<LPCWSTR>(lParam) : L"";
        if (wParam == IDOK) {
            _okText = text;
        }
        if (wParam == edt1) {
            setName(text);
        } else {
            SetWindowTextW(control, text.c_str());
        }
        return 0;
    }
    case CDM_HIDECONTROL: {
        HWND control = GetDlgItem(_dlg, static_cast<int>(wParam));
        if (control != nullptr) {
            ShowWindow(control, SW_HIDE);
        }
        return 0;
    }
    case CDM_SETDEFEXT:
        _defExt = lParam != 0 ? reinterpret_cast<LPCWSTR>(lParam) : L"";
        return 0;
    default:
        return -1;
    }
}

bool FileDialog::openFolder(const std::wstring& folder, bool report)
{
    const std::wstring target = normalisePath(folder);
    if (!_pane.show(target, listedFiles())) {
        if (report) {
            warn(target + L"\nThe folder cannot be opened.", MB_OK | MB_ICONERROR);
        }
        return false;
    }
    _selection.clear();
    _folderItem = -1;
    setOkText(_okText);
    if (_initDone) {
        notifyHook(CDN_FOLDERCHANGE);
    }
    return true;
}

void FileDialog::selectionChanged()
{
    std::vector<int> selection = _pane.selectedItems();
    if (selection == _selection) {
        return;
    }
    _selection = selection;
    std::vector<std::wstring> files;
    int folderItem = -1;
    for (int item : selection) {
        const FolderEntry* e = _pane.entryAt(item);
        if (e == nullptr) {
            continue;
        }
        if (e->folder) {
            folderItem = item;
        } else {
            files.push_back(e->name);
        }
    }
    if (selection.size() == 1 && folderItem >= 0) {
        _folderItem = folderItem;
        setOkText(L"Open");
    } else {
        _folderItem = -1;
        setOkText(_okText);
    }
    if (files.size() == 1) {
        setName(files.front());
    } else if (files.size() > 1) {
        std::wstring quoted;
        for (const std::wstring& f : files) {
            quoted += (quoted.empty() ? L"\"" : L" \"") + f + L"\"";
        }
        setName(quoted);
    }
    notifyHook(CDN_SELCHANGE);
}

void FileDialog::setName(const std::wstring& text)
{
    _settingName = true;
    SetDlgItemTextW(_dlg, edt1, text.c_str());
    _settingName = false;
}

std::wstring FileDialog::name() const
{
    return windowText(GetDlgItem(_dlg, edt1));
}

void FileDialog::setOkText(const std::wstring& text)
{
    HWND ok = GetDlgItem(_dlg, IDOK);
    if (ok != nullptr && windowText(ok) != text) {
        SetWindowTextW(ok, text.c_str());
    }
}

const FileFilter* FileDialog::listedFiles() const
{
    if (_typedFilter) {
        return &*_typedFilter;
    }
    return _filters.empty() ? &_allFiles : &_filters[static_cast<size_t>(_filter)];
}

LRESULT FileDialog::notifyHook(UINT code)
{
    if (_hook == nullptr || !IsWindow(_hook)) {
        return 0;
    }
    OFNOTIFYW n{};
    n.hdr.hwndFrom = _dlg;
    n.hdr.idFrom = 0;
    n.hdr.code = code;
    n.lpOFN = &_ofn;
    return SendMessageW(_hook, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

}  // namespace korvex::filedialogs
