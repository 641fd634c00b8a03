// Builds a dialog template in memory, in Win32's DLGTEMPLATE layout (win32/Dialogs.h):
// the header, the menu (none), the class (the dialog class), the title, the font when
// a face is given (DS_SETFONT is then added), and per control a DWORD-aligned
// DLGITEMTEMPLATE with its class (an atom of the standard classes or a name), title and
// empty creation data. Strings are stored as UTF-16 code units.
//
// Header-only, no state beyond the bytes; use from any thread.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../win32/Dialogs.h"

// Atoms of the standard control classes in templates.
#define KX_DLG_BUTTON 0x0080
#define KX_DLG_EDIT 0x0081
#define KX_DLG_STATIC 0x0082
#define KX_DLG_LISTBOX 0x0083
#define KX_DLG_SCROLLBAR 0x0084
#define KX_DLG_COMBOBOX 0x0085

namespace kx {

class DialogTemplate {
public:
    // Position and size in dialog units. face null: no DS_SETFONT, the default font.
    DialogTemplate(DWORD style, DWORD exStyle, short x, short y, short cx, short cy, const wchar_t* title,
                   const wchar_t* face = L"MS Shell Dlg", WORD pointSize = 8)
    {
        if (face != nullptr) {
            style |= DS_SETFONT;
        }
        put32(style);
        put32(exStyle);
        _countAt = _bytes.size();
        put16(0);
        put16(static_cast<WORD>(x));
        put16(static_cast<WORD>(y));
        put16(static_cast<WORD>(cx));
        put16(static_cast<WORD>(cy));
        put16(0);   // no menu
        put16(0);   // the dialog class
        putString(title);
        if (face != nullptr) {
            put16(pointSize);
            putString(face);
        }
    }

    // A control of a standard class (KX_DLG_*). WS_CHILD is added.
    DialogTemplate& control(WORD classAtom, const wchar_t* text, WORD id, short x, short y, short cx, short cy,
                            DWORD style, DWORD exStyle = 0)
    {
        beginItem(style, exStyle, x, y, cx, cy, id);
        put16(0xFFFF);
        put16(classAtom);
        endItem(text);
        return *this;
    }
    // A control of a class given by name ("msctls_trackbar32", "SysListView32", ...).
    DialogTemplate& control(const wchar_t* className, const wchar_t* text, WORD id, short x, short y, short cx,
                            short cy, DWORD style, DWORD exStyle = 0)
    {
        beginItem(style, exStyle, x, y, cx, cy, id);
        putString(className);
        endItem(text);
        return *this;
    }

    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(_bytes.data()); }
    size_t size() const { return _bytes.size(); }

private:
    void put16(WORD v) { append(&v, sizeof v); }
    void put32(DWORD v) { append(&v, sizeof v); }
    void append(const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        _bytes.insert(_bytes.end(), b, b + n);
    }
    // Wide text as UTF-16 code units with the null.
    void putString(const wchar_t* s)
    {
        for (; s != nullptr && *s != 0; ++s) {
            const uint32_t c = static_cast<uint32_t>(*s);
            if (c >= 0x10000) {
                put16(static_cast<WORD>(0xD800 + ((c - 0x10000) >> 10)));
                put16(static_cast<WORD>(0xDC00 + ((c - 0x10000) & 0x3FF)));
            } else {
                put16(static_cast<WORD>(c));
            }
        }
        put16(0);
    }
    void beginItem(DWORD style, DWORD exStyle, short x, short y, short cx, short cy, WORD id)
    {
        while (_bytes.size() % 4 != 0) {
            _bytes.push_back(0);
        }
        put32(style | WS_CHILD);
        put32(exStyle);
        put16(static_cast<WORD>(x));
        put16(static_cast<WORD>(y));
        put16(static_cast<WORD>(cx));
        put16(static_cast<WORD>(cy));
        put16(id);
        WORD count = 0;
        std::memcpy(&count, _bytes.data() + _countAt, sizeof count);
        ++count;
        std::memcpy(_bytes.data() + _countAt, &count, sizeof count);
    }
    void endItem(const wchar_t* text)
    {
        putString(text);
        put16(0);   // no creation data
    }

    std::vector<uint8_t> _bytes;
    size_t _countAt = 0;
};

}  // namespace kx
