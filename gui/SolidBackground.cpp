#include "gui/SolidBackground.h"

namespace korvex::KVX {

void SolidBackground::set(const float colour[4])
{
    for (int i = 0; i < 4; ++i)
        _colour[i] = colour[i];
    _set = true;
}

void SolidBackground::fill(DrawContext& context, const RECT& area) const
{
    if (!_set)
        return;
    HBRUSH brush = CreateSolidBrush(toCOLORREF(_colour[0], _colour[1], _colour[2]));
    FillRect(context.getHDC(), &area, brush);
    DeleteObject(brush);
}

}  // namespace korvex::KVX
