// The drawing layer of the platform layer: device contexts, pens, brushes, fonts,
// bitmaps, regions and the drawing and raster operations, with the semantics of the
// Win32 graphics device interface (and of msimg32's AlphaBlend and TransparentBlt),
// written from their documented values and drawn with cairo.
//
// Pixels. Every colour surface is 32 bits per pixel, blue-green-red-alpha in memory
// (cairo's premultiplied ARGB32, the layout of a 32-bit DIB section). Monochrome
// bitmaps (1 bit per pixel) hold black and white only. Shapes and lines are drawn
// without antialiasing, with GDI's conventions: right and bottom edges of rectangles
// and ellipses are excluded, LineTo leaves out its end point. Text is antialiased.
// GDI drawing blends its opaque colours over the pixels, so a fully covered pixel of a
// 32-bit bitmap becomes opaque (alpha 255; Win32 would leave the alpha byte 0); raster
// operations (BitBlt ROPs) act on all 32 bits.
//
// Fonts come from fontconfig: a face that is installed is used; any other face falls
// back by its pitch and family to the installed sans-serif, serif or monospace face
// (DejaVu here). Heights follow LOGFONT: negative for the character height, positive
// for the cell height, 0 for the default (11 pixels).
//
// Handles are checked on every call: a deleted, stale or made-up handle, or one of
// another kind, fails (0, FALSE, null or GDI_ERROR as Win32 answers, with
// ERROR_INVALID_HANDLE) and never crashes. An object deleted while it is selected into
// a device context stays usable by that context until it is deselected (a bitmap
// selected into a context is not deleted: DeleteObject returns FALSE). Stock objects
// are never deleted.
//
// Threads: any thread may draw; one device context is meant for one thread at a time
// (calls are serialised, never torn).
#pragma once

#include "WinTypes.h"

// ---------------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------------
struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};
typedef BITMAP* LPBITMAP;
typedef BITMAP* PBITMAP;

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;   // positive: bottom-up rows; negative: top-down
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
typedef BITMAPINFOHEADER* LPBITMAPINFOHEADER;
typedef BITMAPINFOHEADER* PBITMAPINFOHEADER;

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
typedef BITMAPINFO* LPBITMAPINFO;
typedef BITMAPINFO* PBITMAPINFO;

struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
};

struct BLENDFUNCTION {
    BYTE BlendOp;
    BYTE BlendFlags;
    BYTE SourceConstantAlpha;
    BYTE AlphaFormat;
};
typedef BLENDFUNCTION* PBLENDFUNCTION;

struct LOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;
    COLORREF lopnColor;
};
typedef LOGPEN* LPLOGPEN;

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
};
typedef LOGBRUSH* LPLOGBRUSH;

#define LF_FACESIZE 32
struct LOGFONTW {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
};
struct LOGFONTA {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[LF_FACESIZE];
};
typedef LOGFONTW* LPLOGFONTW;
typedef LOGFONTA* LPLOGFONTA;

struct TEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
typedef TEXTMETRICW* LPTEXTMETRICW;

// ---------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------
#define CLR_INVALID 0xFFFFFFFFu
#define GDI_ERROR 0xFFFFFFFFu
#define HGDI_ERROR ((HANDLE)(LONG_PTR)-1)

// Raster operations
#define SRCCOPY 0x00CC0020u
#define SRCPAINT 0x00EE0086u
#define SRCAND 0x008800C6u
#define SRCINVERT 0x00660046u
#define SRCERASE 0x00440328u
#define NOTSRCCOPY 0x00330008u
#define NOTSRCERASE 0x001100A6u
#define MERGECOPY 0x00C000CAu
#define MERGEPAINT 0x00BB0226u
#define PATCOPY 0x00F00021u
#define PATPAINT 0x00FB0A09u
#define PATINVERT 0x005A0049u
#define DSTINVERT 0x00550009u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u
#define NOMIRRORBITMAP 0x80000000u
#define CAPTUREBLT 0x40000000u

// AlphaBlend
#define AC_SRC_OVER 0x00
#define AC_SRC_ALPHA 0x01

// Stock objects
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
#define DC_BRUSH 18
#define DC_PEN 19

// Object types
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_METADC 4
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_METAFILE 9
#define OBJ_MEMDC 10
#define OBJ_EXTPEN 11
#define OBJ_ENHMETADC 12
#define OBJ_ENHMETAFILE 13

// Pens
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define PS_STYLE_MASK 0x0000000F
#define PS_ENDCAP_ROUND 0x00000000
#define PS_ENDCAP_SQUARE 0x00000100
#define PS_ENDCAP_FLAT 0x00000200
#define PS_ENDCAP_MASK 0x00000F00
#define PS_JOIN_ROUND 0x00000000
#define PS_JOIN_BEVEL 0x00001000
#define PS_JOIN_MITER 0x00002000
#define PS_JOIN_MASK 0x0000F000
#define PS_COSMETIC 0x00000000
#define PS_GEOMETRIC 0x00010000
#define PS_TYPE_MASK 0x000F0000

// Brushes
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3

// Background modes, text alignment, text output
#define TRANSPARENT 1
#define OPAQUE 2
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

// Fonts
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_REGULAR 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_HEAVY 900
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define OEM_CHARSET 255
#define OUT_DEFAULT_PRECIS 0
#define OUT_STRING_PRECIS 1
#define OUT_CHARACTER_PRECIS 2
#define OUT_STROKE_PRECIS 3
#define OUT_TT_PRECIS 4
#define OUT_DEVICE_PRECIS 5
#define OUT_RASTER_PRECIS 6
#define OUT_TT_ONLY_PRECIS 7
#define OUT_OUTLINE_PRECIS 8
#define CLIP_DEFAULT_PRECIS 0
#define CLIP_CHARACTER_PRECIS 1
#define CLIP_STROKE_PRECIS 2
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5
#define CLEARTYPE_NATURAL_QUALITY 6
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50

// Bitmaps
#define BI_RGB 0
#define BI_BITFIELDS 3
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE

// Region complexity. (Win32's plain name ERROR for 0 is left out: it would clash with
// ordinary identifiers of the program; compare with RGN_ERROR.)
#define RGN_ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

// Paths and arcs
#define ALTERNATE 1
#define WINDING 2
#define AD_COUNTERCLOCKWISE 1
#define AD_CLOCKWISE 2

// Mapping (MM_TEXT only) and device capabilities
#define MM_TEXT 1
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMFONTS 22
#define NUMCOLORS 24
#define RASTERCAPS 38
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define COLORRES 108
#define DT_RASDISPLAY 1
#define RC_BITBLT 1
#define RC_STRETCHBLT 0x0800

// Mix modes of lines (R2_COPYPEN only is drawn; the others are kept and reported)
#define R2_BLACK 1
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_COPYPEN 13
#define R2_WHITE 16

// ---------------------------------------------------------------------------------
// Device contexts
// ---------------------------------------------------------------------------------
// A memory context starts with a 1 x 1 monochrome bitmap selected; hdc null makes one
// compatible with the screen.
KXAPI HDC CreateCompatibleDC(HDC hdc);
// Memory contexts only (window contexts go back with ReleaseDC / EndPaint).
KXAPI BOOL DeleteDC(HDC hdc);
KXAPI int SaveDC(HDC hdc);
// nSavedDC > 0: that level; < 0: relative to the current level.
KXAPI BOOL RestoreDC(HDC hdc, int nSavedDC);
// Returns the previously selected object of that kind; for a region (the clip) the
// region's complexity. A bitmap already selected into another context, or one of
// another depth than a memory context can take, is refused (null).
KXAPI HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);
KXAPI HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
KXAPI int GetDeviceCaps(HDC hdc, int index);
KXAPI BOOL GdiFlush();

KXAPI COLORREF SetTextColor(HDC hdc, COLORREF color);
KXAPI COLORREF GetTextColor(HDC hdc);
KXAPI COLORREF SetBkColor(HDC hdc, COLORREF color);
KXAPI COLORREF GetBkColor(HDC hdc);
KXAPI int SetBkMode(HDC hdc, int mode);
KXAPI int GetBkMode(HDC hdc);
KXAPI UINT SetTextAlign(HDC hdc, UINT align);
KXAPI UINT GetTextAlign(HDC hdc);
KXAPI COLORREF SetDCPenColor(HDC hdc, COLORREF color);
KXAPI COLORREF GetDCPenColor(HDC hdc);
KXAPI COLORREF SetDCBrushColor(HDC hdc, COLORREF color);
KXAPI COLORREF GetDCBrushColor(HDC hdc);
KXAPI int SetROP2(HDC hdc, int rop2);
KXAPI int GetROP2(HDC hdc);
KXAPI int SetPolyFillMode(HDC hdc, int mode);
KXAPI int GetPolyFillMode(HDC hdc);
KXAPI int SetArcDirection(HDC hdc, int dir);
KXAPI int GetArcDirection(HDC hdc);
KXAPI int SetStretchBltMode(HDC hdc, int mode);
KXAPI int GetStretchBltMode(HDC hdc);
KXAPI int SetMapMode(HDC hdc, int mode);   // MM_TEXT only
KXAPI int GetMapMode(HDC hdc);

// Logical to device: device = logical - window origin + viewport origin.
KXAPI BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
KXAPI BOOL GetViewportOrgEx(HDC hdc, LPPOINT lppt);
KXAPI BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
KXAPI BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
KXAPI BOOL GetWindowOrgEx(HDC hdc, LPPOINT lppt);
KXAPI BOOL OffsetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
KXAPI BOOL DPtoLP(HDC hdc, LPPOINT lppt, int c);
KXAPI BOOL LPtoDP(HDC hdc, LPPOINT lppt, int c);
KXAPI BOOL GetCurrentPositionEx(HDC hdc, LPPOINT lppt);

// Clipping (in device coordinates, as Win32 keeps it).
KXAPI int SelectClipRgn(HDC hdc, HRGN hrgn);
KXAPI int ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode);
KXAPI int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
KXAPI int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
// The bounding box of what can be drawn, in logical coordinates.
KXAPI int GetClipBox(HDC hdc, LPRECT lprect);
KXAPI int GetClipRgn(HDC hdc, HRGN hrgn);

// ---------------------------------------------------------------------------------
// Objects
// ---------------------------------------------------------------------------------
KXAPI HGDIOBJ GetStockObject(int i);
KXAPI BOOL DeleteObject(HGDIOBJ ho);
// BITMAP (or DIBSECTION for a DIB section), LOGPEN, LOGBRUSH, LOGFONTW; a null buffer
// asks for the size.
KXAPI int GetObjectW(HGDIOBJ h, int c, LPVOID pv);
KXAPI int GetObjectA(HGDIOBJ h, int c, LPVOID pv);
inline int GetObject(HGDIOBJ h, int c, LPVOID pv) { return GetObjectW(h, c, pv); }
KXAPI DWORD GetObjectType(HGDIOBJ h);

KXAPI HPEN CreatePen(int iStyle, int cWidth, COLORREF color);
KXAPI HPEN CreatePenIndirect(const LOGPEN* plpen);
KXAPI HBRUSH CreateSolidBrush(COLORREF color);
KXAPI HBRUSH CreateBrushIndirect(const LOGBRUSH* plbrush);
// A brush that tiles the bitmap (the bitmap is copied).
KXAPI HBRUSH CreatePatternBrush(HBITMAP hbm);
KXAPI HFONT CreateFontIndirectW(const LOGFONTW* lplf);
KXAPI HFONT CreateFontIndirectA(const LOGFONTA* lplf);
KXAPI HFONT CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                        DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision,
                        DWORD iClipPrecision, DWORD iQuality, DWORD iPitchAndFamily, LPCWSTR pszFaceName);

// ---------------------------------------------------------------------------------
// Bitmaps
// ---------------------------------------------------------------------------------
// 1 (monochrome) or 32 bits per pixel, one plane; lpBits (optional) in the layout of
// GetBitmapBits: rows top-down, each padded to 2 bytes.
KXAPI HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits);
// The format of the context's surface: 32 bits for a window or screen context and for
// a memory context holding a colour bitmap; monochrome for a memory context holding
// its initial 1 x 1 bitmap (as Win32 does).
KXAPI HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy);
// 32 bits per pixel, BI_RGB only; biHeight > 0 for bottom-up rows, < 0 for top-down.
// *ppvBits receives the pixel memory (width x 4 bytes per row), which the caller may
// read and write directly (call GdiFlush first; every drawing call here finishes
// before it returns). hSection must be null.
KXAPI HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE hSection,
                               DWORD offset);
// The bitmap's bytes in its own row order (a bottom-up DIB section gives its rows
// bottom-up); returns the number of bytes copied.
KXAPI LONG GetBitmapBits(HBITMAP hbit, LONG cb, LPVOID lpvBits);
KXAPI LONG SetBitmapBits(HBITMAP hbm, DWORD cb, const void* pvBits);
// Reads rows of a bitmap as a 32-bit DIB (lpvBits null: fills the header only).
KXAPI int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi,
                    UINT usage);

// ---------------------------------------------------------------------------------
// Lines, shapes and paths (current pen outlines, current brush fills)
// ---------------------------------------------------------------------------------
KXAPI BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt);
KXAPI BOOL LineTo(HDC hdc, int x, int y);
KXAPI BOOL Polyline(HDC hdc, const POINT* apt, int cpt);
KXAPI BOOL PolylineTo(HDC hdc, const POINT* apt, DWORD cpt);
KXAPI BOOL Polygon(HDC hdc, const POINT* apt, int cpt);
KXAPI BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
KXAPI BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height);
KXAPI BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
// Arcs run counter-clockwise (the default arc direction) from the radial through
// (x3, y3) to the radial through (x4, y4); the same point twice gives the whole outline.
KXAPI BOOL Arc(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
KXAPI BOOL Pie(HDC hdc, int left, int top, int right, int bottom, int xr1, int yr1, int xr2, int yr2);
// A line from the current position to the arc's start, then the arc; angles in
// degrees, counter-clockwise from the positive x axis (y pointing down on screen).
KXAPI BOOL AngleArc(HDC hdc, int x, int y, DWORD r, FLOAT StartAngle, FLOAT SweepAngle);
KXAPI BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color);
KXAPI COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
KXAPI COLORREF GetPixel(HDC hdc, int x, int y);
// Fills with the brush, without outline.
KXAPI BOOL FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr);
KXAPI BOOL PaintRgn(HDC hdc, HRGN hrgn);

// Between BeginPath and EndPath, MoveToEx, LineTo, Polyline, PolylineTo, Polygon,
// Rectangle, Ellipse, Arc, AngleArc and CloseFigure add to the path instead of drawing.
KXAPI BOOL BeginPath(HDC hdc);
KXAPI BOOL EndPath(HDC hdc);
KXAPI BOOL AbortPath(HDC hdc);
KXAPI BOOL CloseFigure(HDC hdc);
KXAPI BOOL StrokePath(HDC hdc);
KXAPI BOOL FillPath(HDC hdc);
KXAPI BOOL StrokeAndFillPath(HDC hdc);

// ---------------------------------------------------------------------------------
// Raster operations
// ---------------------------------------------------------------------------------
// Any ternary raster operation. Between a colour and a monochrome surface: colour to
// monochrome makes the pixels of the source's background colour white (1) and the
// others black (0); monochrome to colour paints 0 in the destination's text colour and
// 1 in its background colour.
KXAPI BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop);
// Nearest-pixel stretching; negative sizes mirror.
KXAPI BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                      int wSrc, int hSrc, DWORD rop);
KXAPI BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
// Premultiplied source over destination: with AC_SRC_ALPHA, dst = src * sca + dst *
// (1 - srcAlpha * sca), each channel saturating at 255; without it, a constant blend
// of sca. The source rectangle must lie inside the source surface and sizes must not
// be negative (else FALSE with ERROR_INVALID_PARAMETER); different sizes stretch.
KXAPI BOOL AlphaBlend(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc,
                      int xoriginSrc, int yoriginSrc, int wSrc, int hSrc, BLENDFUNCTION ftn);
// Copies the source pixels whose colour is not crTransparent; different sizes stretch.
KXAPI BOOL TransparentBlt(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc,
                          int xoriginSrc, int yoriginSrc, int wSrc, int hSrc, UINT crTransparent);

// ---------------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------------
KXAPI BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c);
KXAPI BOOL TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c);
// lpDx (character advances) is not supported and must be null.
KXAPI BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString, UINT c,
                       const INT* lpDx);
KXAPI BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl);
KXAPI BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl);
KXAPI BOOL GetTextMetricsW(HDC hdc, LPTEXTMETRICW lptm);
KXAPI int GetTextFaceW(HDC hdc, int c, LPWSTR lpName);

// ---------------------------------------------------------------------------------
// Regions (sets of rectangles, in the coordinates they were made in)
// ---------------------------------------------------------------------------------
KXAPI HRGN CreateRectRgn(int x1, int y1, int x2, int y2);
KXAPI HRGN CreateRectRgnIndirect(const RECT* lprect);
KXAPI BOOL SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom);
KXAPI int CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode);
KXAPI int OffsetRgn(HRGN hrgn, int x, int y);
KXAPI int GetRgnBox(HRGN hrgn, LPRECT lprc);
KXAPI BOOL PtInRegion(HRGN hrgn, int x, int y);
KXAPI BOOL RectInRegion(HRGN hrgn, const RECT* lprect);
KXAPI BOOL EqualRgn(HRGN hrgn1, HRGN hrgn2);
