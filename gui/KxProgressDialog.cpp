#include "gui/KxProgressDialog.h"

#include "gui/Application.h"
#include "runtime/LogLine.h"

namespace korvex {

namespace {

constexpr const wchar_t* kClassName = L"korvexProgressDialog";
constexpr int kWidth = 400;
constexpr int kHeight = 150;
// Message handling is skipped on every call whose count is a multiple of this.
constexpr uint32_t kQuietEvery = 16;
// At most this many repaints, then this many messages of the progress window, per call.
constexpr int kMessagesPerLoop = 2;

bool g_classTried = false;

void registerClassOnce()
{
    if (g_classTried)
        return;
    g_classTried = true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = 0;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = getProgramInstance();
    wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    wc.hIconSm = LoadIconW(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = kClassName;
    if (RegisterClassExW(&wc) == 0)
        KX_LOG_E << "KxProgressDialog Window Registration Failed most probably already registered!";
}

HWND chooseOwner(HWND owner)
{
    if (owner == nullptr)
        owner = GetActiveWindow();
    if (owner == nullptr)
        owner = GetForegroundWindow();
    if (owner == nullptr)
        owner = GetDesktopWindow();
    return owner;
}

void setGuiFont(HWND control)
{
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
}

}  // namespace

KxProgressDialog::KxProgressDialog(const std::wstring& title, HWND owner, uint16_t rangeMax, bool cancellable)
    : _rangeMax(rangeMax), _cancellable(cancellable)
{
    InitCommonControls();
    registerClassOnce();
    _owner = chooseOwner(owner);

    RECT r{};
    GetWindowRect(_owner, &r);
    const int x = (r.left + r.right) / 2 - kWidth / 2;
    const int y = (r.top + r.bottom) / 2 - kHeight / 2;
    HINSTANCE instance = getProgramInstance();
    _window = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE, kClassName, title.c_str(), 0, x, y, kWidth,
                              kHeight, _owner, nullptr, instance, nullptr);

    _text = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 20, 20, 360, 17, _window, nullptr, instance,
                            nullptr);
    setGuiFont(_text);
    _bar = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, 20, 50, 360, 17, _window, nullptr,
                           instance, nullptr);
    SendMessageW(_bar, PBM_SETRANGE, 0, MAKELPARAM(0, _rangeMax));
    SendMessageW(_bar, PBM_SETSTEP, 1, 0);

    // The window's procedure is ours with or without the button, so that a close
    // request never destroys the window under the work that reports to it.
    _savedProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&KxProgressDialog::subclassProc)));
    SetWindowLongPtrW(_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    if (cancellable) {
        HWND button = CreateWindowExW(0, L"BUTTON", L"Cancel", WS_CHILD | WS_VISIBLE, 160, 80, 60, 20, _window,
                                      nullptr, instance, nullptr);
        setGuiFont(button);
        SetFocus(button);
    }

    ShowWindow(_window, SW_SHOWNORMAL);
    UpdateWindow(_window);
    EnableWindow(_owner, FALSE);
}

KxProgressDialog::~KxProgressDialog()
{
    EnableWindow(_owner, TRUE);
    SetForegroundWindow(_owner);
    if (IsWindow(_window)) {
        SetWindowLongPtrW(_window, GWLP_USERDATA, 0);
        DestroyWindow(_window);
    }
    UpdateWindow(_owner);
}

void KxProgressDialog::cancel()
{
    _cancelled = true;
}

bool KxProgressDialog::step(const std::wstring& text)
{
    ++_calls;
    SendMessageW(_bar, PBM_STEPIT, 0, 0);
    SetWindowTextW(_text, text.c_str());
    return progressed();
}

bool KxProgressDialog::setPosition(int position)
{
    ++_calls;
    SendMessageW(_bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
    return progressed();
}

bool KxProgressDialog::progressed()
{
    if (_calls % kQuietEvery != 0) {
        MSG msg{};
        for (int i = 0; i < kMessagesPerLoop && PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++i) {
            // The quit request comes whatever the range asked for; it belongs to the
            // program's own loop, so it goes back (and no more repaints are taken now).
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        for (int i = 0; i < kMessagesPerLoop && IsWindow(_window) &&
                        PeekMessageW(&msg, _window, 0, 0, PM_REMOVE);
             ++i) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return !_cancelled;
}

LRESULT CALLBACK KxProgressDialog::subclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<KxProgressDialog*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self == nullptr)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    // Without a Cancel button nothing cancels: the work always goes on.
    if ((message == WM_COMMAND || message == WM_CLOSE) && self->_cancellable)
        self->cancel();
    if (message == WM_CLOSE)
        return 0;
    return self->callWindowProc(hwnd, message, wParam, lParam);
}

LRESULT KxProgressDialog::callWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return CallWindowProcW(_savedProc, hwnd, message, wParam, lParam);
}

}  // namespace korvex
