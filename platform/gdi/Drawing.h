// Helpers shared by the drawing functions (lock held).
#pragma once

#include <windows.h>
#include <cairo.h>

#include "gdi/DeviceContext.h"

namespace korvex::gdi {

// Sets the brush as cairo source; false for a null brush (nothing to paint).
bool setBrushSource(cairo_t* cr, DeviceContext& dc, const Brush& brush);
// The colour the selected pen draws with, as the surface holds it.
COLORREF penColor(DeviceContext& dc);
// Fills the logical rectangle [left, right) x [top, bottom) with the brush.
void fillRect(DeviceContext& dc, cairo_t* cr, const Brush& brush, int left, int top, int right, int bottom);

}  // namespace korvex::gdi
