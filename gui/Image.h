// A picture from a PNG file with float sizes, decoded like CBitmap (32-bit DIB
// section, bytes blue, green, red, alpha, rows bottom-up, colours premultiplied) and
// drawn through the blending functions it looks up in "msimg32.dll" at run time.
// Shared through the image cache (ImageManager); an image from the cache is given back
// with ImageManager::releaseImage, never deleted.
//
// Application thread only; the looked-up functions are process-wide and unlocked.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "gui/DrawContext.h"
#include "gui/PngStream.h"

namespace korvex::KVX {

class Image {
public:
    // Loads the file at once; one that cannot be loaded leaves an empty image.
    explicit Image(const std::wstring& path);
    virtual ~Image();

    // Draws into the rectangle (x, y, width, height) from the offset: blended with the
    // picture's alpha, or by the transparent colour when it has none. passOn is handed
    // on to drawAlphaBlend and means nothing here.
    virtual void draw(DrawContext& context, Rect rect, Point offset, int passOn = 0);
    // Blends at opacity 0 to 1 (constant alpha opacity x 255, truncated), per-pixel
    // alpha when the picture has it. Nothing when empty or without the blend function.
    virtual void drawAlphaBlend(DrawContext& context, Rect rect, Point offset, int passOn, float opacity);
    // Deletes the bitmap and the mask; width and height 0.
    virtual void dispose();
    // As CBitmap::loadPNG.
    virtual bool loadPNG(PngStream& stream);
    // Replaces the picture by the file's; false (and the image empty) when the file
    // cannot be read or its picture cannot be decoded.
    virtual bool load(const std::wstring& path);

    const std::wstring& getPath() const { return _path; }
    bool isLoaded() const { return _bitmap != nullptr; }
    HBITMAP getHBITMAP() const { return _bitmap; }
    float getWidth() const { return _width; }
    float getHeight() const { return _height; }
    // Four floats 0 to 255.
    void setTransparentColor(float red, float green, float blue, float alpha);
    // Copies the source's pixels that are not the colour: through the mask when there
    // is one, else with TransparentBlt, else through a mask made for the call.
    void drawTransparent(HDC hdc, Rect rect, Point offset, HDC source, int width, int height, HBITMAP mask,
                         COLORREF colour);
    static bool readFile(const std::wstring& path, std::vector<unsigned char>& data);

    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

private:
    std::wstring _path;
    float _width = 0;
    float _height = 0;
    float _transparentColour[4] = {255, 255, 255, 255};
    bool _noAlpha = true;
    HBITMAP _bitmap = nullptr;
    HBITMAP _mask = nullptr;
};

}  // namespace korvex::KVX
