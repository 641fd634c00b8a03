#include "dialogs/DialogTemplateReader.h"

#include <cstdint>
#include <cstring>

namespace korvex::dialogs {

namespace {

constexpr size_t kMaxItems = 4096;
constexpr size_t kMaxString = 32767;

class Cursor {
public:
    explicit Cursor(const uint8_t* start) : _start(start), _p(start) {}
    WORD u16()
    {
        WORD v;
        std::memcpy(&v, _p, sizeof v);
        _p += sizeof v;
        return v;
    }
    DWORD u32()
    {
        DWORD v;
        std::memcpy(&v, _p, sizeof v);
        _p += sizeof v;
        return v;
    }
    BYTE u8() { return *_p++; }
    void alignTo(size_t n)
    {
        while (static_cast<size_t>(_p - _start) % n != 0) {
            ++_p;
        }
    }
    void skip(size_t n) { _p += n; }
    const uint8_t* here() const { return _p; }

    // A null-terminated UTF-16 string; false when it is longer than any template's.
    bool string(std::wstring& out)
    {
        out.clear();
        for (size_t n = 0;; ++n) {
            if (n > kMaxString) {
                return false;
            }
            WORD c = u16();
            if (c == 0) {
                return true;
            }
            if (c >= 0xD800 && c < 0xDC00) {
                WORD low;
                std::memcpy(&low, _p, sizeof low);
                if (low >= 0xDC00 && low < 0xE000) {
                    _p += sizeof low;
                    out.push_back(static_cast<wchar_t>(0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00)));
                    continue;
                }
            }
            out.push_back(static_cast<wchar_t>(c));
        }
    }
    // A field that is 0 (none), 0xFFFF + ordinal, or a string. ordinal is set for the
    // second form.
    bool nameOrOrdinal(std::wstring& out, WORD& ordinal)
    {
        ordinal = 0;
        WORD first;
        std::memcpy(&first, _p, sizeof first);
        if (first == 0xFFFF) {
            _p += 2;
            ordinal = u16();
            out.clear();
            return true;
        }
        return string(out);
    }

private:
    const uint8_t* _start;
    const uint8_t* _p;
};

std::wstring classOfAtom(WORD atom)
{
    switch (atom) {
    case 0x0080: return L"Button";
    case 0x0081: return L"Edit";
    case 0x0082: return L"Static";
    case 0x0083: return L"ListBox";
    case 0x0084: return L"ScrollBar";
    case 0x0085: return L"ComboBox";
    default: return L"#" + std::to_wstring(atom);
    }
}

}  // namespace

bool readDialogTemplate(const void* tpl, DialogTemplateData& out)
{
    if (tpl == nullptr) {
        return false;
    }
    Cursor c(static_cast<const uint8_t*>(tpl));
    WORD version = c.u16();
    WORD signature = c.u16();
    const bool extended = version == 1 && signature == 0xFFFF;
    size_t count = 0;
    if (extended) {
        c.u32();   // help id
        out.exStyle = c.u32();
        out.style = c.u32();
    } else {
        c = Cursor(static_cast<const uint8_t*>(tpl));
        out.style = c.u32();
        out.exStyle = c.u32();
    }
    count = c.u16();
    out.x = static_cast<short>(c.u16());
    out.y = static_cast<short>(c.u16());
    out.cx = static_cast<short>(c.u16());
    out.cy = static_cast<short>(c.u16());
    if (count > kMaxItems) {
        return false;
    }
    std::wstring menu;
    WORD ordinal = 0;
    if (!c.nameOrOrdinal(menu, ordinal) || !c.nameOrOrdinal(out.className, ordinal)) {
        return false;
    }
    if (ordinal != 0) {
        out.className = classOfAtom(ordinal);
    }
    if (!c.string(out.title)) {
        return false;
    }
    if (out.style & DS_SETFONT) {
        out.hasFont = true;
        out.pointSize = c.u16();
        if (extended) {
            out.weight = c.u16();
            out.italic = c.u8();
            c.u8();   // character set
        }
        if (!c.string(out.face)) {
            return false;
        }
    }
    out.items.clear();
    out.items.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        c.alignTo(4);
        DialogItemTemplate item;
        if (extended) {
            c.u32();   // help id
            item.exStyle = c.u32();
            item.style = c.u32();
        } else {
            item.style = c.u32();
            item.exStyle = c.u32();
        }
        item.x = static_cast<short>(c.u16());
        item.y = static_cast<short>(c.u16());
        item.cx = static_cast<short>(c.u16());
        item.cy = static_cast<short>(c.u16());
        item.id = extended ? c.u32() : c.u16();
        WORD atom = 0;
        if (!c.nameOrOrdinal(item.className, atom)) {
            return false;
        }
        if (atom != 0) {
            item.className = classOfAtom(atom);
        }
        WORD titleOrdinal = 0;
        if (!c.nameOrOrdinal(item.title, titleOrdinal)) {
            return false;
        }
        // Creation data: its size in bytes; in the classic layout the size word counts
        // itself.
        const uint8_t* dataAt = c.here();
        WORD extra = c.u16();
        if (extra != 0) {
            item.creationData = dataAt;
            c.skip(extended ? extra : (extra >= 2 ? extra - 2u : 0u));
        }
        out.items.push_back(std::move(item));
    }
    return true;
}

}  // namespace korvex::dialogs
