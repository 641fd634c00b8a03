#include "ConfigTestSupport.h"

#include <kx/WindowTestAPI.h>

#include <gtest/gtest.h>

#include "runtime/KxMutexLocker.h"
#include "runtime/TextConversion.h"

namespace korvex::configtest {

void setUpToolkit() { mainwindowtest::setUpProgram(); }

std::wstring installedDescription() { return toWide(env("KX_DATA_DIR") + "/GUI/ZefConfiguration.xml"); }

std::vector<HWND> configurationWindows()
{
    std::vector<HWND> out;
    EnumWindows(
        [](HWND hwnd, LPARAM list) -> BOOL {
            wchar_t name[64] = {};
            wchar_t title[64] = {};
            GetClassNameW(hwnd, name, 64);
            GetWindowTextW(hwnd, title, 64);
            if (std::wstring(name) == L"KVXWindowClass" && std::wstring(title) == L"Zef Configuration")
                reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&out));
    return out;
}

HWND configurationWindow()
{
    const std::vector<HWND> windows = configurationWindows();
    return windows.size() == 1 ? windows[0] : nullptr;
}

HWND viewOf(HWND window)
{
    HWND child = window != nullptr ? GetWindow(window, GW_CHILD) : nullptr;
    return child != nullptr && GetWindow(child, GW_HWNDNEXT) == nullptr ? child : nullptr;
}

bool wheel(HWND view, Spot at, int notches)
{
    return kxInjectMouseWheel(view, at.x, at.y, notches * WHEEL_DELTA) && kxRunUntilIdle(5000);
}

bool drag(HWND view, Spot at, int pixelsDown)
{
    return kxInjectMouseButton(view, at.x, at.y, KX_MOUSE_LEFT, TRUE) &&
           kxInjectMouseMove(view, at.x, at.y + pixelsDown / 2) && kxInjectMouseMove(view, at.x, at.y + pixelsDown) &&
           kxInjectMouseButton(view, at.x, at.y + pixelsDown, KX_MOUSE_LEFT, FALSE) && kxRunUntilIdle(5000);
}

bool click(HWND view, Spot at) { return kxInjectClick(view, at.x, at.y) && kxRunUntilIdle(5000); }

bool runUntil(const std::function<bool()>& condition, int timeoutMs)
{
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > static_cast<DWORD>(timeoutMs))
            return condition();
        kxRunFor(10);
    }
    return true;
}

TableModel::TableModel() : values(2048, 0.0f) {}

void TableModel::setParameter(const Zuna::ParameterRef& parameter, float value)
{
    edits.emplace_back(parameter.number, value);
    if (parameter.number < values.size())
        values[parameter.number] = value;
}

void TableModel::onCTRLCommand(int32_t, const char* name, const wchar_t* value, int32_t)
{
    commands.push_back(std::string(name) + " " + toNarrow(value != nullptr ? value : L""));
}

void TableModel::removeView(Zuna::View* view)
{
    if (onRemove)
        onRemove();
    Zuna::Model::removeView(view);
}

size_t TableModel::viewCount()
{
    KxMutexLocker lock(_viewsMutex);
    return _views.size();
}

void TableModel::initView(Zuna::View* view)
{
    ++initialised;
    view->onModelParameters(Zuna::ParameterRange{0, 0xFFFF}, values.data(), static_cast<int32_t>(values.size()));
}

void TableModel::updateView(Zuna::View* view)
{
    ++updated;
    view->onModelParameters(Zuna::ParameterRange{0, 0xFFFF}, values.data(), static_cast<int32_t>(values.size()));
}

}  // namespace korvex::configtest
