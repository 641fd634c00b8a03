// The message queue of one thread: posted messages, raw input waiting to be turned
// into messages, cross-thread sends, the quit request, timers, and the thread's input
// state (focus, active window, capture, key state, double-click and mouse-leave
// tracking).
//
// A queue is made on a thread's first queue or window call and lives until the thread
// ends. Other threads reach it through QueueRegistry to post, send and wake; all of
// it is guarded by the global lock.
#pragma once

#include <windows.h>

#include <deque>
#include <memory>
#include <vector>

#include <kx/WindowTestAPI.h>

#include "core/GlobalLock.h"
#include "core/LockedFind.h"

namespace korvex::win {

// Input as a device (or a test) gives it; it becomes messages on the queue's thread
// when the thread looks for messages, so that hit-testing and activation can ask the
// window procedures.
struct RawInput {
    enum class Type { MouseMove, MouseButton, MouseWheel, Key, PointerLeft, Activate, Configure, Close };
    Type type = Type::MouseMove;
    HWND top = nullptr;   // the top-level window the input came through
    POINT screen{};       // pointer position on the screen
    int button = 0;       // KX_MOUSE_*
    bool down = false;
    int delta = 0;
    bool horizontal = false;
    UINT vk = 0;
    UINT scan = 0;
    bool extended = false;
    WCHAR ch = 0;
    bool repeat = false;
    RECT rect{};          // Configure: the new screen rectangle of the top-level window
    DWORD time = 0;
};

struct ThreadQueue;

struct SentMessage {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    bool unicode = true;
    bool notifyOnly = false;   // SendNotifyMessage: nobody waits
    bool done = false;
    LRESULT result = 0;
    std::weak_ptr<ThreadQueue> sender;
};

struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT period = 0;
    TIMERPROC proc = nullptr;
    uint64_t due = 0;   // monotonic milliseconds
};

struct ThreadQueue {
    explicit ThreadQueue(DWORD tid);
    ~ThreadQueue();
    ThreadQueue(const ThreadQueue&) = delete;
    ThreadQueue& operator=(const ThreadQueue&) = delete;

    // Wakes the thread from its wait (any thread may call it).
    void wake();
    // Empties the wake-up counter (the owner, after waking).
    void drainWake();

    DWORD tid;
    int wakeFd = -1;
    bool alive = true;

    std::deque<MSG> posted;
    std::deque<RawInput> rawInput;
    std::deque<MSG> cookedInput;
    std::deque<std::shared_ptr<SentMessage>> incoming;
    bool quitPosted = false;
    int quitCode = 0;

    std::vector<Timer> timers;
    UINT_PTR nextTimerId = 0x7F00;

    // Input state
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    BYTE keyState[256]{};
    LONG lastMessageTime = 0;
    DWORD lastMessagePos = 0;
    int inSend = 0;
    struct {
        int button = -1;
        HWND hwnd = nullptr;
        DWORD time = 0;
        POINT pt{};
    } lastClick;
    HWND mouseWindow = nullptr;   // window that got the last mouse message
    HWND leaveTrack = nullptr;    // TrackMouseEvent(TME_LEAVE)
    DWORD leaveFlags = 0;

    KxIdleHook idleHook = nullptr;
    void* idleContext = nullptr;
    bool inIdleHook = false;
};

class QueueRegistry {
public:
    // The calling thread's queue, made on first use (lock held).
    static std::shared_ptr<ThreadQueue> current();
    // The queue of a thread, if it has one (lock held).
    static std::shared_ptr<ThreadQueue> ofThread(DWORD tid);
    static void remove(DWORD tid);
};

// The global lock and the calling thread's queue (see core/LockedFind.h).
class LockedQueue : public LockedFind<std::shared_ptr<ThreadQueue>> {
public:
    LockedQueue() : LockedFind([] { return QueueRegistry::current(); }) {}
};

uint64_t monotonicMs();
DWORD tickCount();

// Global input state (lock held).
struct InputState {
    BYTE asyncKeys[256]{};
    POINT cursor{};
    HCURSOR cursorShape = nullptr;
    HWND foreground = nullptr;
    HWND captureGlobal = nullptr;   // capture window of whichever thread set it last
    static InputState& get();
};

}  // namespace korvex::win
