// Message boxes before the window system shows real ones: the caption and text go to
// standard error and the box answers with its default button, or with the answer a
// test has chosen.
#include "PlatformText.h"

#include <windows.h>
#include <kx/TestHooks.h>

#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

using namespace korvex::platform;

namespace {

struct LastBox {
    std::wstring caption;
    std::wstring text;
    UINT type = 0;
};

std::mutex g_mutex;
int g_answer = 0;
int g_count = 0;
LastBox* g_last = nullptr;

// The buttons of each button set, in order.
bool buttonsOf(UINT type, std::vector<int>& buttons)
{
    switch (type & MB_TYPEMASK) {
    case MB_OK: buttons = {IDOK}; return true;
    case MB_OKCANCEL: buttons = {IDOK, IDCANCEL}; return true;
    case MB_ABORTRETRYIGNORE: buttons = {IDABORT, IDRETRY, IDIGNORE}; return true;
    case MB_YESNOCANCEL: buttons = {IDYES, IDNO, IDCANCEL}; return true;
    case MB_YESNO: buttons = {IDYES, IDNO}; return true;
    case MB_RETRYCANCEL: buttons = {IDRETRY, IDCANCEL}; return true;
    case MB_CANCELTRYCONTINUE: buttons = {IDCANCEL, IDTRYAGAIN, IDCONTINUE}; return true;
    default: return false;
    }
}

const char* buttonName(int id)
{
    switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "Abort";
    case IDRETRY: return "Retry";
    case IDIGNORE: return "Ignore";
    case IDYES: return "Yes";
    case IDNO: return "No";
    case IDTRYAGAIN: return "Try Again";
    case IDCONTINUE: return "Continue";
    default: return "?";
    }
}

void writeAll(const std::string& text)
{
    for (size_t done = 0; done < text.size();) {
        ssize_t n = write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

void copyOut(const std::wstring& text, LPWSTR buffer, int size)
{
    if (buffer && size > 0)
        copyToBuffer(text, buffer, static_cast<size_t>(size));
}

} // namespace

KXAPI int MessageBoxW(HWND, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType)
{
    std::vector<int> buttons;
    if (!buttonsOf(uType, buttons)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t defaultIndex = (uType & MB_DEFMASK) >> 8;
    int answer = buttons[defaultIndex < buttons.size() ? defaultIndex : 0];
    std::wstring caption = lpCaption ? lpCaption : L"Error";
    std::wstring text = lpText ? lpText : L"";
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        for (int b : buttons)
            if (b == g_answer)
                answer = b;
        ++g_count;
        if (!g_last)
            g_last = new LastBox;
        g_last->caption = caption;
        g_last->text = text;
        g_last->type = uType;
    }
    writeAll("[message box] " + toUtf8(caption) + ": " + toUtf8(text) + " [" + buttonName(answer) + "]\n");
    return answer;
}

KXAPI int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    std::wstring text = fromUtf8(lpText), caption = fromUtf8(lpCaption);
    return MessageBoxW(hWnd, lpText ? text.c_str() : nullptr, lpCaption ? caption.c_str() : nullptr, uType);
}

KXAPI void kxSetMessageBoxAnswer(int answer)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_answer = answer;
}

KXAPI int kxGetMessageBoxCount()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_count;
}

KXAPI BOOL kxGetLastMessageBox(LPWSTR caption, int captionSize, LPWSTR text, int textSize, UINT* type)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_last)
        return FALSE;
    copyOut(g_last->caption, caption, captionSize);
    copyOut(g_last->text, text, textSize);
    if (type)
        *type = g_last->type;
    return TRUE;
}
