/*
 * Puts a player panel under the main window's existing content and lets a test work it as a user
 * would. The constructor shows the window, enlarges it and attaches the panel; without a window
 * both pointers stay null and the panel's methods must not be used. Queries and injected mouse
 * input find their target through control(), and each input ends with settle(), so the caller
 * reads the state after messages were handled.
 */
#include "PlayerHost.h"

#include <kx/WindowTestAPI.h>

#include <algorithm>
#include <cstdlib>

#include "DialogDriver.h"
#include "WindowTestSupport.h"
#include "app/windows/MIDIFilePlayerGUI.h"
#include "gui/MainWindow.h"
#include "gui/NativeSlider.h"

using korvex::samplerapp::MIDIFilePlayerGUI;

namespace windowtest {

namespace {

constexpr int kLabelId = 0x0FFFFFFF;

void settle()
{
    kxRunUntilIdle(2000);
}

}  // namespace

PlayerHost::PlayerHost()
{
    _window = showMainWindow();
    if (_window == nullptr)
        return;
    HWND hwnd = _window->getHWND();
    RECT outer{};
    RECT client{};
    GetWindowRect(hwnd, &outer);
    GetClientRect(hwnd, &client);
    const int strip = static_cast<int>(MIDIFilePlayerGUI::kHeight);
    const int width = std::max<int>(client.right, static_cast<int>(MIDIFilePlayerGUI::kWidth));
    // Outer width minus client width is the frame, which is kept around the wanted client width:
    // outer 616, client 600 and wanted 650 give 666.
    MoveWindow(hwnd, outer.left, outer.top, outer.right - outer.left - client.right + width,
               outer.bottom - outer.top + strip, TRUE);
    const char* data = std::getenv("KX_DATA_DIR");
    _panel = new MIDIFilePlayerGUI(_window, 0.0f, static_cast<float>(client.bottom), wide(data != nullptr ? data : ""));
    _window->setPlayerPanel(_panel);
    settle();
}

PlayerHost::~PlayerHost()
{
    closeMainWindow(_window);
}

HWND PlayerHost::control(int id) const
{
    // The slider's parent serves as the panel's window, and only its direct children are searched.
    HWND panel = GetParent(_panel->getSlider()->getHWND());
    for (HWND child = GetWindow(panel, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        auto* object = dynamic_cast<korvex::KVX::NativeControl*>(korvex::KVX::NativeBaseObject::fromHWND(child));
        if (object != nullptr && object->getId() == id)
            return child;
    }
    return nullptr;
}

bool PlayerHost::enabled(int id) const
{
    return IsWindowEnabled(control(id)) != FALSE;
}

std::wstring PlayerHost::label() const
{
    return textOf(control(kLabelId));
}

int PlayerHost::sliderValue() const
{
    return static_cast<int>(SendMessageW(control(MIDIFilePlayerGUI::kSliderId), TBM_GETPOS, 0, 0));
}

void PlayerHost::click(int id)
{
    HWND hwnd = control(id);
    RECT r{};
    GetClientRect(hwnd, &r);
    kxInjectClick(hwnd, r.right / 2, r.bottom / 2);
    settle();
}

void PlayerHost::dragSlider(int dx)
{
    HWND hwnd = control(MIDIFilePlayerGUI::kSliderId);
    RECT thumb{};
    SendMessageW(hwnd, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    const int x = (thumb.left + thumb.right) / 2;
    const int y = (thumb.top + thumb.bottom) / 2;
    kxInjectMouseButton(hwnd, x, y, KX_MOUSE_LEFT, TRUE);
    // Multiplying before dividing makes the fourth move land exactly on x + dx: a dx of 10 gives
    // 2, 5, 7, 10.
    for (int step = 1; step <= 4; ++step) {
        settle();
        kxInjectMouseMove(hwnd, x + dx * step / 4, y);
    }
    kxInjectMouseButton(hwnd, x + dx, y, KX_MOUSE_LEFT, FALSE);
    settle();
}

bool PlayerHost::chooseFile(const std::string& path)
{
    // The script must exist before the click, since its steps have to run while click() is still
    // handling messages.
    UserScript script({onDialog([name = wide(path)](HWND dialog) {
        return typeInto(dialog, edt1, name) && clickControl(dialog, IDOK);
    })});
    click(MIDIFilePlayerGUI::kChooseId);
    return script.finished() && !script.timedOut();
}

}  // namespace windowtest
