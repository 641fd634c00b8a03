#include "gui/Image.h"

#include "gui/PngDecoder.h"
#include "gui/SelectedBitmap.h"
#include "runtime/TextConversion.h"

namespace korvex::KVX {

namespace {

typedef BOOL (*AlphaBlendFunction)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);
typedef BOOL (*TransparentBltFunction)(HDC, int, int, int, int, HDC, int, int, int, int, UINT);

// Looked up by the first images and then shared by all.
AlphaBlendFunction alphaBlendFunction = nullptr;
TransparentBltFunction transparentBltFunction = nullptr;
// That system's blend reads a DIB section badly: blend from a plain copy there.
bool blendFromCopy = false;

void lookUpBlendFunctions()
{
    if (transparentBltFunction != nullptr)
        return;
    HMODULE library = LoadLibraryW(L"msimg32.dll");
    if (library == nullptr)
        return;
    alphaBlendFunction = reinterpret_cast<AlphaBlendFunction>(GetProcAddress(library, "AlphaBlend"));
    OSVERSIONINFOEXW version{};
    version.dwOSVersionInfoSize = sizeof(version);
    if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version)))
        return;
    blendFromCopy = version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion == 4 &&
                    version.dwMinorVersion == 10;
    if (version.dwPlatformId >= VER_PLATFORM_WIN32_NT)
        transparentBltFunction =
            reinterpret_cast<TransparentBltFunction>(GetProcAddress(library, "TransparentBlt"));
}

int truncated(float value) { return static_cast<int>(value); }

// A rectangle and a source position as GDI takes them.
struct Placement {
    int x, y, width, height, sourceX, sourceY;
};

Placement placed(Rect rect, Point offset)
{
    return {truncated(rect.x),     truncated(rect.y),     truncated(rect.width),
            truncated(rect.height), truncated(offset.x), truncated(offset.y)};
}

}  // namespace

Image::Image(const std::wstring& path) : _path(path)
{
    lookUpBlendFunctions();
    load(path);
}

Image::~Image() { deletePicture(_bitmap, _mask); }

void Image::draw(DrawContext& context, Rect rect, Point offset, int passOn)
{
    if (_bitmap == nullptr)
        return;
    if (!_noAlpha) {
        drawAlphaBlend(context, rect, offset, passOn, 1.0f);
        return;
    }
    HDC hdc = context.getHDC();
    SelectedBitmap source(hdc, _bitmap);
    const COLORREF colour = RGB(static_cast<BYTE>(_transparentColour[0]), static_cast<BYTE>(_transparentColour[1]),
                                static_cast<BYTE>(_transparentColour[2]));
    drawTransparent(hdc, rect, offset, source.dc(), truncated(_width), truncated(_height), nullptr, colour);
}

void Image::drawAlphaBlend(DrawContext& context, Rect rect, Point offset, int /*passOn*/, float opacity)
{
    if (_bitmap == nullptr || alphaBlendFunction == nullptr)
        return;
    HDC hdc = context.getHDC();
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(opacity * 255.0f),
                              static_cast<BYTE>(_noAlpha ? 0 : AC_SRC_ALPHA)};
    const auto [x, y, width, height, sourceX, sourceY] = placed(rect, offset);
    SelectedBitmap source(hdc, _bitmap);
    if (!blendFromCopy) {
        alphaBlendFunction(hdc, x, y, width, height, source.dc(), sourceX, sourceY, width, height, blend);
        return;
    }
    const int pictureWidth = truncated(_width);
    const int pictureHeight = truncated(_height);
    HBITMAP copy = CreateCompatibleBitmap(hdc, pictureWidth, pictureHeight);
    if (copy == nullptr)
        return;
    {
        SelectedBitmap copied(hdc, copy);
        BitBlt(copied.dc(), 0, 0, pictureWidth, pictureHeight, source.dc(), 0, 0, SRCCOPY);
        alphaBlendFunction(hdc, x, y, width, height, copied.dc(), sourceX, sourceY, width, height, blend);
    }
    DeleteObject(copy);
}

void Image::dispose()
{
    deletePicture(_bitmap, _mask);
    _width = 0;
    _height = 0;
    _noAlpha = false;
}

bool Image::loadPNG(PngStream& stream)
{
    // A picture decoded over another replaces it.
    dispose();
    PngPicture picture;
    const bool decoded = PngDecoder::decode(stream, picture);
    _bitmap = picture.bitmap;
    _width = static_cast<float>(picture.width);
    _height = static_cast<float>(picture.height);
    _noAlpha = false;
    return decoded;
}

bool Image::load(const std::wstring& path)
{
    dispose();
    std::vector<unsigned char> data;
    if (!readFile(path, data))
        return false;
    PngStream stream = PngDecoder::streamOver(data);
    return loadPNG(stream);
}

void Image::setTransparentColor(float red, float green, float blue, float alpha)
{
    _transparentColour[0] = red;
    _transparentColour[1] = green;
    _transparentColour[2] = blue;
    _transparentColour[3] = alpha;
}

void Image::drawTransparent(HDC hdc, Rect rect, Point offset, HDC source, int /*width*/, int /*height*/,
                            HBITMAP mask, COLORREF colour)
{
    const auto [x, y, width, height, sourceX, sourceY] = placed(rect, offset);
    if (mask != nullptr) {
        drawThroughMask(hdc, x, y, width, height, source, sourceX, sourceY, mask);
        return;
    }
    if (transparentBltFunction != nullptr) {
        transparentBltFunction(hdc, x, y, width, height, source, sourceX, sourceY, width, height, colour);
        return;
    }
    // A mask made for this call: 1 where the source has the transparent colour.
    HBITMAP madeMask = CreateBitmap(width, height, 1, 1, nullptr);
    if (madeMask == nullptr)
        return;
    {
        SelectedBitmap maskDc(hdc, madeMask);
        const COLORREF sourceBackground = SetBkColor(source, colour);
        BitBlt(maskDc.dc(), 0, 0, width, height, source, sourceX, sourceY, SRCCOPY);
        SetBkColor(source, sourceBackground);
        const COLORREF oldText = SetTextColor(hdc, RGB(0, 0, 0));
        const COLORREF oldBackground = SetBkColor(hdc, RGB(255, 255, 255));
        BitBlt(hdc, x, y, width, height, source, sourceX, sourceY, SRCINVERT);
        BitBlt(hdc, x, y, width, height, maskDc.dc(), 0, 0, SRCAND);
        BitBlt(hdc, x, y, width, height, source, sourceX, sourceY, SRCINVERT);
        SetTextColor(hdc, oldText);
        SetBkColor(hdc, oldBackground);
    }
    DeleteObject(madeMask);
}

bool Image::readFile(const std::wstring& path, std::vector<unsigned char>& data)
{
    return PngDecoder::readFile(toNarrow(path), data);
}

}  // namespace korvex::KVX
