#include "ControlTestHost.h"

#include "PngImage.h"

namespace {

const wchar_t* hostClass()
{
    static const wchar_t* name = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = DefWindowProcW;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        wc.lpszClassName = L"KxControlTestHost";
        RegisterClassExW(&wc);
        return L"KxControlTestHost";
    }();
    return name;
}

}  // namespace

Host::Host(int width, int height, DWORD style)
{
    INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
    _hwnd = CreateWindowExW(0, hostClass(), L"Controls", style, 40, 40, width, height, nullptr, nullptr, nullptr,
                            nullptr);
    SetWindowLongPtrW(_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Host::proc));
    kxRunUntilIdle(2000);
}

Host::~Host()
{
    if (IsWindow(_hwnd)) {
        SetWindowLongPtrW(_hwnd, GWLP_USERDATA, 0);
        DestroyWindow(_hwnd);
    }
    kxRunUntilIdle(1000);
}

HWND Host::add(const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w, int h, int id,
               DWORD exStyle)
{
    HWND c = CreateWindowExW(exStyle, cls, text, style | WS_CHILD | WS_VISIBLE, x, y, w, h, _hwnd,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    if (c != nullptr) {
        SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    }
    return c;
}

std::vector<Note> Host::only(UINT msg) const
{
    std::vector<Note> out;
    for (const Note& n : notes) {
        if (n.msg == msg) {
            out.push_back(n);
        }
    }
    return out;
}

int Host::commands(int id, WORD code) const
{
    int n = 0;
    for (const Note& e : notes) {
        if (e.msg == WM_COMMAND && LOWORD(e.wParam) == id && HIWORD(e.wParam) == code && e.lParam != 0) {
            ++n;
        }
    }
    return n;
}

LRESULT CALLBACK Host::proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<Host*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self != nullptr) {
        switch (msg) {
        case WM_COMMAND:
        case WM_INITMENU:
        case WM_INITMENUPOPUP:
        case WM_ENTERMENULOOP:
        case WM_EXITMENULOOP:
        case WM_SIZE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
            self->notes.push_back(Note{msg, wParam, lParam});
            break;
        case WM_HSCROLL: {
            Note n{msg, wParam, lParam};
            n.pos = SendMessageW(reinterpret_cast<HWND>(lParam), TBM_GETPOS, 0, 0);
            self->notes.push_back(n);
            break;
        }
        case WM_NOTIFY: {
            const auto* h = reinterpret_cast<const NMHDR*>(lParam);
            Note n{msg, wParam, lParam};
            n.code = h->code;
            if (h->code == LVN_ITEMCHANGED || h->code == LVN_ITEMCHANGING) {
                const auto* lv = reinterpret_cast<const NMLISTVIEW*>(lParam);
                n.item = lv->iItem;
                n.oldState = lv->uOldState;
                n.newState = lv->uNewState;
                n.changed = lv->uChanged;
            }
            self->notes.push_back(n);
            break;
        }
        default: break;
        }
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

Script::Script(std::vector<std::function<void()>> steps) : _steps(std::move(steps))
{
    kxSetIdleHook(&Script::hook, this);
}

Script::~Script()
{
    kxSetIdleHook(nullptr, nullptr);
}

void Script::hook(void* self)
{
    auto* s = static_cast<Script*>(self);
    if (s->_next < s->_steps.size()) {
        const size_t i = s->_next++;
        s->_steps[i]();
    }
}

void runScript(Script& s, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    while (!s.finished() && GetTickCount() - start < timeoutMs) {
        kxRunUntilIdle(100);
        kxRunFor(1);
    }
    kxRunUntilIdle(1000);
}

POINT toClient(HWND to, POINT screen)
{
    ScreenToClient(to, &screen);
    return screen;
}

POINT centre(const RECT& r)
{
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void clickScreen(HWND via, const RECT& r)
{
    const POINT p = toClient(via, centre(r));
    kxInjectClick(via, p.x, p.y);
}

std::vector<HWND> popupMenus()
{
    std::vector<HWND> out;
    EnumWindows(
        [](HWND h, LPARAM p) -> BOOL {
            wchar_t name[32] = {};
            GetClassNameW(h, name, 32);
            if (std::wstring(name) == KX_POPUPMENU_CLASS && IsWindowVisible(h)) {
                reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&out));
    return out;
}

std::string snapshot(HWND hwnd, const std::string& name)
{
    const std::string path = testFilePath(name + ".png");
    kxWriteWindowPng(hwnd, path.c_str());
    return path;
}
