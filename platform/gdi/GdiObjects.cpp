// The GDI handle table, stock objects and the object functions (create, delete,
// describe).
#include "gdi/GdiObjects.h"

#include <cstring>

#include "core/CallingThread.h"
#include "core/GlobalLock.h"
#include "core/WideText.h"
#include "gdi/DeviceContext.h"
#include "gdi/FontFace.h"

using korvex::win::globalMutex;
using korvex::win::Lock;

namespace korvex::gdi {

HANDLE toHandle(uint64_t value)
{
    return reinterpret_cast<HANDLE>(value);
}

GdiTable& GdiTable::instance()
{
    static GdiTable* table = new GdiTable();
    return *table;
}

void GdiTable::invalid()
{
    win::setLastError(ERROR_INVALID_HANDLE);
}

uint64_t GdiTable::add(std::shared_ptr<GdiObject> object)
{
    GdiObject* raw = object.get();
    const uint64_t h = _table.add(raw->kind, std::move(object));
    raw->handle = h;
    return h;
}

std::shared_ptr<GdiObject> GdiTable::findAny(HANDLE h)
{
    HandleKind kind;
    auto* p = _table.findAny(reinterpret_cast<uint64_t>(h), &kind);
    if (p == nullptr) {
        return nullptr;
    }
    return *p;
}

namespace {

std::shared_ptr<Pen> makePen(UINT style, int width, COLORREF color)
{
    auto p = std::make_shared<Pen>();
    p->kind = HandleKind::Pen;
    p->style = style;
    p->width = width;
    p->color = color;
    return p;
}

std::shared_ptr<Brush> makeBrush(UINT style, COLORREF color)
{
    auto b = std::make_shared<Brush>();
    b->kind = HandleKind::Brush;
    b->style = style;
    b->color = color;
    return b;
}

std::shared_ptr<Font> makeFont(const wchar_t* face, LONG height, LONG weight, BYTE pitchAndFamily)
{
    auto f = std::make_shared<Font>();
    f->kind = HandleKind::Font;
    f->lf.lfHeight = height;
    f->lf.lfWeight = weight;
    f->lf.lfCharSet = DEFAULT_CHARSET;
    f->lf.lfPitchAndFamily = pitchAndFamily;
    size_t n = std::wcslen(face);
    if (n >= LF_FACESIZE) {
        n = LF_FACESIZE - 1;
    }
    std::wmemcpy(f->lf.lfFaceName, face, n);
    f->lf.lfFaceName[n] = 0;
    f->face = FontFace::get(f->lf);
    return f;
}

}  // namespace

void GdiTable::makeStock()
{
    if (_stockMade) {
        return;
    }
    _stockMade = true;
    _stock[WHITE_BRUSH] = makeBrush(BS_SOLID, RGB(255, 255, 255));
    _stock[LTGRAY_BRUSH] = makeBrush(BS_SOLID, RGB(192, 192, 192));
    _stock[GRAY_BRUSH] = makeBrush(BS_SOLID, RGB(128, 128, 128));
    _stock[DKGRAY_BRUSH] = makeBrush(BS_SOLID, RGB(64, 64, 64));
    _stock[BLACK_BRUSH] = makeBrush(BS_SOLID, RGB(0, 0, 0));
    _stock[NULL_BRUSH] = makeBrush(BS_NULL, 0);
    _stock[WHITE_PEN] = makePen(PS_SOLID, 0, RGB(255, 255, 255));
    _stock[BLACK_PEN] = makePen(PS_SOLID, 0, RGB(0, 0, 0));
    _stock[NULL_PEN] = makePen(PS_NULL, 0, 0);
    _stock[OEM_FIXED_FONT] = makeFont(L"Terminal", 12, FW_NORMAL, FIXED_PITCH | FF_MODERN);
    _stock[ANSI_FIXED_FONT] = makeFont(L"Courier", 13, FW_NORMAL, FIXED_PITCH | FF_MODERN);
    _stock[ANSI_VAR_FONT] = makeFont(L"MS Sans Serif", 13, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
    _stock[SYSTEM_FONT] = makeFont(L"System", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS);
    _stock[DEVICE_DEFAULT_FONT] = makeFont(L"System", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS);
    _stock[SYSTEM_FIXED_FONT] = makeFont(L"Fixedsys", 15, FW_NORMAL, FIXED_PITCH | FF_MODERN);
    _stock[DEFAULT_GUI_FONT] = makeFont(L"MS Shell Dlg", -11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
    {
        auto b = makeBrush(BS_SOLID, RGB(255, 255, 255));
        b->dcBrush = true;
        _stock[DC_BRUSH] = b;
        auto p = makePen(PS_SOLID, 0, RGB(0, 0, 0));
        p->dcPen = true;
        _stock[DC_PEN] = p;
    }
    for (auto& s : _stock) {
        if (s) {
            s->stock = true;
            add(s);
        }
    }
    for (int i = 0; i < 31; ++i) {
        auto b = makeBrush(BS_SOLID, sysColor(i));
        b->sysColor = i;
        b->stock = true;
        _sysBrushes[i] = b;
        add(b);
    }
    auto bm = std::make_shared<Bitmap>();
    bm->kind = HandleKind::Bitmap;
    bm->surface = Surface::create(1, 1, true);
    bm->bitsPixel = 1;
    bm->stock = true;
    _defaultBitmap = bm;
    add(bm);
}

std::shared_ptr<GdiObject> GdiTable::stock(int index)
{
    makeStock();
    if (index < 0 || index >= 20) {
        return nullptr;
    }
    return _stock[index];
}

HANDLE GdiTable::stockHandle(int index)
{
    auto s = stock(index);
    return s ? toHandle(s->handle) : nullptr;
}

std::shared_ptr<Brush> GdiTable::sysColorBrush(int index)
{
    makeStock();
    if (index < 0 || index >= 31) {
        return nullptr;
    }
    return _sysBrushes[index];
}

std::shared_ptr<Bitmap> GdiTable::defaultBitmap()
{
    makeStock();
    return _defaultBitmap;
}

COLORREF sysColor(int index)
{
    // The classic colour scheme of current Windows versions.
    static const COLORREF colors[31] = {
        RGB(200, 200, 200),  // COLOR_SCROLLBAR
        RGB(0, 0, 0),        // COLOR_BACKGROUND
        RGB(153, 180, 209),  // COLOR_ACTIVECAPTION
        RGB(191, 205, 219),  // COLOR_INACTIVECAPTION
        RGB(240, 240, 240),  // COLOR_MENU
        RGB(255, 255, 255),  // COLOR_WINDOW
        RGB(100, 100, 100),  // COLOR_WINDOWFRAME
        RGB(0, 0, 0),        // COLOR_MENUTEXT
        RGB(0, 0, 0),        // COLOR_WINDOWTEXT
        RGB(0, 0, 0),        // COLOR_CAPTIONTEXT
        RGB(180, 180, 180),  // COLOR_ACTIVEBORDER
        RGB(244, 247, 252),  // COLOR_INACTIVEBORDER
        RGB(171, 171, 171),  // COLOR_APPWORKSPACE
        RGB(0, 120, 215),    // COLOR_HIGHLIGHT
        RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
        RGB(240, 240, 240),  // COLOR_BTNFACE
        RGB(160, 160, 160),  // COLOR_BTNSHADOW
        RGB(109, 109, 109),  // COLOR_GRAYTEXT
        RGB(0, 0, 0),        // COLOR_BTNTEXT
        RGB(0, 0, 0),        // COLOR_INACTIVECAPTIONTEXT
        RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
        RGB(105, 105, 105),  // COLOR_3DDKSHADOW
        RGB(227, 227, 227),  // COLOR_3DLIGHT
        RGB(0, 0, 0),        // COLOR_INFOTEXT
        RGB(255, 255, 225),  // COLOR_INFOBK
        RGB(0, 0, 0),        // 25 (unused)
        RGB(0, 102, 204),    // COLOR_HOTLIGHT
        RGB(185, 209, 234),  // COLOR_GRADIENTACTIVECAPTION
        RGB(215, 228, 242),  // COLOR_GRADIENTINACTIVECAPTION
        RGB(0, 120, 215),    // COLOR_MENUHILIGHT
        RGB(240, 240, 240),  // COLOR_MENUBAR
    };
    if (index < 0 || index >= 31) {
        return 0;
    }
    return colors[index];
}

COLORREF brushColor(const Brush& b, COLORREF dcBrushColor)
{
    if (b.dcBrush) {
        return dcBrushColor;
    }
    if (b.sysColor >= 0) {
        return sysColor(b.sysColor);
    }
    return b.color;
}

std::shared_ptr<Brush> brushFromHandleOrColor(HBRUSH hbr)
{
    const auto v = reinterpret_cast<uintptr_t>(hbr);
    if (v >= 1 && v <= 31) {
        return GdiTable::instance().sysColorBrush(static_cast<int>(v - 1));
    }
    return GdiTable::instance().find<Brush>(hbr, HandleKind::Brush);
}

}  // namespace korvex::gdi

using namespace korvex::gdi;

KXAPI HGDIOBJ GetStockObject(int i)
{
    Lock lock(globalMutex());
    HANDLE h = GdiTable::instance().stockHandle(i);
    if (h == nullptr) {
        korvex::win::setLastError(ERROR_INVALID_PARAMETER);
    }
    return h;
}

KXAPI HPEN CreatePen(int iStyle, int cWidth, COLORREF color)
{
    const int kind = iStyle & PS_STYLE_MASK;
    if (kind > PS_INSIDEFRAME) {
        korvex::win::setLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Lock lock(globalMutex());
    auto p = std::make_shared<Pen>();
    p->kind = HandleKind::Pen;
    p->style = static_cast<UINT>(iStyle);
    p->width = cWidth < 0 ? 0 : cWidth;
    // Wide pens draw only solid, null and inside-frame lines.
    if (p->width > 1 && kind >= PS_DASH && kind <= PS_DASHDOTDOT) {
        p->style = (p->style & ~UINT(PS_STYLE_MASK)) | PS_SOLID;
    }
    p->color = color & 0xFFFFFF;
    return static_cast<HPEN>(toHandle(GdiTable::instance().add(p)));
}

KXAPI HPEN CreatePenIndirect(const LOGPEN* plpen)
{
    if (plpen == nullptr) {
        korvex::win::setLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreatePen(static_cast<int>(plpen->lopnStyle), plpen->lopnWidth.x, plpen->lopnColor);
}

KXAPI HBRUSH CreateSolidBrush(COLORREF color)
{
    Lock lock(globalMutex());
    auto b = std::make_shared<Brush>();
    b->kind = HandleKind::Brush;
    b->style = BS_SOLID;
    b->color = color & 0xFFFFFF;
    return static_cast<HBRUSH>(toHandle(GdiTable::instance().add(b)));
}

KXAPI HBRUSH CreatePatternBrush(HBITMAP hbm)
{
    Lock lock(globalMutex());
    auto bm = GdiTable::instance().find<Bitmap>(hbm, HandleKind::Bitmap);
    if (!bm) {
        return nullptr;
    }
    auto b = std::make_shared<Brush>();
    b->kind = HandleKind::Brush;
    b->style = BS_PATTERN;
    b->pattern = Surface::create(bm->width(), bm->height(), bm->surface->mono());
    if (!b->pattern) {
        korvex::win::setLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    b->pattern->copyFrom(*bm->surface);
    return static_cast<HBRUSH>(toHandle(GdiTable::instance().add(b)));
}

KXAPI HBRUSH CreateBrushIndirect(const LOGBRUSH* plbrush)
{
    if (plbrush == nullptr) {
        korvex::win::setLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    switch (plbrush->lbStyle) {
    case BS_SOLID:
    case BS_HATCHED:   // hatching is drawn solid in the brush's colour
        return CreateSolidBrush(plbrush->lbColor);
    case BS_NULL: {
        Lock lock(globalMutex());
        auto b = std::make_shared<Brush>();
        b->kind = HandleKind::Brush;
        b->style = BS_NULL;
        return static_cast<HBRUSH>(toHandle(GdiTable::instance().add(b)));
    }
    case BS_PATTERN:
        return CreatePatternBrush(reinterpret_cast<HBITMAP>(plbrush->lbHatch));
    default:
        korvex::win::setLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

KXAPI BOOL DeleteObject(HGDIOBJ ho)
{
    Lock lock(globalMutex());
    auto& table = GdiTable::instance();
    auto obj = table.findAny(ho);
    if (!obj || obj->kind == HandleKind::DeviceContext) {
        korvex::win::setLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (obj->stock) {
        return TRUE;
    }
    if (obj->kind == HandleKind::Bitmap) {
        auto* bm = static_cast<Bitmap*>(obj.get());
        if (bm->selectedIn != nullptr) {
            return FALSE;
        }
    }
    // A pen, brush or font still selected somewhere stays alive through the context's
    // reference until it is deselected; its handle is gone now.
    table.remove(ho);
    return TRUE;
}

KXAPI DWORD GetObjectType(HGDIOBJ h)
{
    Lock lock(globalMutex());
    auto obj = GdiTable::instance().findAny(h);
    if (!obj) {
        korvex::win::setLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    switch (obj->kind) {
    case HandleKind::Pen: return OBJ_PEN;
    case HandleKind::Brush: return OBJ_BRUSH;
    case HandleKind::Font: return OBJ_FONT;
    case HandleKind::Bitmap: return OBJ_BITMAP;
    case HandleKind::Region: return OBJ_REGION;
    case HandleKind::DeviceContext:
        return static_cast<DeviceContext*>(obj.get())->type == DeviceContext::Type::Memory ? OBJ_MEMDC : OBJ_DC;
    default: return 0;
    }
}

namespace {

int copyOut(LPVOID pv, int c, const void* src, int size)
{
    if (pv == nullptr) {
        return size;
    }
    const int n = c < size ? c : size;
    if (n <= 0) {
        return 0;
    }
    std::memcpy(pv, src, static_cast<size_t>(n));
    return n;
}

int bitmapWidthBytes(const Bitmap& bm)
{
    if (bm.bitsPixel == 1) {
        return ((bm.width() + 15) / 16) * 2;
    }
    return bm.width() * 4;
}

}  // namespace

KXAPI int GetObjectW(HGDIOBJ h, int c, LPVOID pv)
{
    Lock lock(globalMutex());
    auto obj = GdiTable::instance().findAny(h);
    if (!obj) {
        korvex::win::setLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    switch (obj->kind) {
    case HandleKind::Pen: {
        auto* p = static_cast<Pen*>(obj.get());
        LOGPEN lp{};
        lp.lopnStyle = p->style & PS_STYLE_MASK;
        lp.lopnWidth.x = p->width;
        lp.lopnColor = p->color;
        return copyOut(pv, c, &lp, sizeof(lp));
    }
    case HandleKind::Brush: {
        auto* b = static_cast<Brush*>(obj.get());
        LOGBRUSH lb{};
        lb.lbStyle = b->style;
        lb.lbColor = brushColor(*b, RGB(255, 255, 255));
        return copyOut(pv, c, &lb, sizeof(lb));
    }
    case HandleKind::Font: {
        auto* f = static_cast<Font*>(obj.get());
        return copyOut(pv, c, &f->lf, sizeof(f->lf));
    }
    case HandleKind::Bitmap: {
        auto* bm = static_cast<Bitmap*>(obj.get());
        DIBSECTION ds{};
        ds.dsBm.bmType = 0;
        ds.dsBm.bmWidth = bm->width();
        ds.dsBm.bmHeight = bm->height();
        ds.dsBm.bmWidthBytes = bitmapWidthBytes(*bm);
        ds.dsBm.bmPlanes = 1;
        ds.dsBm.bmBitsPixel = static_cast<WORD>(bm->bitsPixel);
        ds.dsBm.bmBits = bm->dib ? bm->surface->data() : nullptr;
        if (bm->dib && (pv == nullptr || c >= static_cast<int>(sizeof(DIBSECTION)))) {
            ds.dsBmih = bm->dibHeader;
            ds.dsBmih.biSizeImage = static_cast<DWORD>(bm->surface->byteSize());
            return copyOut(pv, c, &ds, sizeof(ds));
        }
        return copyOut(pv, c, &ds.dsBm, sizeof(ds.dsBm));
    }
    case HandleKind::Region:
    case HandleKind::DeviceContext:
    default:
        korvex::win::setLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
}

KXAPI int GetObjectA(HGDIOBJ h, int c, LPVOID pv)
{
    {
        Lock lock(globalMutex());
        auto obj = GdiTable::instance().findAny(h);
        if (obj && obj->kind == HandleKind::Font) {
            auto* f = static_cast<Font*>(obj.get());
            LOGFONTA la{};
            std::memcpy(&la, &f->lf, offsetof(LOGFONTA, lfFaceName));
            std::string face = korvex::win::utf8FromWide(f->lf.lfFaceName);
            std::strncpy(la.lfFaceName, face.c_str(), LF_FACESIZE - 1);
            return copyOut(pv, c, &la, sizeof(la));
        }
    }
    return GetObjectW(h, c, pv);
}
