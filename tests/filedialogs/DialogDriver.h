// Driving the file dialogs as a user would: a script of steps that the thread's idle
// hook runs while a dialog's modal loop waits, and the clicks, keys and choices a step
// makes through the window system's input injection.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// Steps run one at a time from the idle hook, each after the loop has handled what the
// step before injected. A step returns false when what it needs is not there yet (a
// dialog still to come); it is tried again a little later. Message boxes that come up
// meanwhile are answered by a click on the chosen button. When the script has not finished
// within its time limit, every dialog is closed so the call under test returns.
class UserScript {
public:
    using Step = std::function<bool()>;
    explicit UserScript(std::vector<Step> steps, int boxAnswer = IDOK, DWORD limitMs = 15000);
    ~UserScript();
    UserScript(const UserScript&) = delete;
    UserScript& operator=(const UserScript&) = delete;

    bool finished() const { return _next >= _steps.size(); }
    bool timedOut() const { return _timedOut; }
    size_t stepsDone() const { return _next; }
    // Message boxes answered by a click.
    int boxesClicked() const { return _boxesClicked; }
    // The answer for the message boxes from now on.
    void answerBoxesWith(int id);

private:
    static void onIdle(void* self);
    void run();
    bool answerBox();

    std::vector<Step> _steps;
    size_t _next = 0;
    int _boxAnswer;
    DWORD _start;
    DWORD _limit;
    bool _timedOut = false;
    int _boxesClicked = 0;
    HWND _lastBox = nullptr;
    UINT_PTR _timer = 0;
};

// The active window when it is a file dialog or a folder chooser (it has the list).
HWND activeFileDialog();
// A step that waits until a file dialog or folder chooser is the active window, then
// does step with it.
UserScript::Step onDialog(std::function<bool(HWND dlg)> step);
std::wstring windowText(HWND hwnd);
// The texts of the dialog's list, in order.
std::vector<std::wstring> listed(HWND dlg);
// Clicks the middle of a control.
bool clickControl(HWND dlg, int id);
// Clicks (twice for a double-click) the list item of that text; with control held
// when extend is true. False when there is no such item.
bool clickItem(HWND dlg, const std::wstring& text, int clicks = 1, bool extend = false);
// Clicks into the box, selects its text with Home and Shift+End, types text.
bool typeInto(HWND dlg, int id, const std::wstring& text);
// A key press and release (with its character) to the focus.
bool pressKey(UINT vk, WCHAR ch = 0);
// Drops a combo box's list with a click; pickDropped then clicks the item.
bool dropCombo(HWND dlg, int id);
bool pickDropped(HWND dlg, int id, int index);

// A fresh folder below the test's home folder, removed with its contents at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::wstring& path() const { return _path; }
    std::wstring sub(const std::wstring& name) const { return _path + L"/" + name; }
    void folder(const std::wstring& name) const;
    void file(const std::wstring& name, const std::string& content = "x") const;
    // Makes each entry: a folder when its name ends in "/", else a file of one byte.
    void layOut(const std::vector<std::wstring>& entries) const;

private:
    std::wstring _path;
};

std::string narrow(const std::wstring& text);
// Where a test writes its pictures.
std::string outputPath(const std::string& name);

// An OPENFILENAMEW with its buffers.
struct FileRequest {
    FileRequest(const std::wstring& folder, const std::wstring& filterPairs, DWORD flags, size_t fileChars = 1024);
    FileRequest(const FileRequest&) = delete;
    FileRequest& operator=(const FileRequest&) = delete;
    // The result text up to its first null.
    std::wstring file() const { return std::wstring(buffer.data()); }
    std::wstring fileTitle() const { return std::wstring(title.data()); }
    // The whole buffer up to its first double null, nulls as '|'.
    std::wstring list() const;

    std::wstring folder;
    std::wstring filter;
    std::vector<wchar_t> buffer;
    std::vector<wchar_t> title = std::vector<wchar_t>(260, 0);
    OPENFILENAMEW ofn{};
};
