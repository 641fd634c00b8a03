#include "gui/ContainerPanel.h"

#include <algorithm>

#include "gui/Application.h"
#include "gui/Image.h"
#include "gui/ImageManager.h"
#include "gui/NativeMenu.h"

namespace korvex::KVX {

namespace {

constexpr int kContainerPanelId = 0x0FFFFFFF;

ContainerPanel* panelOf(HWND hwnd) { return dynamic_cast<ContainerPanel*>(NativeBaseObject::fromHWND(hwnd)); }

Point pointOf(LPARAM lParam)
{
    return Point{static_cast<float>(GET_X_LPARAM(lParam)), static_cast<float>(GET_Y_LPARAM(lParam))};
}

int modifiersOf(WPARAM wParam)
{
    int modifiers = 0;
    if (wParam & MK_SHIFT)
        modifiers = 2;
    if (wParam & MK_XBUTTON1)
        modifiers += 8;
    if (wParam & MK_CONTROL)
        modifiers += 4;
    return modifiers;
}

}  // namespace

ContainerPanel::ContainerPanel(NativeOwned* parent, HWND parentWindow, Point position, Size size,
                               const std::wstring& name)
    : NativeControl(parent, position, size, name, kContainerPanelId)
{
    createControl(parentWindow, L"KVXContainerPanelClass", name, WS_CHILD | WS_VISIBLE,
                  Application::getDefaultExStyle(), false, 0, true);
    attachObject();
}

ContainerPanel::~ContainerPanel()
{
    releaseBackground();
    for (Widget* widget : _widgets)
        delete widget;
    _widgets.clear();
}

Image* ContainerPanel::getBackgroundImage() const
{
    // The cache deletes every image when it is destroyed (at shut-down): from then on the
    // panel has no picture, although it was given one.
    if (_backgroundImage == nullptr || ImageManager::getInstance() == nullptr)
        return nullptr;
    return _backgroundImage;
}

void ContainerPanel::releaseBackground()
{
    if (Image* image = getBackgroundImage())
        ImageManager::getInstance()->releaseImage(image);
    _backgroundImage = nullptr;
}

void ContainerPanel::paint(DrawContext& context, Rect)
{
    if (Image* background = getBackgroundImage()) {
        // The blend reads the same size from the picture as it writes: a picture smaller
        // than the panel is drawn at its own size, which it can give.
        Size size{std::min(_size.width, background->getWidth()), std::min(_size.height, background->getHeight())};
        context.drawImage(Point{0, 0}, size, background, Point{0, 0}, 1.0f);
    }
    for (Widget* widget : _widgets)
        widget->draw(context);
}

void ContainerPanel::addWidget(Widget* widget) { _widgets.push_back(widget); }

void ContainerPanel::removeWidget(Widget* widget)
{
    auto found = std::find(_widgets.begin(), _widgets.end(), widget);
    if (found == _widgets.end())
        return;
    _widgets.erase(found);
    if (_captured == widget)
        _captured = nullptr;
}

void ContainerPanel::hover(Point point, int modifiers)
{
    // Widget code may add, remove (and delete) widgets or destroy the window: the round
    // goes over the widgets as they were, skips one taken out meanwhile and ends once the
    // window has gone.
    CallScope scope(*this);
    const std::vector<Widget*> widgets = _widgets;
    for (Widget* widget : widgets) {
        if (!scope.alive())
            return;
        if (holds(widget) && widget->contains(point))
            widget->hover(point, modifiers);
    }
}

void ContainerPanel::mouseDown(Point point, int button, int modifiers)
{
    CallScope scope(*this);
    const std::vector<Widget*> widgets = _widgets;
    for (Widget* widget : widgets) {
        if (!holds(widget) || !widget->contains(point))
            continue;
        _captured = widget;
        widget->mouseDown(point, button, modifiers);
        redrawFor(widget);
        return;
    }
}

void ContainerPanel::mouseUp(Point point, int button, int modifiers)
{
    Widget* widget = _captured;
    if (widget == nullptr)
        return;
    CallScope scope(*this);
    widget->mouseUp(point, button, modifiers);
    redrawFor(widget);
    _captured = nullptr;
}

void ContainerPanel::drag(Point point, int button, int modifiers)
{
    Widget* widget = _captured;
    if (widget == nullptr)
        return;
    CallScope scope(*this);
    widget->drag(point, button, modifiers);
    redrawFor(widget);
}

bool ContainerPanel::holds(Widget* widget) const
{
    return std::find(_widgets.begin(), _widgets.end(), widget) != _widgets.end();
}

void ContainerPanel::redrawFor(Widget* widget)
{
    // A widget that took itself out during its event belongs to its remover, who may have
    // deleted it already: it is not asked.
    if (!isGoing() && holds(widget) && widget->needsRedraw())
        InvalidateRect(_hwnd, nullptr, TRUE);
}

void ContainerPanel::showPopupMenu(NativeMenu& menu, Point point) { menu.popup(this, point); }

void ContainerPanel::attach() { attachObject(); }

void ContainerPanel::setBackgroundImage(Image* image)
{
    // The panel holds one use of its picture: the one it replaces goes back to the cache.
    if (image != _backgroundImage)
        releaseBackground();
    _backgroundImage = image;
}

LRESULT CALLBACK ContainerPanel::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    ContainerPanel* panel = panelOf(hwnd);
    if (panel == nullptr)
        return DefWindowProcW(hwnd, message, wParam, lParam);

    switch (message) {
    case WM_MOUSEMOVE: {
        CallScope scope(*panel);
        int button = -1;
        if (wParam & MK_LBUTTON)
            button = 0;
        if (wParam & MK_RBUTTON)
            button = 1;
        if (wParam & MK_MBUTTON)
            button = 2;
        if (button < 0)
            panel->hover(pointOf(lParam), modifiersOf(wParam));
        else
            panel->drag(pointOf(lParam), button, modifiersOf(wParam));
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
        CallScope scope(*panel);
        // The button comes from the held buttons, not from the message.
        int button = 0;
        if (wParam & MK_RBUTTON)
            button = 1;
        if (wParam & MK_MBUTTON)
            button = 2;
        panel->mouseDown(pointOf(lParam), button, modifiersOf(wParam));
        return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
        CallScope scope(*panel);
        const int button = message == WM_LBUTTONUP ? 0 : message == WM_RBUTTONUP ? 1 : 2;
        panel->mouseUp(pointOf(lParam), button, modifiersOf(wParam));
        return 0;
    }
    case WM_DESTROY:
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        NativeOwned::destroyFromWindow(panel);
        break;
    case WM_PAINT:
        if (paintUpdate(hwnd, [panel](DrawContext& context, const RECT& update) {
                panel->paint(context, Rect{static_cast<float>(update.left), static_cast<float>(update.top),
                                           static_cast<float>(update.right - update.left),
                                           static_cast<float>(update.bottom - update.top)});
            }))
            return 0;
        break;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool ContainerPanel::registerWindowClass(HINSTANCE instance)
{
    return registerClassPair(instance, L"KVXContainerPanelClass", L"KVXContainerPanelClassBG",
                             &ContainerPanel::windowProc);
}

bool ContainerPanel::unregisterWindowClass(HINSTANCE instance)
{
    return unregisterClassPair(instance, L"KVXContainerPanelClass", L"KVXContainerPanelClassBG");
}

}  // namespace korvex::KVX
