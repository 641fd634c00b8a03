// A record of the messages that test windows receive, in order.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

struct LoggedMessage {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

class MessageLog {
public:
    static MessageLog& get()
    {
        static MessageLog log;
        return log;
    }
    void clear() { entries.clear(); }
    void add(HWND h, UINT m, WPARAM w, LPARAM l) { entries.push_back({h, m, w, l}); }
    // Messages of one kind, in order.
    std::vector<LoggedMessage> only(UINT m) const
    {
        std::vector<LoggedMessage> out;
        for (const auto& e : entries) {
            if (e.msg == m) {
                out.push_back(e);
            }
        }
        return out;
    }
    std::vector<UINT> messagesOf(HWND h) const
    {
        std::vector<UINT> out;
        for (const auto& e : entries) {
            if (e.hwnd == h) {
                out.push_back(e.msg);
            }
        }
        return out;
    }
    // Position of the first (hwnd, msg), or -1.
    int indexOf(HWND h, UINT m) const
    {
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].hwnd == h && entries[i].msg == m) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    std::vector<LoggedMessage> entries;
};

// A window procedure that logs everything and leaves the rest to DefWindowProc.
inline LRESULT CALLBACK loggingProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    MessageLog::get().add(h, m, w, l);
    return DefWindowProcW(h, m, w, l);
}

// Registers a class once per process; returns its name.
inline const wchar_t* testClass(const wchar_t* name, WNDPROC proc = loggingProc, UINT style = 0,
                                HBRUSH background = nullptr, HCURSOR cursor = nullptr)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = background;
    wc.hCursor = cursor;
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
    return name;
}

// Dispatches what is waiting on the calling thread (without waiting).
inline void pump()
{
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            break;
        }
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}
