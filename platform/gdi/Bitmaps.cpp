// Bitmaps: device-dependent bitmaps (1 or 32 bits per pixel), DIB sections and their
// bits.
#include <cstring>

#include "core/CallingThread.h"
#include "core/GlobalLock.h"
#include "gdi/DeviceContext.h"
#include "gdi/GdiObjects.h"

using korvex::win::globalMutex;
using korvex::win::Lock;
using korvex::win::setLastError;
using namespace korvex::gdi;

namespace {

int monoRowBytes(int width)
{
    return ((width + 15) / 16) * 2;
}

size_t bitmapBytes(const Bitmap& bm)
{
    if (bm.bitsPixel == 1) {
        return size_t(monoRowBytes(bm.width())) * size_t(bm.height());
    }
    return bm.surface->byteSize();
}

void unpackMono(Surface& s, const uint8_t* bits, size_t size)
{
    const int rowBytes = monoRowBytes(s.width());
    s.beginDirectAccess();
    for (int y = 0; y < s.height(); ++y) {
        uint32_t* row = s.row(y);
        for (int x = 0; x < s.width(); ++x) {
            const size_t at = size_t(y) * size_t(rowBytes) + size_t(x / 8);
            const bool white = at < size && ((bits[at] >> (7 - (x & 7))) & 1) != 0;
            row[x] = white ? Surface::kWhite : Surface::kBlack;
        }
    }
    s.endDirectAccess(0, 0, s.width(), s.height());
}

void packMono(Surface& s, uint8_t* bits, size_t size)
{
    const int rowBytes = monoRowBytes(s.width());
    std::memset(bits, 0, size);
    s.beginDirectAccess();
    for (int y = 0; y < s.height(); ++y) {
        const uint32_t* row = s.row(y);
        for (int x = 0; x < s.width(); ++x) {
            const size_t at = size_t(y) * size_t(rowBytes) + size_t(x / 8);
            if (at < size && (row[x] & 0xFFFFFF) != 0) {
                bits[at] = static_cast<uint8_t>(bits[at] | (0x80 >> (x & 7)));
            }
        }
    }
}

HBITMAP addBitmap(std::shared_ptr<Surface> surface, int bitsPixel)
{
    if (!surface) {
        setLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto bm = std::make_shared<Bitmap>();
    bm->kind = HandleKind::Bitmap;
    bm->surface = std::move(surface);
    bm->bitsPixel = bitsPixel;
    return static_cast<HBITMAP>(toHandle(GdiTable::instance().add(bm)));
}

HBITMAP stockMonoBitmap()
{
    return static_cast<HBITMAP>(toHandle(GdiTable::instance().defaultBitmap()->handle));
}

}  // namespace

KXAPI HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits)
{
    if (nWidth < 0 || nHeight < 0 || nPlanes != 1 || (nBitCount != 1 && nBitCount != 32)) {
        setLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Lock lock(globalMutex());
    if (nWidth == 0 || nHeight == 0) {
        return stockMonoBitmap();
    }
    auto surface = Surface::create(nWidth, nHeight, nBitCount == 1);
    if (surface && lpBits != nullptr) {
        if (nBitCount == 1) {
            unpackMono(*surface, static_cast<const uint8_t*>(lpBits),
                       size_t(monoRowBytes(nWidth)) * size_t(nHeight));
        } else {
            std::memcpy(surface->data(), lpBits, surface->byteSize());
            surface->endDirectAccess(0, 0, nWidth, nHeight);
        }
    }
    return addBitmap(surface, static_cast<int>(nBitCount));
}

KXAPI HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy)
{
    if (cx < 0 || cy < 0) {
        setLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    LockedDC dc(hdc);
    if (!dc) {
        return nullptr;
    }
    if (cx == 0 || cy == 0) {
        return stockMonoBitmap();
    }
    const bool mono = dc->type == DeviceContext::Type::Memory && dc->mono();
    auto surface = Surface::create(cx, cy, mono);
    if (surface && !mono) {
        // A new colour bitmap is opaque black.
        for (int y = 0; y < cy; ++y) {
            std::fill_n(surface->row(y), cx, 0xFF000000u);
        }
        surface->endDirectAccess(0, 0, cx, cy);
    }
    return addBitmap(surface, mono ? 1 : 32);
}

KXAPI HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE hSection,
                               DWORD offset)
{
    (void)offset;
    if (ppvBits != nullptr) {
        *ppvBits = nullptr;
    }
    if (pbmi == nullptr || pbmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) || hSection != nullptr ||
        usage != DIB_RGB_COLORS) {
        setLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const BITMAPINFOHEADER& h = pbmi->bmiHeader;
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biPlanes != 1 || h.biBitCount != 32) {
        setLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (h.biCompression == BI_BITFIELDS) {
        const auto* masks = reinterpret_cast<const DWORD*>(pbmi->bmiColors);
        if (masks[0] != 0x00FF0000u || masks[1] != 0x0000FF00u || masks[2] != 0x000000FFu) {
            setLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
    } else if (h.biCompression != BI_RGB) {
        setLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Lock lock(globalMutex());
    if (hdc != nullptr && !findDC(hdc)) {
        return nullptr;
    }
    const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    auto surface = Surface::createDib(h.biWidth, height, h.biHeight > 0);
    if (!surface) {
        setLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto bm = std::make_shared<Bitmap>();
    bm->kind = HandleKind::Bitmap;
    bm->surface = surface;
    bm->bitsPixel = 32;
    bm->dib = true;
    bm->dibHeader = h;
    bm->dibHeader.biSize = sizeof(BITMAPINFOHEADER);
    if (ppvBits != nullptr) {
        *ppvBits = surface->data();
    }
    return static_cast<HBITMAP>(toHandle(GdiTable::instance().add(bm)));
}

KXAPI LONG GetBitmapBits(HBITMAP hbit, LONG cb, LPVOID lpvBits)
{
    Lock lock(globalMutex());
    auto bm = GdiTable::instance().find<Bitmap>(hbit, HandleKind::Bitmap);
    if (!bm) {
        return 0;
    }
    const size_t total = bitmapBytes(*bm);
    if (lpvBits == nullptr) {
        return static_cast<LONG>(total);
    }
    if (cb <= 0) {
        return 0;
    }
    const size_t n = std::min(total, size_t(cb));
    if (bm->bitsPixel == 1) {
        std::vector<uint8_t> packed(total);
        packMono(*bm->surface, packed.data(), total);
        std::memcpy(lpvBits, packed.data(), n);
    } else {
        bm->surface->beginDirectAccess();
        std::memcpy(lpvBits, bm->surface->data(), n);
    }
    return static_cast<LONG>(n);
}

KXAPI LONG SetBitmapBits(HBITMAP hbm, DWORD cb, const void* pvBits)
{
    Lock lock(globalMutex());
    auto bm = GdiTable::instance().find<Bitmap>(hbm, HandleKind::Bitmap);
    if (!bm || bm->stock) {
        if (bm) {
            setLastError(ERROR_INVALID_HANDLE);
        }
        return 0;
    }
    if (pvBits == nullptr) {
        setLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const size_t total = bitmapBytes(*bm);
    const size_t n = std::min(total, size_t(cb));
    if (bm->bitsPixel == 1) {
        std::vector<uint8_t> packed(total, 0);
        packMono(*bm->surface, packed.data(), total);
        std::memcpy(packed.data(), pvBits, n);
        unpackMono(*bm->surface, packed.data(), total);
    } else {
        bm->surface->beginDirectAccess();
        std::memcpy(bm->surface->data(), pvBits, n);
        bm->surface->endDirectAccess(0, 0, bm->width(), bm->height());
    }
    return static_cast<LONG>(n);
}

KXAPI int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi, UINT usage)
{
    Lock lock(globalMutex());
    if (!findDC(hdc)) {
        return 0;
    }
    auto bm = GdiTable::instance().find<Bitmap>(hbm, HandleKind::Bitmap);
    if (!bm) {
        return 0;
    }
    if (lpbmi == nullptr || lpbmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) || usage != DIB_RGB_COLORS) {
        setLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    BITMAPINFOHEADER& h = lpbmi->bmiHeader;
    if (lpvBits == nullptr) {
        h.biWidth = bm->width();
        h.biHeight = bm->height();
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(bm->bitsPixel);
        h.biCompression = BI_RGB;
        h.biSizeImage = static_cast<DWORD>(bitmapBytes(*bm));
        return bm->height();
    }
    if (h.biBitCount != 32 || h.biWidth != bm->width()) {
        setLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int height = bm->height();
    const bool bottomUp = h.biHeight > 0;
    Surface& s = *bm->surface;
    s.beginDirectAccess();
    int copied = 0;
    auto* out = static_cast<uint8_t*>(lpvBits);
    for (UINT line = start; line < start + cLines && line < static_cast<UINT>(height); ++line) {
        const int y = bottomUp ? height - 1 - static_cast<int>(line) : static_cast<int>(line);
        std::memcpy(out + size_t(line - start) * size_t(s.width()) * 4, s.row(y), size_t(s.width()) * 4);
        ++copied;
    }
    return copied;
}
