#include "app/windows/ButtonStrip.h"

#include <utility>

#include "gui/NativeButtonBitmap.h"
#include "gui/NativeStaticText.h"
#include "gui/Panel.h"
#include "gui/Window.h"

namespace korvex {

namespace {

constexpr int kLabelId = 0x0FFFFFFF;

}  // namespace

ButtonStrip::ButtonStrip(KVX::Window* mainWindow, float x, float y, float width, const std::wstring& dataFolder)
    : _mainWindow(mainWindow),
      _panel(new KVX::Panel(mainWindow, mainWindow->getContainerHWND(), KVX::Point{x, y}, KVX::Size{width, kHeight},
                            0, L"panelname")),
      _pictures(dataFolder + L"/GUI/")
{
}

void ButtonStrip::buttonPressed(int controlId)
{
    for (const Action& action : _actions)
        if (action.id == controlId) {
            // An action may run a dialog's message loop, in which the main window can be
            // closed: its deletion, and with it the strip's, waits until the action has
            // returned, and the strip is not touched after the scope ends.
            KVX::NativeOwned::CallScope window(*_mainWindow);
            action.run();
            return;
        }
}

KVX::NativeButtonBitmap* ButtonStrip::addButton(int index, int id, const wchar_t* picture, bool enabled,
                                                std::function<void()> action)
{
    _actions.push_back({id, std::move(action)});
    auto* button = new KVX::NativeButtonBitmap(_mainWindow, panelWindow(), KVX::Point{buttonLeft(index), kButtonTop},
                                               KVX::Size{kButtonSize, kButtonSize}, L"", false, L"Push", id,
                                               _pictures + picture);
    button->addListener(this);
    if (!enabled)
        button->setEnabled(false);
    return button;
}

KVX::NativeStaticText* ButtonStrip::addFileLabel(float x)
{
    return new KVX::NativeStaticText(_mainWindow, panelWindow(), KVX::Point{x, 10.0f}, KVX::Size{175.0f, 20.0f},
                                     kNoFile, L"Label", kLabelId);
}

HWND ButtonStrip::panelWindow() const
{
    return _panel->getHWND();
}

}  // namespace korvex
