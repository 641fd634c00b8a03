/*
 * Turns user actions into steps that a UserScript tries again until they return true. The render
 * dialog is modal and runs inside its constructor, so runRenderDialog starts the script first and
 * then constructs the dialog, which the steps close from within. Steps find their dialog anew on
 * each try through the active window, so no handle has to be kept between them.
 */
#include "RenderDriver.h"

#include <cwchar>

#include "WindowTestSupport.h"
#include "app/windows/RenderOffline.h"
#include "app/windows/RenderOfflineTemplate.h"
#include "gui/Window.h"

namespace windowtest {

HWND renderDialog()
{
    HWND active = GetActiveWindow();
    // While a file dialog, message box or progress window is active this gives null, so steps for
    // the render dialog wait.
    return active != nullptr && textOf(active) == L"Render Offline" ? active : nullptr;
}

UserScript::Step onRender(std::function<bool(HWND)> step)
{
    return [step = std::move(step)] {
        HWND dialog = renderDialog();
        return dialog != nullptr && step(dialog);
    };
}

UserScript::Step clickRender(int id)
{
    return onRender([id](HWND dialog) { return clickControl(dialog, id); });
}

UserScript::Step typeFileName(const std::string& path)
{
    // The path is converted and kept in the step, because the caller's string may be gone when it
    // runs.
    return onDialog([name = wide(path)](HWND dialog) { return typeInto(dialog, edt1, name) && clickControl(dialog, IDOK); });
}

UserScript::Step closeRender()
{
    return onRender([](HWND dialog) { return PostMessageW(dialog, WM_CLOSE, 0, 0) != FALSE; });
}

std::vector<UserScript::Step> chooseFiles(const std::string& midi, const std::string& wav)
{
    return {clickRender(korvex::samplerapp::kRenderChooseMidi), typeFileName(midi),
            clickRender(korvex::samplerapp::kRenderChooseAudio), typeFileName(wav)};
}

std::vector<UserScript::Step> operator+(std::vector<UserScript::Step> a, const std::vector<UserScript::Step>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

bool renderEnabled(HWND dialog)
{
    return IsWindowEnabled(GetDlgItem(dialog, korvex::samplerapp::kRenderStart)) != FALSE;
}

std::wstring labelText(HWND dialog, int id)
{
    return textOf(GetDlgItem(dialog, id));
}

HWND childOfClass(HWND parent, const wchar_t* className)
{
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[64] = {};
        GetClassNameW(child, name, 64);
        // Window class names do not depend on case, so the comparison ignores it.
        if (wcscasecmp(name, className) == 0)
            return child;
    }
    return nullptr;
}

bool runRenderDialog(std::vector<UserScript::Step> steps, DWORD limitMs)
{
    auto* owner = new korvex::KVX::Window(korvex::KVX::Point{40, 40}, korvex::KVX::Size{600, 450}, 0, 0, L"Owner",
                                          L"owner");
    owner->show(true);
    HWND ownerHwnd = owner->getHWND();
    bool done = false;
    {
        UserScript script(std::move(steps), IDOK, limitMs);
        // The constructor returns once the dialog has closed; without a step that closes it, only
        // the script's time limit is left.
        delete new korvex::samplerapp::RenderOffline(ownerHwnd);
        done = script.finished() && !script.timedOut();
    }
    DestroyWindow(ownerHwnd);
    return done;
}

}  // namespace windowtest
