// Test fixtures for the panels and buttons: a shown toolkit window with one panel in
// it, pictures of windows read pixel by pixel, PNG pictures made for a test, and a
// listener that logs its calls.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "ToolkitTest.h"
#include "gui/KVXButtonListener.h"
#include "gui/Panel.h"
#include "gui/Window.h"
#include "kx/WindowPresenter.h"

// A toolkit window (composited, as every toolkit window) at the top-left of the screen
// with a panel at (10, 10). The native window owns both objects: once destroyed, the
// pointers are gone.
class PanelHost {
public:
    explicit PanelHost(korvex::KVX::Size panelSize = {260, 150}, korvex::KVX::Size windowSize = {300, 200});
    ~PanelHost();
    PanelHost(const PanelHost&) = delete;
    PanelHost& operator=(const PanelHost&) = delete;

    HWND windowHwnd() const { return _windowHwnd; }
    korvex::KVX::Window* window() const { return _window; }
    HWND panelHwnd() const { return _panelHwnd; }
    korvex::KVX::Panel* panel() const { return _panel; }
    bool alive() const { return !_destroyed && IsWindow(_windowHwnd) != FALSE; }
    // Destroys the window (and everything in it) now; also from inside a listener.
    void destroy();

private:
    HWND _windowHwnd = nullptr;
    bool _destroyed = false;
    HWND _panelHwnd = nullptr;
    korvex::KVX::Window* _window = nullptr;
    korvex::KVX::Panel* _panel = nullptr;
};

// The window's current pixels (window coordinates), row by row.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<DWORD> pixels;
    DWORD at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // How many pixels differ by more than tolerance in any channel.
    int differences(const Picture& other, int tolerance = 0) const;
};
Picture pictureOf(HWND hwnd);
// Writes the window's picture to a file of the test's home folder, to look at.
void keepPicture(HWND hwnd, const std::string& name);

// A PNG file of the test's home folder: the picture filled with one straight
// (not premultiplied) colour, an optional inner block of a second colour.
struct PngBlock {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    BYTE red = 0, green = 0, blue = 0, alpha = 0;
};
std::wstring writePicturePng(const std::string& name, int width, int height, const PngBlock& fill,
                             const PngBlock* block = nullptr);

// Channel distance of two colours (the largest of the three).
int colourDistance(DWORD a, DWORD b);

// One listener call: the listener's tag and the control id it was given.
struct Press {
    int listener;
    int controlId;
    bool operator==(const Press& other) const { return listener == other.listener && controlId == other.controlId; }
};

// Logs each buttonPressed to a shared log, then runs `then`.
class PressLog : public korvex::KVX::KVXButtonListener {
public:
    PressLog(std::vector<Press>& log, int tag) : _log(log), _tag(tag) {}
    void buttonPressed(int controlId) override
    {
        _log.push_back(Press{_tag, controlId});
        if (then)
            then();
    }
    std::function<void()> then;

private:
    std::vector<Press>& _log;
    int _tag;
};

void settle();
