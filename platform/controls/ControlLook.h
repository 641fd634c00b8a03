// The one look of the window system's controls, menus and dialogs: faces, edges,
// check boxes, arrows, focus rectangles, scroll bars and text, drawn through the
// public drawing functions on the device context given. Stateless; any thread.
#pragma once

#include <windows.h>

#include <string>

namespace korvex::controls::look {

// The font of controls that were given none (DEFAULT_GUI_FONT).
HFONT defaultFont();

void fillSys(HDC dc, const RECT& r, int sysColor);
void fillColor(HDC dc, const RECT& r, COLORREF color);
void frameColor(HDC dc, const RECT& r, COLORREF color);

// A push button's face: raised, or sunken while pushed; a default button gets a dark
// outer line. Returns the inner rectangle left for the content.
RECT buttonFace(HDC dc, RECT r, bool pushed, bool isDefault);
// The sunken edge of a field (edit, list, combo). Returns the inner rectangle.
RECT sunkenField(HDC dc, RECT r);
void focusRect(HDC dc, const RECT& r);
// A check box square of 13 x 13 pixels with its top-left at (x, y); state BST_*.
void checkBox(HDC dc, int x, int y, UINT state, bool enabled);
constexpr int kCheckBoxSize = 13;

enum class Arrow { Up, Down, Left, Right };
// A solid triangle centred in r.
void arrow(HDC dc, const RECT& r, Arrow direction, bool enabled);

// Text in the font and colour, transparent background; returns DrawText's height.
int text(HDC dc, HFONT font, const std::wstring& s, RECT r, UINT format, COLORREF color);
// Size of one line of text in the font ("Wg" height for an empty text).
SIZE textSize(HDC dc, HFONT font, const std::wstring& s);
// Line height of the font.
int lineHeight(HDC dc, HFONT font);

// A vertical scroll bar in r for a list showing `visible` of `total` rows from
// `first`. Parts for hit-testing:
enum class ScrollPart { None, LineUp, PageUp, Thumb, PageDown, LineDown };
void verticalScrollBar(HDC dc, const RECT& r, int first, int visible, int total, bool enabled);
ScrollPart scrollBarHit(const RECT& r, int first, int visible, int total, POINT pt);
// The thumb rectangle, and the first row that a thumb at top y would show.
RECT scrollThumb(const RECT& r, int first, int visible, int total);
int scrollFirstForThumbTop(const RECT& r, int thumbTop, int visible, int total);
constexpr int kScrollBarWidth = 17;

}  // namespace korvex::controls::look
