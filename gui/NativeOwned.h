// Toolkit objects belong to their native window: the window procedure deletes the object
// when the window receives WM_DESTROY. A window can be destroyed from inside one of the
// object's own calls, though (a listener that closes the window from a button press), and
// deleting the object then would pull it away under the running call.
//
// So the object counts the calls that run listener code (CallScope), and a deletion asked
// for while any of them runs is carried out when the outermost one returns. The window
// procedure asks for deletion with NativeOwned::destroyFromWindow; it deletes at once
// when nothing of the object runs.
//
// Application thread only.
#pragma once

namespace korvex::KVX {

class NativeOwned {
public:
    virtual ~NativeOwned() = default;

    // Called once by the window procedure when the native window goes (the object has
    // already been detached from the window's user data). Deletes the object now, or when
    // its outermost running call returns.
    static void destroyFromWindow(NativeOwned* object)
    {
        if (object == nullptr || object->_deletePending)
            return;
        if (object->_callDepth > 0)
            object->_deletePending = true;
        else
            delete object;
    }

    // True once the native window has gone and the object waits for its deletion.
    bool isGoing() const { return _deletePending; }

    // Held around a call that may run listener code; the object stays alive until the
    // outermost scope ends, and is deleted then if its window went meanwhile.
    class CallScope {
    public:
        explicit CallScope(NativeOwned& object) : _object(object) { ++_object._callDepth; }
        ~CallScope()
        {
            if (--_object._callDepth == 0 && _object._deletePending)
                delete &_object;
        }
        // The loop test for ListenerMap: keep calling listeners while the window lives.
        bool alive() const { return !_object._deletePending; }
        CallScope(const CallScope&) = delete;
        CallScope& operator=(const CallScope&) = delete;

    private:
        NativeOwned& _object;
    };

private:
    int _callDepth = 0;
    bool _deletePending = false;
};

}  // namespace korvex::KVX
