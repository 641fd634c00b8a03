// MessageBoxW/A: a modal dialog when someone can answer it, else the box's default
// answer at once; in both cases a line on standard error, and the record that tests
// read.
#include <windows.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <kx/TestHooks.h>
#include <kx/WindowPresenter.h>

#include "dialogs/MessageBoxWindow.h"
#include "posix/PlatformText.h"
#include "window/ThreadQueue.h"

using namespace korvex::dialogs;
using korvex::platform::copyToBuffer;
using korvex::platform::fromUtf8;
using korvex::platform::toUtf8;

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

void writeAll(const std::string& text)
{
    for (size_t done = 0; done < text.size();) {
        ssize_t n = write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (n <= 0) {
            return;
        }
        done += static_cast<size_t>(n);
    }
}

void copyOut(const std::wstring& text, LPWSTR buffer, int size)
{
    if (buffer != nullptr && size > 0) {
        copyToBuffer(text, buffer, static_cast<size_t>(size));
    }
}

// Whether a box shown on this thread can be answered: on a display a user can; with
// the headless presenter only a test that acts from the thread's idle hook can (and
// not while that hook itself is running, since it is not called again meanwhile).
bool someoneCanAnswer()
{
    if (std::strcmp(kxGetPresenterName(), "headless") != 0) {
        return true;
    }
    korvex::win::LockedQueue q;
    return q->idleHook != nullptr && !q->inIdleHook;
}

}  // namespace

KXAPI int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType)
{
    std::vector<int> buttons;
    if (!messageBoxButtons(uType, buttons)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (hWnd != nullptr && !IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const std::wstring caption = lpCaption != nullptr ? lpCaption : L"Error";
    const std::wstring text = lpText != nullptr ? lpText : L"";
    int answer = messageBoxDefault(uType, buttons);
    bool chosen = false;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_answer != 0) {
            chosen = true;
            for (int b : buttons) {
                if (b == g_answer) {
                    answer = b;
                }
            }
        }
        ++g_count;
        if (g_last == nullptr) {
            g_last = new LastBox;
        }
        g_last->caption = caption;
        g_last->text = text;
        g_last->type = uType;
    }
    if (!chosen && someoneCanAnswer()) {
        answer = runMessageBoxWindow(hWnd, text, caption, uType);
        if (answer == 0) {
            return 0;
        }
    }
    writeAll("[message box] " + toUtf8(caption) + ": " + toUtf8(text) + " [" + toUtf8(messageBoxButtonText(answer)) +
             "]\n");
    return answer;
}

KXAPI int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    const std::wstring text = fromUtf8(lpText);
    const std::wstring caption = fromUtf8(lpCaption);
    return MessageBoxW(hWnd, lpText != nullptr ? text.c_str() : nullptr, lpCaption != nullptr ? caption.c_str() : nullptr,
                       uType);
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
    if (g_last == nullptr) {
        return FALSE;
    }
    copyOut(g_last->caption, caption, captionSize);
    copyOut(g_last->text, text, textSize);
    if (type != nullptr) {
        *type = g_last->type;
    }
    return TRUE;
}
