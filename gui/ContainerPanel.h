// A child window (class "KVXContainerPanelClass") that hosts window-less widgets: it
// draws a background image and the widgets, and turns the mouse messages of its window
// into widget events. The widget that received the last press is the captured one: the
// drags and the release that follow go to it alone, wherever the pointer is over the
// panel. The capture is the toolkit's only; the panel does not take the Windows mouse
// capture, so a release outside the panel is not seen.
//
// Owned by its native window: WM_DESTROY deletes the object, which deletes its widgets
// and gives its background image back to the image cache. Its destructor never
// destroys the window. Application thread only; widget code runs from the panel's
// window messages (or the event operations below) and may add widgets, take widgets out
// (itself included, and then delete them) and destroy the window (the object then goes
// when the message or operation returns).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "gui/NativeControl.h"
#include "gui/Widget.h"

namespace korvex::KVX {

class Image;
class NativeMenu;

class ContainerPanel : public NativeControl {
public:
    // Makes the panel's window (as Panel does) with control id 0x0FFFFFFF.
    ContainerPanel(NativeOwned* parent, HWND parentWindow, Point position, Size size, const std::wstring& name);
    ~ContainerPanel() override;

    // Draws the background image into (0, 0) and the stored size (the image's own size
    // where that is smaller), at full opacity, then every widget in list order. The
    // update rectangle (x, y, width, height) is not used.
    virtual void paint(DrawContext& context, Rect update);
    // Appends; the panel owns the widget from now on.
    virtual void addWidget(Widget* widget);
    // Takes the first entry equal to the widget out of the list, without deleting it; a
    // captured widget is let go. A widget not in the list changes nothing.
    virtual void removeWidget(Widget* widget);
    // Every widget containing the point hovers, in list order.
    virtual void hover(Point point, int modifiers);
    // The first widget containing the point is captured and gets the press; nothing
    // under the point leaves the capture as it was.
    virtual void mouseDown(Point point, int button, int modifiers);
    // The captured widget gets the release and is let go; without one nothing happens.
    virtual void mouseUp(Point point, int button, int modifiers);
    // The captured widget gets the drag; without one nothing happens.
    virtual void drag(Point point, int button, int modifiers);
    virtual void unusedContainer21(int, int, int) {}
    virtual void unusedContainer22(int) {}
    // Pops the menu up at the point of this panel and waits for the user.
    virtual void showPopupMenu(NativeMenu& menu, Point point);
    // Stores the object in the native window's user data again.
    virtual void attach();

    // The image belongs to the image cache; the panel holds one use of it and gives it
    // back when destroyed or when another image replaces it.
    void setBackgroundImage(Image* image);
    // Null once the image cache has been destroyed (it deleted its images then).
    Image* getBackgroundImage() const;
    Widget* getCapturedWidget() const { return _captured; }
    const std::vector<Widget*>& getWidgets() const { return _widgets; }

    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static bool registerWindowClass(HINSTANCE instance);
    static bool unregisterWindowClass(HINSTANCE instance);

private:
    bool holds(Widget* widget) const;
    // Repaints the whole panel when the widget, still in the list after its event, asks
    // for it (and the window has not gone meanwhile).
    void redrawFor(Widget* widget);
    // Gives the background image back to the cache, if the cache still exists.
    void releaseBackground();

    std::vector<Widget*> _widgets;
    Widget* _captured = nullptr;
    Image* _backgroundImage = nullptr;
};

}  // namespace korvex::KVX
