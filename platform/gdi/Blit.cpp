// Raster operations on the pixels: BitBlt / StretchBlt / PatBlt with any ternary
// operation, colour and monochrome conversions, AlphaBlend, TransparentBlt and pixel
// access. Cairo has no such operations, so they work on the surfaces' memory, inside
// the destination's clip.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/CallingThread.h"
#include "gdi/Drawing.h"

using korvex::win::setLastError;
using namespace korvex::gdi;

namespace {

struct SurfaceRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// Calls f(row, x0, x1, y) for each run of destination pixels inside the clip and the
// rectangle (surface coordinates).
template <class F>
void forEachRun(DeviceContext& dc, const SurfaceRect& rect, F f)
{
    const cairo_region_t* clip = dc.effectiveClip();
    const int n = cairo_region_num_rectangles(clip);
    for (int i = 0; i < n; ++i) {
        cairo_rectangle_int_t c;
        cairo_region_get_rectangle(clip, i, &c);
        const int x0 = std::max(c.x, rect.x);
        const int x1 = std::min(c.x + c.width, rect.x + rect.w);
        const int y0 = std::max(c.y, rect.y);
        const int y1 = std::min(c.y + c.height, rect.y + rect.h);
        if (x1 <= x0 || y1 <= y0) {
            continue;
        }
        for (int y = y0; y < y1; ++y) {
            f(dc.surface->row(y), x0, x1, y);
        }
        dc.surface->endDirectAccess(x0, y0, x1 - x0, y1 - y0);
    }
}

inline uint32_t rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d)
{
    switch (code) {
    case 0xCC: return s;
    case 0x66: return s ^ d;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x33: return ~s;
    case 0x44: return s & ~d;
    case 0x11: return ~(s | d);
    case 0xBB: return ~s | d;
    case 0xC0: return p & s;
    case 0xF0: return p;
    case 0x5A: return p ^ d;
    case 0x55: return ~d;
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFFFFu;
    case 0xAA: return d;
    default: break;
    }
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i) {
        if ((code >> i) & 1) {
            r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
        }
    }
    return r;
}

inline bool ropUsesSource(uint8_t code)
{
    return ((code >> 2) & 0x33) != (code & 0x33);
}

inline bool ropUsesPattern(uint8_t code)
{
    return ((code >> 4) & 0x0F) != (code & 0x0F);
}

inline uint32_t monoNormal(uint32_t v)
{
    return (v & 0xFFFFFFu) != 0 ? Surface::kWhite : Surface::kBlack;
}

inline uint32_t div255(uint32_t x)
{
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// Source pixel as the destination sees it (monochrome conversions).
struct SourceReader {
    Surface* src = nullptr;
    bool srcMono = false;
    bool dstMono = false;
    uint32_t monoZero = 0;   // destination text colour
    uint32_t monoOne = 0;    // destination background colour
    COLORREF srcBk = 0;

    uint32_t convert(uint32_t s) const
    {
        if (srcMono && !dstMono) {
            return (s & 0xFFFFFF) != 0 ? monoOne : monoZero;
        }
        if (!srcMono && dstMono) {
            return colorFromPixel(s) == srcBk ? Surface::kWhite : Surface::kBlack;
        }
        return s;
    }
};

SourceReader makeReader(DeviceContext& dst, DeviceContext& src)
{
    SourceReader r;
    r.src = src.surface.get();
    r.srcMono = src.mono();
    r.dstMono = dst.mono();
    r.monoZero = pixelFromColor(dst.state.textColor);
    r.monoOne = pixelFromColor(dst.state.bkColor);
    r.srcBk = src.state.bkColor;
    return r;
}

// The pattern pixel of the selected brush at a destination surface position.
struct PatternReader {
    uint32_t solid = 0;
    Surface* pattern = nullptr;
    int ox = 0;
    int oy = 0;

    uint32_t at(int x, int y) const
    {
        if (pattern == nullptr) {
            return solid;
        }
        int px = (x - ox) % pattern->width();
        int py = (y - oy) % pattern->height();
        if (px < 0) {
            px += pattern->width();
        }
        if (py < 0) {
            py += pattern->height();
        }
        return pattern->row(py)[px];
    }
};

PatternReader makePattern(DeviceContext& dc)
{
    PatternReader p;
    const Brush& b = *dc.state.brush;
    if (b.style == BS_PATTERN && b.pattern) {
        p.pattern = b.pattern.get();
        p.pattern->beginDirectAccess();
        p.ox = dc.origin.x;
        p.oy = dc.origin.y;
    } else if (b.style == BS_NULL) {
        p.solid = dc.mono() ? Surface::kWhite : 0;
    } else {
        p.solid = pixelFromColor(dc.surfaceColor(brushColor(b, dc.state.dcBrushColor)));
    }
    return p;
}

SurfaceRect normalizedRect(DeviceContext& dc, int x, int y, int w, int h)
{
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    const POINT s = dc.logicalToSurface(x, y);
    return SurfaceRect{s.x, s.y, w, h};
}

// The raster operation shared by BitBlt and StretchBlt.
BOOL stretchRop(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
                int hSrc, DWORD rop)
{
    LockedDC dst(hdcDest);
    if (!dst) {
        return FALSE;
    }
    const uint8_t code = static_cast<uint8_t>((rop >> 16) & 0xFF);
    const bool usesSource = ropUsesSource(code);
    std::shared_ptr<DeviceContext> src;
    if (usesSource) {
        src = findDC(hdcSrc);
        if (!src) {
            return FALSE;
        }
    }
    if (wDest == 0 || hDest == 0 || (usesSource && (wSrc == 0 || hSrc == 0))) {
        return TRUE;
    }
    const bool mirrorX = (wDest < 0) != (wSrc < 0);
    const bool mirrorY = (hDest < 0) != (hSrc < 0);
    const SurfaceRect d = normalizedRect(*dst, xDest, yDest, wDest, hDest);
    SurfaceRect s{};
    if (usesSource) {
        s = normalizedRect(*src, xSrc, ySrc, wSrc, hSrc);
    }
    dst->surface->beginDirectAccess();
    if (usesSource) {
        src->surface->beginDirectAccess();
    }
    // A copy of the source rows when source and destination share pixels.
    std::vector<uint32_t> copy;
    const bool sameSurface = usesSource && src->surface == dst->surface;
    if (sameSurface) {
        copy.assign(size_t(s.w) * size_t(s.h), 0);
        for (int y = 0; y < s.h; ++y) {
            const int sy = s.y + y;
            if (sy < 0 || sy >= src->surface->height()) {
                continue;
            }
            const uint32_t* row = src->surface->row(sy);
            for (int x = 0; x < s.w; ++x) {
                const int sx = s.x + x;
                if (sx >= 0 && sx < src->surface->width()) {
                    copy[size_t(y) * size_t(s.w) + size_t(x)] = row[sx];
                }
            }
        }
    }
    const bool dstMono = dst->mono();
    SourceReader reader;
    if (usesSource) {
        reader = makeReader(*dst, *src);
    }
    const PatternReader pattern = makePattern(*dst);
    const bool stretch = usesSource && (s.w != d.w || s.h != d.h);
    const int srcW = usesSource ? src->surface->width() : 0;
    const int srcH = usesSource ? src->surface->height() : 0;
    const bool plainCopy = code == 0xCC && !stretch && !mirrorX && !mirrorY && !sameSurface && usesSource &&
                           reader.srcMono == dstMono;

    forEachRun(*dst, d, [&](uint32_t* row, int x0, int x1, int y) {
        const int iy = y - d.y;
        int sy = 0;
        if (usesSource) {
            int j = stretch ? static_cast<int>((int64_t(iy) * 2 + 1) * s.h / (int64_t(d.h) * 2)) : iy;
            if (mirrorY) {
                j = s.h - 1 - j;
            }
            sy = s.y + j;
            if (sy < 0 || sy >= srcH) {
                return;
            }
        }
        const uint32_t* srow = nullptr;
        if (usesSource) {
            srow = sameSurface ? copy.data() + size_t(sy - s.y) * size_t(s.w) : src->surface->row(sy);
        }
        if (plainCopy) {
            // Clip the run to the source's width, then copy whole rows.
            int a = x0;
            int b = x1;
            const int shift = s.x - d.x;
            a = std::max(a, -shift);
            b = std::min(b, srcW - shift);
            if (b > a) {
                std::memcpy(row + a, srow + a + shift, size_t(b - a) * 4);
            }
            return;
        }
        for (int x = x0; x < x1; ++x) {
            uint32_t sv = 0;
            if (usesSource) {
                const int ix = x - d.x;
                int j = stretch ? static_cast<int>((int64_t(ix) * 2 + 1) * s.w / (int64_t(d.w) * 2)) : ix;
                if (mirrorX) {
                    j = s.w - 1 - j;
                }
                if (sameSurface) {
                    sv = reader.convert(srow[j]);
                } else {
                    const int sx = s.x + j;
                    if (sx < 0 || sx >= srcW) {
                        continue;
                    }
                    sv = reader.convert(srow[sx]);
                }
            }
            uint32_t r = rop3(code, pattern.at(x, y), sv, row[x]);
            row[x] = dstMono ? monoNormal(r) : r;
        }
    });
    dst->touched();
    return TRUE;
}

}  // namespace

KXAPI BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop)
{
    return stretchRop(hdc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, rop);
}

KXAPI BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                      int wSrc, int hSrc, DWORD rop)
{
    return stretchRop(hdcDest, xDest, yDest, wDest, hDest, hdcSrc, xSrc, ySrc, wSrc, hSrc, rop);
}

KXAPI BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop)
{
    const uint8_t code = static_cast<uint8_t>((rop >> 16) & 0xFF);
    if (ropUsesSource(code)) {
        setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return stretchRop(hdc, x, y, w, h, nullptr, 0, 0, w, h, rop);
}

KXAPI BOOL InvertRect(HDC hDC, const RECT* lprc)
{
    if (lprc == nullptr) {
        setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return PatBlt(hDC, lprc->left, lprc->top, lprc->right - lprc->left, lprc->bottom - lprc->top, DSTINVERT);
}

KXAPI BOOL AlphaBlend(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc,
                      int xoriginSrc, int yoriginSrc, int wSrc, int hSrc, BLENDFUNCTION ftn)
{
    LockedDC dst(hdcDest);
    auto src = findDC(hdcSrc);
    if (!dst || !src) {
        return FALSE;
    }
    if (ftn.BlendOp != AC_SRC_OVER || ftn.BlendFlags != 0 || (ftn.AlphaFormat & ~AC_SRC_ALPHA) != 0 || wDest < 0 ||
        hDest < 0 || wSrc < 0 || hSrc < 0) {
        setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const POINT so = src->logicalToSurface(xoriginSrc, yoriginSrc);
    if (so.x < 0 || so.y < 0 || so.x + wSrc > src->surface->width() || so.y + hSrc > src->surface->height()) {
        // The source rectangle must lie inside the source surface.
        setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (wDest == 0 || hDest == 0 || wSrc == 0 || hSrc == 0) {
        return TRUE;
    }
    const POINT dorg = dst->logicalToSurface(xoriginDest, yoriginDest);
    const SurfaceRect d{dorg.x, dorg.y, wDest, hDest};
    dst->surface->beginDirectAccess();
    src->surface->beginDirectAccess();
    // Source pixels, converted, in one block (also covers source == destination).
    const SourceReader reader = makeReader(*dst, *src);
    std::vector<uint32_t> block(size_t(wSrc) * size_t(hSrc));
    for (int y = 0; y < hSrc; ++y) {
        const uint32_t* row = src->surface->row(so.y + y);
        for (int x = 0; x < wSrc; ++x) {
            block[size_t(y) * size_t(wSrc) + size_t(x)] = reader.convert(row[so.x + x]);
        }
    }
    const bool perPixel = (ftn.AlphaFormat & AC_SRC_ALPHA) != 0;
    const uint32_t sca = ftn.SourceConstantAlpha;
    const bool stretch = wSrc != wDest || hSrc != hDest;
    const bool dstMono = dst->mono();
    forEachRun(*dst, d, [&](uint32_t* row, int x0, int x1, int y) {
        const int iy = y - d.y;
        const int sy = stretch ? static_cast<int>((int64_t(iy) * 2 + 1) * hSrc / (int64_t(hDest) * 2)) : iy;
        const uint32_t* srow = block.data() + size_t(sy) * size_t(wSrc);
        for (int x = x0; x < x1; ++x) {
            const int ix = x - d.x;
            const int sx = stretch ? static_cast<int>((int64_t(ix) * 2 + 1) * wSrc / (int64_t(wDest) * 2)) : ix;
            const uint32_t s = srow[sx];
            const uint32_t dv = row[x];
            uint32_t out = 0;
            if (perPixel) {
                uint32_t sc[4];
                for (int k = 0; k < 4; ++k) {
                    sc[k] = (s >> (8 * k)) & 0xFF;
                    if (sca != 255) {
                        sc[k] = div255(sc[k] * sca);
                    }
                }
                const uint32_t inv = 255 - sc[3];
                for (int k = 0; k < 4; ++k) {
                    uint32_t v = sc[k] + div255(((dv >> (8 * k)) & 0xFF) * inv);
                    if (v > 255) {
                        v = 255;
                    }
                    out |= v << (8 * k);
                }
            } else {
                for (int k = 0; k < 4; ++k) {
                    const uint32_t v = div255(((s >> (8 * k)) & 0xFF) * sca + ((dv >> (8 * k)) & 0xFF) * (255 - sca));
                    out |= std::min<uint32_t>(v, 255) << (8 * k);
                }
            }
            row[x] = dstMono ? monoNormal(out) : out;
        }
    });
    dst->touched();
    return TRUE;
}

KXAPI BOOL TransparentBlt(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc,
                          int xoriginSrc, int yoriginSrc, int wSrc, int hSrc, UINT crTransparent)
{
    LockedDC dst(hdcDest);
    auto src = findDC(hdcSrc);
    if (!dst || !src) {
        return FALSE;
    }
    if (wDest < 0 || hDest < 0 || wSrc < 0 || hSrc < 0) {
        setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (wDest == 0 || hDest == 0 || wSrc == 0 || hSrc == 0) {
        return TRUE;
    }
    const POINT so = src->logicalToSurface(xoriginSrc, yoriginSrc);
    const POINT dorg = dst->logicalToSurface(xoriginDest, yoriginDest);
    const SurfaceRect d{dorg.x, dorg.y, wDest, hDest};
    dst->surface->beginDirectAccess();
    src->surface->beginDirectAccess();
    const SourceReader reader = makeReader(*dst, *src);
    const int srcW = src->surface->width();
    const int srcH = src->surface->height();
    const COLORREF key = crTransparent & 0xFFFFFF;
    std::vector<uint32_t> block(size_t(wSrc) * size_t(hSrc), 0);
    std::vector<uint8_t> use(size_t(wSrc) * size_t(hSrc), 0);
    for (int y = 0; y < hSrc; ++y) {
        const int sy = so.y + y;
        if (sy < 0 || sy >= srcH) {
            continue;
        }
        const uint32_t* row = src->surface->row(sy);
        for (int x = 0; x < wSrc; ++x) {
            const int sx = so.x + x;
            if (sx < 0 || sx >= srcW) {
                continue;
            }
            const uint32_t raw = row[sx];
            if (colorFromPixel(raw) == key) {
                continue;
            }
            block[size_t(y) * size_t(wSrc) + size_t(x)] = reader.convert(raw);
            use[size_t(y) * size_t(wSrc) + size_t(x)] = 1;
        }
    }
    const bool stretch = wSrc != wDest || hSrc != hDest;
    const bool dstMono = dst->mono();
    forEachRun(*dst, d, [&](uint32_t* row, int x0, int x1, int y) {
        const int iy = y - d.y;
        const int sy = stretch ? static_cast<int>((int64_t(iy) * 2 + 1) * hSrc / (int64_t(hDest) * 2)) : iy;
        for (int x = x0; x < x1; ++x) {
            const int ix = x - d.x;
            const int sx = stretch ? static_cast<int>((int64_t(ix) * 2 + 1) * wSrc / (int64_t(wDest) * 2)) : ix;
            const size_t at = size_t(sy) * size_t(wSrc) + size_t(sx);
            if (use[at]) {
                row[x] = dstMono ? monoNormal(block[at]) : block[at];
            }
        }
    });
    dst->touched();
    return TRUE;
}

namespace {

bool insideClip(DeviceContext& dc, POINT s)
{
    return cairo_region_contains_point(dc.effectiveClip(), s.x, s.y) != 0;
}

}  // namespace

KXAPI COLORREF GetPixel(HDC hdc, int x, int y)
{
    LockedDC dc(hdc);
    if (!dc) {
        return CLR_INVALID;
    }
    const POINT s = dc->logicalToSurface(x, y);
    if (!insideClip(*dc, s)) {
        return CLR_INVALID;
    }
    dc->surface->beginDirectAccess();
    return colorFromPixel(dc->surface->row(s.y)[s.x]);
}

KXAPI COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    LockedDC dc(hdc);
    if (!dc) {
        return CLR_INVALID;
    }
    const POINT s = dc->logicalToSurface(x, y);
    if (!insideClip(*dc, s)) {
        return CLR_INVALID;
    }
    const COLORREF c = dc->surfaceColor(color & 0xFFFFFF);
    dc->surface->beginDirectAccess();
    dc->surface->row(s.y)[s.x] = pixelFromColor(c);
    dc->surface->endDirectAccess(s.x, s.y, 1, 1);
    dc->touched();
    return c;
}

KXAPI BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color)
{
    return SetPixel(hdc, x, y, color) != CLR_INVALID ? TRUE : FALSE;
}

KXAPI BOOL DrawFocusRect(HDC hDC, const RECT* lprc)
{
    if (lprc == nullptr) {
        setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    LockedDC dc(hDC);
    if (!dc) {
        return FALSE;
    }
    const RECT r = *lprc;
    if (r.right <= r.left || r.bottom <= r.top) {
        return TRUE;
    }
    const POINT o = dc->logicalToSurface(r.left, r.top);
    const SurfaceRect whole{o.x, o.y, r.right - r.left, r.bottom - r.top};
    dc->surface->beginDirectAccess();
    // Every other pixel of the frame is inverted, so drawing it twice removes it.
    forEachRun(*dc, whole, [&](uint32_t* row, int x0, int x1, int y) {
        const bool edgeRow = y == whole.y || y == whole.y + whole.h - 1;
        for (int x = x0; x < x1; ++x) {
            const bool edgeCol = x == whole.x || x == whole.x + whole.w - 1;
            if ((edgeRow || edgeCol) && ((x - whole.x + y - whole.y) & 1) == 0) {
                row[x] ^= 0x00FFFFFFu;
            }
        }
    });
    dc->touched();
    return TRUE;
}
