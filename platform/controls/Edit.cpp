// The "Edit" class: a one-line text box with a caret, selection, typing and the EM_*
// messages the system uses.
//
// Characters are laid out one by one with their own advances (measured once per font
// and character) and drawn at those positions, so caret, selection and mouse hits
// always agree with the pixels.
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <map>
#include <string>
#include <vector>

#include "controls/Control.h"
#include "controls/ControlLook.h"
#include "posix/PlatformText.h"

namespace korvex::controls {

namespace {

constexpr int kMargin = 2;
constexpr size_t kDefaultLimit = 0x7FFFFFFE;

class Edit : public Control {
public:
    using Control::Control;
    LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    size_t selMin() const { return std::min(_anchor, _caret); }
    size_t selMax() const { return std::max(_anchor, _caret); }
    bool readOnly() const { return (style() & ES_READONLY) != 0; }
    std::wstring shown() const;

    // Replaces the selection with s (typing, paste, EM_REPLACESEL); false when nothing
    // could be inserted.
    bool replaceSelection(const std::wstring& s, bool notify);
    void setText(const std::wstring& s);
    void changed();
    void moveCaret(size_t pos, bool extend);
    size_t wordLeft(size_t pos) const;
    size_t wordRight(size_t pos) const;

    // One message each.
    // WM_NCCREATE: the text given at creation.
    LRESULT onNcCreate(WPARAM wParam, LPARAM lParam);
    // WM_GETDLGCODE: characters and arrows, and Enter too for a multi-line box that wants it.
    LRESULT dialogCode(const MSG* m) const;
    // WM_SETTEXT: the text, with the caret at its start and the box unmodified.
    void onSetText(LPCWSTR text);
    // WM_GETTEXT: as much of the text as a buffer of size characters holds; the
    // characters copied.
    size_t getText(WPARAM size, LPWSTR out) const;
    // WM_LBUTTONDOWN: the focus, the caret at x (the selection to it with shift), a drag.
    void pressAt(int x, bool shift);
    // WM_LBUTTONDBLCLK: the word at x selected.
    void selectWordAt(int x);
    // WM_KEYDOWN: caret moves (by words with Ctrl, selecting with Shift) and Delete.
    void onKeyDown(WPARAM key);
    // WM_CHAR: typing, Backspace and Ctrl+A; other control characters are ignored.
    void onChar(wchar_t c);
    // EM_GETSEL: the selection's start and end, and both packed in the result.
    LRESULT getSel(DWORD* start, DWORD* end) const;
    // EM_SETSEL: from start to end (-1: the end of the text); start -1 clears it.
    void setSel(int start, int end);
    // EM_SETREADONLY.
    void setReadOnly(bool on);
    // EM_POSFROMCHAR: the client point of character index, or -1 past the text.
    LRESULT posFromChar(WPARAM index);

    // Layout
    std::vector<int> advances(HDC dc) const;
    int xOf(const std::vector<int>& adv, size_t pos) const;
    size_t posFromX(int x);
    void scrollToCaret();
    RECT textArea() const;
    void paint(HDC dc) override;

    std::wstring _text;
    size_t _anchor = 0;
    size_t _caret = 0;
    int _scroll = 0;   // pixels of text left of the visible area
    size_t _limit = kDefaultLimit;
    bool _modified = false;
    bool _dragging = false;
    WCHAR _password = L'*';
    mutable std::map<std::pair<HFONT, wchar_t>, int> _widthCache;
};

std::wstring Edit::shown() const
{
    if (style() & ES_PASSWORD) {
        return std::wstring(_text.size(), _password);
    }
    return _text;
}

std::vector<int> Edit::advances(HDC dc) const
{
    const std::wstring s = shown();
    std::vector<int> adv(s.size(), 0);
    HFONT f = font();
    HGDIOBJ old = SelectObject(dc, f);
    for (size_t i = 0; i < s.size(); ++i) {
        const auto key = std::make_pair(f, s[i]);
        auto it = _widthCache.find(key);
        if (it == _widthCache.end()) {
            SIZE sz{0, 0};
            GetTextExtentPoint32W(dc, &s[i], 1, &sz);
            it = _widthCache.emplace(key, static_cast<int>(sz.cx)).first;
        }
        adv[i] = it->second;
    }
    SelectObject(dc, old);
    return adv;
}

int Edit::xOf(const std::vector<int>& adv, size_t pos) const
{
    int x = 0;
    for (size_t i = 0; i < pos && i < adv.size(); ++i) {
        x += adv[i];
    }
    return x;
}

RECT Edit::textArea() const
{
    RECT r = client();
    InflateRect(&r, -kMargin, 0);
    return r;
}

size_t Edit::posFromX(int x)
{
    HDC dc = GetDC(_hwnd);
    const std::vector<int> adv = advances(dc);
    ReleaseDC(_hwnd, dc);
    const int target = x - textArea().left + _scroll;
    int left = 0;
    for (size_t i = 0; i < adv.size(); ++i) {
        if (target < left + adv[i] / 2) {
            return i;
        }
        left += adv[i];
    }
    return adv.size();
}

void Edit::scrollToCaret()
{
    HDC dc = GetDC(_hwnd);
    const std::vector<int> adv = advances(dc);
    ReleaseDC(_hwnd, dc);
    const RECT area = textArea();
    const int width = std::max<int>(1, area.right - area.left);
    const int caretX = xOf(adv, _caret);
    const int total = xOf(adv, adv.size());
    if (caretX - _scroll > width - 1) {
        _scroll = caretX - width + 1 + std::min(width / 4, 24);
    }
    if (caretX < _scroll) {
        _scroll = std::max(0, caretX - std::min(width / 4, 24));
    }
    _scroll = std::clamp(_scroll, 0, std::max(0, total - width + 1));
}

void Edit::changed()
{
    _modified = true;
    scrollToCaret();
    invalidate();
    notifyCommand(EN_UPDATE);
    notifyCommand(EN_CHANGE);
}

void Edit::setText(const std::wstring& s)
{
    _text = s;
    DefWindowProcW(_hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(_text.c_str()));
}

bool Edit::replaceSelection(const std::wstring& in, bool notify)
{
    std::wstring s = in;
    const DWORD st = style();
    for (wchar_t& c : s) {
        if (st & ES_UPPERCASE) {
            c = static_cast<wchar_t>(towupper(static_cast<wint_t>(c)));
        } else if (st & ES_LOWERCASE) {
            c = static_cast<wchar_t>(towlower(static_cast<wint_t>(c)));
        }
    }
    if (st & ES_NUMBER) {
        s.erase(std::remove_if(s.begin(), s.end(), [](wchar_t c) { return c < L'0' || c > L'9'; }), s.end());
    }
    // Line breaks do not enter a one-line box.
    s.erase(std::remove_if(s.begin(), s.end(), [](wchar_t c) { return c == L'\r' || c == L'\n'; }), s.end());
    const size_t a = selMin();
    const size_t b = selMax();
    const size_t room = _limit - std::min(_limit, _text.size() - (b - a));
    bool truncated = false;
    if (s.size() > room) {
        s.resize(room);
        truncated = true;
    }
    if (s.empty() && a == b) {
        if (truncated && notify) {
            notifyCommand(EN_MAXTEXT);
        }
        return false;
    }
    std::wstring t = _text;
    t.replace(a, b - a, s);
    setText(t);
    _anchor = _caret = a + s.size();
    if (notify) {
        changed();
        if (truncated) {
            notifyCommand(EN_MAXTEXT);
        }
    } else {
        scrollToCaret();
        invalidate();
    }
    return true;
}

void Edit::moveCaret(size_t pos, bool extend)
{
    pos = std::min(pos, _text.size());
    _caret = pos;
    if (!extend) {
        _anchor = pos;
    }
    scrollToCaret();
    invalidate();
}

size_t Edit::wordLeft(size_t pos) const
{
    while (pos > 0 && iswspace(static_cast<wint_t>(_text[pos - 1]))) {
        --pos;
    }
    while (pos > 0 && !iswspace(static_cast<wint_t>(_text[pos - 1]))) {
        --pos;
    }
    return pos;
}

size_t Edit::wordRight(size_t pos) const
{
    while (pos < _text.size() && !iswspace(static_cast<wint_t>(_text[pos]))) {
        ++pos;
    }
    while (pos < _text.size() && iswspace(static_cast<wint_t>(_text[pos]))) {
        ++pos;
    }
    return pos;
}

LRESULT Edit::onNcCreate(WPARAM wParam, LPARAM lParam)
{
    const LRESULT r = DefWindowProcW(_hwnd, WM_NCCREATE, wParam, lParam);
    const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    if (cs != nullptr && cs->lpszName != nullptr && !IS_INTRESOURCE(cs->lpszName)) {
        _text = cs->lpszName;
    }
    return r;
}

LRESULT Edit::dialogCode(const MSG* m) const
{
    LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    if (m != nullptr && m->message == WM_KEYDOWN && m->wParam == VK_RETURN &&
        (style() & (ES_MULTILINE | ES_WANTRETURN)) == (ES_MULTILINE | ES_WANTRETURN)) {
        code |= DLGC_WANTALLKEYS;
    }
    return code;
}

void Edit::onSetText(LPCWSTR text)
{
    setText(text != nullptr ? std::wstring(text) : std::wstring());
    _anchor = _caret = 0;
    _scroll = 0;
    _modified = false;
    invalidate();
    notifyCommand(EN_UPDATE);
    notifyCommand(EN_CHANGE);
}

size_t Edit::getText(WPARAM size, LPWSTR out) const
{
    return platform::copyToBuffer(_text, out, size);
}

void Edit::pressAt(int x, bool shift)
{
    if (GetFocus() != _hwnd) {
        SetFocus(_hwnd);
    }
    moveCaret(posFromX(x), shift);
    _dragging = true;
    SetCapture(_hwnd);
}

void Edit::selectWordAt(int x)
{
    const size_t p = posFromX(x);
    _anchor = wordLeft(std::min(p + 1, _text.size()));
    size_t end = p;
    while (end < _text.size() && !iswspace(static_cast<wint_t>(_text[end]))) {
        ++end;
    }
    _caret = end;
    scrollToCaret();
    invalidate();
}

void Edit::onKeyDown(WPARAM key)
{
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    switch (key) {
    case VK_LEFT:
        if (!shift && _anchor != _caret) {
            moveCaret(selMin(), false);
        } else if (_caret > 0) {
            moveCaret(ctrl ? wordLeft(_caret) : _caret - 1, shift);
        }
        return;
    case VK_RIGHT:
        if (!shift && _anchor != _caret) {
            moveCaret(selMax(), false);
        } else if (_caret < _text.size()) {
            moveCaret(ctrl ? wordRight(_caret) : _caret + 1, shift);
        }
        return;
    case VK_HOME: moveCaret(0, shift); return;
    case VK_END: moveCaret(_text.size(), shift); return;
    case VK_DELETE:
        if (!readOnly()) {
            if (_anchor == _caret) {
                if (_caret >= _text.size()) {
                    return;
                }
                _anchor = _caret + 1;
            }
            replaceSelection(std::wstring(), true);
        }
        return;
    default: return;
    }
}

void Edit::onChar(wchar_t c)
{
    if (c == 1) {  // Ctrl+A
        _anchor = 0;
        _caret = _text.size();
        scrollToCaret();
        invalidate();
        return;
    }
    if (readOnly()) {
        return;
    }
    if (c == 8) {
        if (_anchor == _caret) {
            if (_caret == 0) {
                return;
            }
            _anchor = _caret - 1;
        }
        replaceSelection(std::wstring(), true);
        return;
    }
    if (c < 0x20 || c == 0x7F) {
        return;  // other control characters (Enter, Escape, Tab, clipboard keys)
    }
    if ((style() & ES_NUMBER) && (c < L'0' || c > L'9')) {
        MessageBeep(0);
        return;
    }
    replaceSelection(std::wstring(1, c), true);
}

LRESULT Edit::getSel(DWORD* start, DWORD* end) const
{
    const DWORD a = static_cast<DWORD>(selMin());
    const DWORD b = static_cast<DWORD>(selMax());
    if (start != nullptr) {
        *start = a;
    }
    if (end != nullptr) {
        *end = b;
    }
    return MAKELRESULT(std::min<DWORD>(a, 0xFFFF), std::min<DWORD>(b, 0xFFFF));
}

void Edit::setSel(int start, int end)
{
    if (start == -1) {
        _anchor = _caret;
    } else {
        const size_t n = _text.size();
        _anchor = std::min<size_t>(static_cast<size_t>(std::max(0, start)), n);
        _caret = end < 0 ? n : std::min<size_t>(static_cast<size_t>(end), n);
    }
    scrollToCaret();
    invalidate();
}

void Edit::setReadOnly(bool on)
{
    DWORD s = style();
    s = on ? (s | ES_READONLY) : (s & ~DWORD(ES_READONLY));
    SetWindowLongW(_hwnd, GWL_STYLE, static_cast<LONG>(s));
    invalidate();
}

LRESULT Edit::posFromChar(WPARAM index)
{
    if (index > _text.size()) {
        return -1;
    }
    HDC dc = GetDC(_hwnd);
    const std::vector<int> adv = advances(dc);
    const int h = look::lineHeight(dc, font());
    ReleaseDC(_hwnd, dc);
    const RECT area = textArea();
    const int x = area.left + xOf(adv, index) - _scroll;
    const int y = (area.bottom - area.top - h) / 2;
    return MAKELRESULT(static_cast<WORD>(x), static_cast<WORD>(y));
}

LRESULT Edit::handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT common = 0;
    if (msg == WM_SETFONT) {
        handleCommon(msg, wParam, lParam, common);
        scrollToCaret();
        return 0;
    }
    if (handleCommon(msg, wParam, lParam, common) || handlePaint(msg, wParam, common)) {
        return common;
    }
    switch (msg) {
    case WM_NCCREATE:
        return onNcCreate(wParam, lParam);
    case WM_GETDLGCODE:
        return dialogCode(reinterpret_cast<const MSG*>(lParam));
    case WM_SETTEXT:
        onSetText(reinterpret_cast<LPCWSTR>(lParam));
        return TRUE;
    case WM_GETTEXT:
        return static_cast<LRESULT>(getText(wParam, reinterpret_cast<LPWSTR>(lParam)));
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(_text.size());
    case WM_SIZE:
        scrollToCaret();
        invalidate();
        return 0;
    case WM_ENABLE:
        invalidate();
        return 0;
    case WM_SETFOCUS:
        invalidate();
        notifyCommand(EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        _dragging = false;
        invalidate();
        notifyCommand(EN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
        pressAt(GET_X_LPARAM(lParam), (wParam & MK_SHIFT) != 0);
        return 0;
    case WM_LBUTTONDBLCLK:
        selectWordAt(GET_X_LPARAM(lParam));
        return 0;
    case WM_MOUSEMOVE:
        if (_dragging) {
            moveCaret(posFromX(GET_X_LPARAM(lParam)), true);
        }
        return 0;
    case WM_LBUTTONUP:
        if (_dragging) {
            _dragging = false;
            ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        _dragging = false;
        return 0;
    case WM_KEYDOWN:
        onKeyDown(wParam);
        return 0;
    case WM_CHAR:
        onChar(static_cast<wchar_t>(wParam));
        return 0;
    case EM_GETSEL:
        return getSel(reinterpret_cast<DWORD*>(wParam), reinterpret_cast<DWORD*>(lParam));
    case EM_SETSEL:
        setSel(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    case EM_REPLACESEL:
        if (lParam != 0) {
            replaceSelection(reinterpret_cast<LPCWSTR>(lParam), true);
        }
        return 0;
    case EM_LIMITTEXT:
        _limit = wParam == 0 ? kDefaultLimit : static_cast<size_t>(wParam);
        return 0;
    case EM_GETLIMITTEXT:
        return static_cast<LRESULT>(_limit);
    case EM_SETREADONLY:
        setReadOnly(wParam != 0);
        return TRUE;
    case EM_GETMODIFY:
        return _modified ? TRUE : FALSE;
    case EM_SETMODIFY:
        _modified = wParam != 0;
        return 0;
    case EM_SETPASSWORDCHAR:
        _password = wParam != 0 ? static_cast<WCHAR>(wParam) : L'*';
        invalidate();
        return 0;
    case EM_GETPASSWORDCHAR:
        return (style() & ES_PASSWORD) ? static_cast<LRESULT>(_password) : 0;
    case EM_GETLINECOUNT:
        return 1;
    case EM_SCROLLCARET:
        scrollToCaret();
        invalidate();
        return TRUE;
    case EM_GETRECT:
        if (lParam != 0) {
            *reinterpret_cast<RECT*>(lParam) = textArea();
        }
        return 0;
    case EM_POSFROMCHAR:
        return posFromChar(wParam);
    case EM_CHARFROMPOS:
        return MAKELRESULT(static_cast<WORD>(posFromX(GET_X_LPARAM(lParam))), 0);
    default:
        return DefWindowProcW(_hwnd, msg, wParam, lParam);
    }
}

void Edit::paint(HDC dc)
{
    const RECT r = client();
    const bool plain = enabled() && !readOnly();
    HBRUSH b = parentBrush(plain ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC, dc);
    const COLORREF textColor = enabled() ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    FillRect(dc, &r, b);
    const std::wstring s = shown();
    const std::vector<int> adv = advances(dc);
    const RECT area = textArea();
    const int h = look::lineHeight(dc, font());
    const int y = area.top + std::max(0, static_cast<int>(area.bottom - area.top - h) / 2);
    const bool showSel = focused() || (style() & ES_NOHIDESEL);
    const size_t a = selMin();
    const size_t e = selMax();

    SaveDC(dc);
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    HGDIOBJ oldFont = SelectObject(dc, font());
    SetBkMode(dc, TRANSPARENT);
    int x = area.left - _scroll;
    for (size_t i = 0; i < s.size(); ++i) {
        const bool selected = showSel && i >= a && i < e;
        if (x + adv[i] >= area.left && x < area.right) {
            if (selected) {
                RECT sel{x, y, x + adv[i], y + h};
                look::fillSys(dc, sel, COLOR_HIGHLIGHT);
                SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            } else {
                SetTextColor(dc, textColor);
            }
            TextOutW(dc, x, y, &s[i], 1);
        }
        x += adv[i];
    }
    if (focused()) {
        const int cx = area.left - _scroll + xOf(adv, _caret);
        RECT caret{cx, y, cx + 1, y + h};
        look::fillColor(dc, caret, GetSysColor(COLOR_WINDOWTEXT));
    }
    SelectObject(dc, oldFont);
    RestoreDC(dc, -1);
}

const bool registered = (registerControlClass(WC_EDITW, controlProc<Edit>, CS_DBLCLKS, IDC_IBEAM), true);

}  // namespace

}  // namespace korvex::controls
