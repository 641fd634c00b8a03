// Raw input to messages: routing to the owning thread, hit-testing, the cursor,
// activation by click, double clicks, mouse-leave tracking and the key state.
#include "window/InputRouter.h"

#include <algorithm>
#include <cstdlib>

#include "window/MessageLoop.h"
#include "window/Presenter.h"
#include "window/WindowClass.h"
#include "window/WindowPlacement.h"

namespace korvex::win {

namespace {

// Turns raw input into window messages in two stages. queueRawInputLocked updates the shared
// cursor and asynchronous key state, finds the window concerned and appends the input to its
// thread's queue. cookOneInputLocked later takes one entry from that queue, updates the thread's
// own key state and pushes the resulting messages to cookedInput, or activates or moves a window.
// Mouse input needs answers from window procedures on the way, and these may destroy windows, so
// targets are held by WindowRef and checked after each send.
bool isMouse(RawInput::Type t)
{
    return t == RawInput::Type::MouseMove || t == RawInput::Type::MouseButton || t == RawInput::Type::MouseWheel;
}

// An unknown button gives 0, which setKey ignores.
UINT buttonVk(int button)
{
    switch (button) {
    case KX_MOUSE_LEFT: return VK_LBUTTON;
    case KX_MOUSE_RIGHT: return VK_RBUTTON;
    case KX_MOUSE_MIDDLE: return VK_MBUTTON;
    case KX_MOUSE_X1: return VK_XBUTTON1;
    case KX_MOUSE_X2: return VK_XBUTTON2;
    default: return 0;
    }
}

// Bit 0x80 means down, and bit 0x01 flips on each change from up to down, which is how a lock key
// keeps its state. From 0x00 a press gives 0x81, a repeated press leaves 0x81, the release gives
// 0x01, and the next press and release give 0x80 and 0x00.
void setKey(BYTE* state, UINT vk, bool down)
{
    if (vk == 0 || vk > 255) {
        return;
    }
    if (down) {
        if (!(state[vk] & 0x80)) {
            state[vk] ^= 0x01;
        }
        state[vk] |= 0x80;
    } else {
        state[vk] &= static_cast<BYTE>(~0x80);
    }
}

// A key and its left/right variant.
void setKeyWithSides(BYTE* state, UINT vk, bool extended, bool down)
{
    // The general code is set as well as the sided one, because mouseKeys, cookKey and
    // characterOfKeyLocked test only VK_SHIFT, VK_CONTROL and VK_MENU.
    setKey(state, vk, down);
    switch (vk) {
    case VK_SHIFT: setKey(state, extended ? VK_RSHIFT : VK_LSHIFT, down); break;
    case VK_CONTROL: setKey(state, extended ? VK_RCONTROL : VK_LCONTROL, down); break;
    case VK_MENU: setKey(state, extended ? VK_RMENU : VK_LMENU, down); break;
    default: break;
    }
}

// Builds the MK_* flags from the down bits. cookMouse records a button before calling this, so a
// press includes its own button and a release does not.
WPARAM mouseKeys(const BYTE* state)
{
    WPARAM k = 0;
    if (state[VK_LBUTTON] & 0x80) k |= MK_LBUTTON;
    if (state[VK_RBUTTON] & 0x80) k |= MK_RBUTTON;
    if (state[VK_MBUTTON] & 0x80) k |= MK_MBUTTON;
    if (state[VK_XBUTTON1] & 0x80) k |= MK_XBUTTON1;
    if (state[VK_XBUTTON2] & 0x80) k |= MK_XBUTTON2;
    if (state[VK_SHIFT] & 0x80) k |= MK_SHIFT;
    if (state[VK_CONTROL] & 0x80) k |= MK_CONTROL;
    return k;
}

// The right and bottom edges are outside, so a point on the border of two adjoining windows
// belongs to just one.
bool inside(Window* w, POINT pt)
{
    const RECT r = WindowTree::screenRect(w);
    return pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom;
}

// The deepest visible and enabled window at a screen point, from a top-level window.
Window* hitWindow(Window* top, POINT pt)
{
    Window* w = top;
    for (;;) {
        const POINT co = WindowTree::screenClientOrigin(w);
        const RECT c = WindowTree::clientRect(w);
        // A point on the frame belongs to w itself; children are looked at only within the client
        // area.
        if (pt.x < co.x || pt.x >= co.x + c.right || pt.y < co.y || pt.y >= co.y + c.bottom) {
            return w;
        }
        Window* next = nullptr;
        // Children are stored from front to back, so the first match is the one seen at the point.
        for (Window* child : w->children) {
            if (child->alive() && (child->style & WS_VISIBLE) && !(child->style & WS_DISABLED) &&
                inside(child, pt)) {
                next = child;
                break;
            }
        }
        if (next == nullptr) {
            return w;
        }
        w = next;
    }
}

// Where the search goes on when w answers HTTRANSPARENT: the window beneath it at the
// point, that is the deepest window under a lower sibling, or else the parent.
Window* hitBeneath(Window* w, POINT pt)
{
    // The caller must have made sure that w has a parent.
    Window* parent = w->parent;
    const auto& siblings = parent->children;
    auto it = std::find(siblings.begin(), siblings.end(), w);
    if (it != siblings.end()) {
        // Starts after w, because the siblings before it lie in front of it.
        for (++it; it != siblings.end(); ++it) {
            Window* s = *it;
            if (s->alive() && (s->style & WS_VISIBLE) && !(s->style & WS_DISABLED) && inside(s, pt)) {
                return hitWindow(s, pt);
            }
        }
    }
    return parent;
}

// Appends an input message whose position in pt is in screen coordinates whatever lParam holds.
// lPrivate carries the character that came with a key press, and 0 for other messages.
void pushCooked(ThreadQueue& q, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD time, POINT pt,
                DWORD ch = 0)
{
    MSG m{};
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = time;
    m.pt = pt;
    m.lPrivate = ch;
    q.cookedInput.push_back(m);
}

// Sends the leave message that TrackMouseEvent asked for, once: the request is cleared, and the
// window must ask again to hear of the next leave. Without a request it does nothing.
void postLeave(ThreadQueue& q)
{
    if (q.leaveTrack != nullptr) {
        MSG m{};
        m.hwnd = q.leaveTrack;
        m.message = (q.leaveFlags & TME_NONCLIENT) ? 0x02A2 /* WM_NCMOUSELEAVE */ : WM_MOUSELEAVE;
        m.time = tickCount();
        m.pt = InputState::get().cursor;
        q.posted.push_back(m);
        q.leaveTrack = nullptr;
        q.leaveFlags = 0;
    }
}

void cookMouse(Lock& lock, ThreadQueue& q, const RawInput& in)
{
    const POINT pt = in.screen;
    if (in.type == RawInput::Type::MouseButton) {
        // Done before a target is sought, so that the key state stays right even if the click
        // reaches no window.
        setKey(q.keyState, buttonVk(in.button), in.down);
    }
    Window* target = nullptr;
    WindowRef targetRef;
    int hit = HTCLIENT;
    Window* capture = WindowTree::find(q.capture, false);
    // The capturing window gets the input wherever the pointer is, without a hit test, and hit
    // stays HTCLIENT. Its client coordinates can be negative: with the client origin at (100, 50),
    // the point (90, 60) becomes (-10, 10).
    if (capture != nullptr) {
        target = capture;
        targetRef = WindowRef(capture);
    } else {
        Window* top = WindowTree::find(in.top, false);
        if (top == nullptr || top->threadId != q.tid || !WindowTree::reallyVisible(top) || !inside(top, pt)) {
            // The pointer is no longer over a window of this thread, so a move ends the tracking;
            // a button or wheel event is just dropped.
            if (in.type == RawInput::Type::MouseMove && q.mouseWindow != nullptr) {
                postLeave(q);
                q.mouseWindow = nullptr;
            }
            return;
        }
        if (top->style & WS_DISABLED) {
            // A disabled window takes no input (its modal child has it).
            return;
        }
        WindowRef candidate(hitWindow(top, pt));
        const Window* topWindow = top;   // compared only: the procedures may destroy it
        for (;;) {
            // The window may answer HTTRANSPARENT to pass the point on. The search then continues
            // beneath it, up to the top-level window or a child of a special window.
            hit = static_cast<int>(sendLocked(lock, candidate.get(), WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y)));
            if (!candidate->alive()) {
                return;
            }
            if (hit != HTTRANSPARENT || candidate.get() == topWindow || candidate->parent == nullptr ||
                candidate->parent->special) {
                break;
            }
            candidate = WindowRef(hitBeneath(candidate.get(), pt));
        }
        if (hit == HTTRANSPARENT || hit == HTNOWHERE) {
            return;
        }
        target = candidate.get();
        targetRef = candidate;
    }
    const HWND hwnd = target->handle;
    // The pointer has passed to another window, so the tracked one hears of it before the new
    // window's message is queued.
    if (q.leaveTrack != nullptr && q.leaveTrack != hwnd) {
        postLeave(q);
    }
    q.mouseWindow = hwnd;

    UINT msg = WM_MOUSEMOVE;
    WPARAM wParam = mouseKeys(q.keyState);
    if (in.type == RawInput::Type::MouseWheel) {
        msg = in.horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL;
        // The key flags stay in the low word and the signed distance goes in the high word: -120
        // is stored as 0xFF88. Wheel messages keep screen coordinates and skip the cursor and
        // activation steps below.
        wParam = MAKEWPARAM(static_cast<WORD>(wParam), static_cast<WORD>(static_cast<short>(in.delta)));
        pushCooked(q, hwnd, msg, wParam, MAKELPARAM(pt.x, pt.y), in.time, pt);
        return;
    }
    if (in.type == RawInput::Type::MouseButton) {
        // Indexed by the KX_MOUSE_* button number, so the order must match those constants; the
        // range is checked before the table is read.
        static const UINT downs[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN, WM_XBUTTONDOWN, WM_XBUTTONDOWN};
        if (in.button < 0 || in.button > KX_MOUSE_X2) {
            return;
        }
        // Each button's messages are consecutive: WM_LBUTTONDOWN is 0x201, its UP 0x202 and its
        // DBLCLK 0x203.
        msg = in.down ? downs[in.button] : downs[in.button] + 1;
        // Both X buttons share the same messages, so the high word of wParam tells them apart.
        if (in.button >= KX_MOUSE_X1) {
            wParam = MAKEWPARAM(static_cast<WORD>(wParam), in.button == KX_MOUSE_X1 ? XBUTTON1 : XBUTTON2);
        }
        if (in.down) {
            const bool dblClass = target->cls != nullptr && (target->cls->style & CS_DBLCLKS);
            // SM_CXDOUBLECLK x SM_CYDOUBLECLK (4 x 4) around the first click.
            const int cx = 2;
            const int cy = 2;
            // The second press must be of the same button in the same window, at most 500 ms later
            // and 2 pixels away on either axis. After a press at (100, 100) and time 1000, one at
            // (102, 99) and time 1400 is a double click.
            if (dblClass && q.lastClick.button == in.button && q.lastClick.hwnd == hwnd &&
                in.time - q.lastClick.time <= GetDoubleClickTime() && std::abs(pt.x - q.lastClick.pt.x) <= cx &&
                std::abs(pt.y - q.lastClick.pt.y) <= cy) {
                msg += 2;   // ...DOWN -> ...DBLCLK
                // Forgets the click, so that a third quick press counts as a new first click and
                // not as another double click.
                q.lastClick.button = -1;
            } else {
                q.lastClick.button = in.button;
                q.lastClick.hwnd = hwnd;
                q.lastClick.time = in.time;
                q.lastClick.pt = pt;
            }
        }
    }
    // While the mouse is captured, no WM_SETCURSOR is sent and the capturing window keeps control
    // of the cursor.
    if (capture == nullptr) {
        sendLocked(lock, target, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(hit, msg));
        if (!target->alive()) {
            return;
        }
    }
    if (in.type == RawInput::Type::MouseButton && in.down) {
        // Only a press can activate, and only if its top-level window is not active yet and lacks
        // WS_EX_NOACTIVATE. The window under the pointer is asked; onMouseActivate lets a child's
        // parent answer first.
        WindowRef top(WindowTree::topLevelOf(target));
        if (top && top->handle != q.active && top->parent == WindowTree::desktop() &&
            !(top->exStyle & WS_EX_NOACTIVATE)) {
            const LRESULT r = sendLocked(lock, target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top->handle),
                                         MAKELPARAM(hit, msg));
            if (!target->alive()) {
                return;
            }
            if ((r == MA_ACTIVATE || r == MA_ACTIVATEANDEAT) && top->alive()) {
                setActiveLocked(lock, q, top.get(), WA_CLICKACTIVE);
            }
            // The two EAT answers swallow the click: the window may have been activated, but no
            // button message follows.
            if (r == MA_ACTIVATEANDEAT || r == MA_NOACTIVATEANDEAT || !target->alive()) {
                return;
            }
        }
    }
    if (hit == HTCLIENT) {
        // The origin is read only now, since the handlers called above may have moved the window.
        const POINT co = WindowTree::screenClientOrigin(target);
        pushCooked(q, hwnd, msg, wParam, MAKELPARAM(pt.x - co.x, pt.y - co.y), in.time, pt);
    } else if (msg <= WM_MBUTTONDBLCLK) {
        // Non-client: WM_NC* = client message - 0x160, hit code in wParam, screen point.
        pushCooked(q, hwnd, msg - 0x160, static_cast<WPARAM>(hit), MAKELPARAM(pt.x, pt.y), in.time, pt);
    }
}

void cookKey(ThreadQueue& q, const RawInput& in)
{
    // Must be read before the state is updated, or a first press would look like a repeat.
    const bool wasDown = (q.keyState[in.vk & 0xFF] & 0x80) != 0;
    setKeyWithSides(q.keyState, in.vk, in.extended, in.down);
    Window* target = WindowTree::find(q.focus, false);
    // With no focus window, the active window gets the keys; with neither, the key state has still
    // been updated.
    if (target == nullptr) {
        target = WindowTree::find(q.active, false);
    }
    if (target == nullptr) {
        return;
    }
    // When Alt itself is released its down bit is already cleared, so the second test is what
    // makes that a WM_SYSKEYUP. Ctrl with Alt counts as an ordinary key.
    const bool alt = (q.keyState[VK_MENU] & 0x80) != 0 || (in.vk == VK_MENU && !in.down);
    const bool ctrl = (q.keyState[VK_CONTROL] & 0x80) != 0;
    const bool sys = (alt && !ctrl) || in.vk == VK_F10;
    UINT msg = in.down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    // Bit 0 is a repeat count of 1 and bits 16 to 23 hold the scan code. With scan code 0x1E, a
    // first press gives 0x001E0001 and the release 0xC01E0001, through bits 30 and 31.
    LPARAM lp = 1 | (LPARAM(in.scan & 0xFF) << 16);
    if (in.extended) {
        lp |= LPARAM(1) << 24;
    }
    // Context code: the Alt key is down (for the Alt key itself: on its press only).
    if ((alt && in.vk != VK_MENU) || (in.vk == VK_MENU && in.down)) {
        lp |= LPARAM(1) << 29;
    }
    if (!in.down || wasDown) {
        lp |= LPARAM(1) << 30;
    }
    if (!in.down) {
        lp |= LPARAM(1) << 31;
    }
    pushCooked(q, target->handle, msg, in.vk, static_cast<LPARAM>(static_cast<uint32_t>(lp)), in.time, in.screen,
               in.down ? in.ch : 0);
}

}  // namespace

void queueRawInputLocked(const RawInput& input)
{
    InputState& state = InputState::get();
    if (isMouse(input.type)) {
        state.cursor = input.screen;
        if (input.type == RawInput::Type::MouseButton) {
            setKey(state.asyncKeys, buttonVk(input.button), input.down);
        }
    } else if (input.type == RawInput::Type::Key) {
        setKeyWithSides(state.asyncKeys, input.vk, input.extended, input.down);
    }
    // Mouse input goes to the capturing window first. Otherwise the window the input came with
    // takes it, and a key without such a window goes to the foreground window. Input that finds no
    // window is dropped, though the cursor and key state above have already changed.
    Window* owner = nullptr;
    if (isMouse(input.type)) {
        owner = WindowTree::find(state.captureGlobal, false);
    }
    if (owner == nullptr) {
        owner = WindowTree::find(input.top, false);
    }
    if (owner == nullptr && input.type == RawInput::Type::Key) {
        owner = WindowTree::find(state.foreground, false);
    }
    if (owner == nullptr) {
        return;
    }
    std::shared_ptr<ThreadQueue> q = owner->queue.lock();
    if (!q || !q->alive) {
        return;
    }
    // Only the last entry can be replaced: a move queued after a button press never overtakes it,
    // so the press is handled between the moves around it.
    if (input.type == RawInput::Type::MouseMove && !q->rawInput.empty() &&
        q->rawInput.back().type == RawInput::Type::MouseMove && q->rawInput.back().top == input.top) {
        // Moves are coalesced: only the latest position matters.
        q->rawInput.back() = input;
    } else {
        q->rawInput.push_back(input);
    }
    q->wake();
}

void cookOneInputLocked(Lock& lock, ThreadQueue& q)
{
    if (q.rawInput.empty()) {
        return;
    }
    // Copied and removed before it is handled, because the handlers called below may bring in more
    // input or cook the next entry.
    const RawInput in = q.rawInput.front();
    q.rawInput.pop_front();
    switch (in.type) {
    case RawInput::Type::MouseMove:
    case RawInput::Type::MouseButton:
    case RawInput::Type::MouseWheel:
        cookMouse(lock, q, in);
        break;
    case RawInput::Type::Key:
        cookKey(q, in);
        break;
    case RawInput::Type::PointerLeft:
        if (q.mouseWindow != nullptr) {
            Window* mw = WindowTree::find(q.mouseWindow, false);
            // A leave report for another top-level window is ignored if the pointer has meanwhile
            // entered a window elsewhere; only the tree it names, or a window that is gone, ends
            // the tracking.
            if (mw == nullptr || WindowTree::topLevelOf(mw) == WindowTree::find(in.top, false)) {
                postLeave(q);
                q.mouseWindow = nullptr;
            }
        }
        break;
    case RawInput::Type::Activate: {
        Window* top = WindowTree::find(in.top, false);
        // Skipping the window that is already active avoids a needless activation, for instance
        // when the report follows a click that activated it.
        if (top != nullptr && top->threadId == q.tid && WindowTree::reallyVisible(top) && top->handle != q.active) {
            setActiveLocked(lock, q, top, WA_ACTIVE);
        }
        break;
    }
    case RawInput::Type::Configure: {
        Window* top = WindowTree::find(in.top, false);
        if (top != nullptr && top->threadId == q.tid) {
            // The rectangle holds edges and the call takes a size: left 10 and right 110 give a
            // width of 100.
            setWindowPosLocked(lock, top, nullptr, in.rect.left, in.rect.top, in.rect.right - in.rect.left,
                               in.rect.bottom - in.rect.top, SWP_NOZORDER | SWP_NOACTIVATE, true);
        }
        break;
    }
    case RawInput::Type::Close: {
        // A disabled top-level window refuses the window manager's close request, as
        // its non-client area takes no input: a modal dialog or a progress window
        // that disabled its owner keeps it until it gives it back.
        const Window* top = WindowTree::find(in.top, false);
        if (top != nullptr && !(top->style & WS_DISABLED)) {
            // Queued as a system command rather than closing at once: onSysCommand turns it into
            // WM_CLOSE, and the window's procedure can handle either message itself.
            pushCooked(q, in.top, WM_SYSCOMMAND, SC_CLOSE, MAKELPARAM(in.screen.x, in.screen.y), in.time, in.screen);
        }
        break;
    }
    }
}

// Maps a key to a character by a fixed US layout and the thread's key state; 0 means that the key
// has none. Shift, Ctrl and Alt are read from the down bit, but Caps Lock from the toggle bit.
WCHAR characterOfKeyLocked(ThreadQueue& q, UINT vk)
{
    const bool shift = (q.keyState[VK_SHIFT] & 0x80) != 0;
    const bool caps = (q.keyState[VK_CAPITAL] & 0x01) != 0;
    const bool ctrl = (q.keyState[VK_CONTROL] & 0x80) != 0;
    const bool alt = (q.keyState[VK_MENU] & 0x80) != 0;
    if (vk >= 'A' && vk <= 'Z') {
        // Ctrl with a letter gives its control code, so Ctrl+C is 3. With Alt held too, the letter
        // is treated as plain.
        if (ctrl && !alt) {
            return static_cast<WCHAR>(vk - 'A' + 1);
        }
        // Shift and Caps Lock cancel each other out; adding 32 turns a capital into the small
        // letter.
        return static_cast<WCHAR>((shift != caps) ? vk : vk + 32);
    }
    if (ctrl && !alt) {
        // Of the remaining keys, only these three have a character with Ctrl; the others must not
        // produce their plain one.
        return vk == VK_RETURN ? L'\n' : vk == VK_BACK ? 0x7F : vk == VK_ESCAPE ? 0x1B : 0;
    }
    if (vk >= '0' && vk <= '9') {
        static const wchar_t shifted[] = L")!@#$%^&*(";
        // The string is in the order of the digits 0 to 9, so Shift+2 picks the character at index
        // 2, '@'.
        return shift ? shifted[vk - '0'] : static_cast<WCHAR>(vk);
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
        return static_cast<WCHAR>(L'0' + (vk - VK_NUMPAD0));
    }
    switch (vk) {
    case VK_SPACE: return L' ';
    case VK_RETURN: return L'\r';
    case VK_BACK: return 8;
    case VK_TAB: return L'\t';
    case VK_ESCAPE: return 0x1B;
    case VK_MULTIPLY: return L'*';
    case VK_ADD: return L'+';
    case VK_SUBTRACT: return L'-';
    case VK_DECIMAL: return L'.';
    case VK_DIVIDE: return L'/';
    case VK_OEM_1: return shift ? L':' : L';';
    case VK_OEM_PLUS: return shift ? L'+' : L'=';
    case VK_OEM_COMMA: return shift ? L'<' : L',';
    case VK_OEM_MINUS: return shift ? L'_' : L'-';
    case VK_OEM_PERIOD: return shift ? L'>' : L'.';
    case VK_OEM_2: return shift ? L'?' : L'/';
    case VK_OEM_3: return shift ? L'~' : L'`';
    case VK_OEM_4: return shift ? L'{' : L'[';
    case VK_OEM_5: return shift ? L'|' : L'\\';
    case VK_OEM_6: return shift ? L'}' : L']';
    case VK_OEM_7: return shift ? L'"' : L'\'';
    default: return 0;
    }
}

}  // namespace korvex::win
