// What the configuration window's tests share: the toolkit set up as the program entry
// sets it up, a machine registry of the test's own naming the stand-in Zuna engine, the
// installed description of the configuration view, a model of the test's own, the
// window and its view found through the window system, and the injected input the
// view takes.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "MainWindowSupport.h"
#include "ZefConfigurationLayout.h"
#include "engine/ZunaModel.h"

namespace korvex::configtest {

// Once per process, as for the main window's tests: the instance handles and window
// classes, a machine registry in the test's home naming the stand-in Zuna engine and the
// data installation, and message boxes answered at once with OK.
void setUpToolkit();
using mainwindowtest::env;
// KX_DATA_DIR/GUI/ZefConfiguration.xml.
std::wstring installedDescription();

// The configuration windows that exist (class "KVXWindowClass", title "Zef
// Configuration"), and the one of them or null.
std::vector<HWND> configurationWindows();
HWND configurationWindow();
// The library's view: the window's only child, or null.
HWND viewOf(HWND window);

using zefconfiguration::Spot;

bool wheel(HWND view, Spot at, int notches);
bool drag(HWND view, Spot at, int pixelsDown);
bool click(HWND view, Spot at);

// Runs the message loop (timers included) until the condition holds or timeoutMs
// passes; the condition's last answer.
bool runUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

// A model as the configuration module is one: a table of 2048 values handed to every
// view (initView and updateView), what the views report recorded.
class TableModel : public Zuna::Model {
public:
    TableModel();
    void setParameter(const Zuna::ParameterRef& parameter, float value) override;
    void onCTRLCommand(int32_t tag, const char* name, const wchar_t* value, int32_t extra) override;
    void removeView(Zuna::View* view) override;

    size_t viewCount();

    std::vector<float> values;
    int initialised = 0;
    int updated = 0;
    std::vector<std::pair<int, float>> edits;
    std::vector<std::string> commands;
    // Called when a view leaves, before it is removed.
    std::function<void()> onRemove;

protected:
    void initView(Zuna::View* view) override;
    void updateView(Zuna::View* view) override;
};

}  // namespace korvex::configtest
