// A window-less widget that a ContainerPanel hosts, draws and feeds with mouse events.
// The panel owns its widgets and deletes them with itself.
//
// Points are in the panel's client coordinates; button is 0 (left), 1 (right) or
// 2 (middle); modifiers is a bit set: 2 shift, 4 control, 8 the first extra mouse button.
// Every operation is called on the application thread from the panel's window messages.
#pragma once

#include "gui/DrawContext.h"

namespace korvex::KVX {

class Widget {
public:
    virtual ~Widget() = default;
    // Two operations the panel never calls.
    virtual void unusedWidget2() {}
    virtual void unusedWidget3() {}
    // Asked after a press, a drag and a release: true has the panel repaint itself.
    virtual bool needsRedraw() = 0;
    virtual void draw(DrawContext& context) = 0;
    virtual bool contains(Point point) = 0;
    virtual void hover(Point point, int modifiers) = 0;
    virtual void mouseDown(Point point, int button, int modifiers) = 0;
    virtual void mouseUp(Point point, int button, int modifiers) = 0;
    virtual void drag(Point point, int button, int modifiers) = 0;
};

}  // namespace korvex::KVX
