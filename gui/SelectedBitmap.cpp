#include "gui/SelectedBitmap.h"

namespace korvex {

void deletePicture(HBITMAP& bitmap, HBITMAP& mask)
{
    if (bitmap != nullptr)
        DeleteObject(bitmap);
    if (mask != nullptr)
        DeleteObject(mask);
    bitmap = nullptr;
    mask = nullptr;
}

void drawThroughMask(HDC hdc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                     HBITMAP mask)
{
    HBITMAP work = CreateCompatibleBitmap(hdc, width, height);
    if (work == nullptr)
        return;
    {
        SelectedBitmap composed(hdc, work);
        SelectedBitmap maskSource(hdc, mask);
        BitBlt(composed.dc(), 0, 0, width, height, hdc, x, y, SRCCOPY);
        BitBlt(composed.dc(), 0, 0, width, height, source, sourceX, sourceY, SRCINVERT);
        BitBlt(composed.dc(), 0, 0, width, height, maskSource.dc(), sourceX, sourceY, SRCAND);
        BitBlt(composed.dc(), 0, 0, width, height, source, sourceX, sourceY, SRCINVERT);
        BitBlt(hdc, x, y, width, height, composed.dc(), 0, 0, SRCCOPY);
    }
    DeleteObject(work);
}

}  // namespace korvex
