// The listeners of a toolkit window or control: kept under int ids that count from 1
// and are never reused, called in ascending id order, never owned.
//
// A call may run any listener code, and that code may add or remove listeners (itself
// included) or destroy the window the map belongs to. So a call takes a snapshot of the
// ids first and looks each one up again just before calling it: a listener removed by
// an earlier one is skipped, one added meanwhile waits for the next call. The owner
// passes a "still alive" test (see NativeOwned.h) that ends the loop once its window has
// gone, so that nobody is called on behalf of a destroyed window.
//
// Application thread only.
#pragma once

#include <cstddef>
#include <map>
#include <vector>

namespace korvex::KVX {

// The skip id that leaves nobody out.
constexpr int kNoListenerSkipped = 0x0FFFFFFF;

template <typename Listener>
class ListenerMap {
public:
    int add(Listener* listener)
    {
        _listeners[++_counter] = listener;
        return _counter;
    }
    bool remove(int id) { return _listeners.erase(id) > 0; }
    void clear() { _listeners.clear(); }
    bool empty() const { return _listeners.empty(); }
    size_t size() const { return _listeners.size(); }

    // Calls call(listener) for every listener except skipId, in ascending id order.
    // alive() is asked after each call; false ends the loop.
    template <typename Call, typename Alive>
    void forEach(Call call, Alive alive, int skipId = kNoListenerSkipped)
    {
        for (int id : snapshot()) {
            if (id == skipId)
                continue;
            auto found = _listeners.find(id);
            if (found == _listeners.end())
                continue;
            call(found->second);
            if (!alive())
                return;
        }
    }

    // Asks ask(listener) in ascending id order and stops at the first false answer,
    // which is the result; true when every listener (or nobody) agreed. A window gone
    // during the loop stops it with false.
    template <typename Ask, typename Alive>
    bool all(Ask ask, Alive alive)
    {
        for (int id : snapshot()) {
            auto found = _listeners.find(id);
            if (found == _listeners.end())
                continue;
            bool agreed = ask(found->second);
            if (!alive())
                return false;
            if (!agreed)
                return false;
        }
        return true;
    }

private:
    std::vector<int> snapshot() const
    {
        std::vector<int> ids;
        ids.reserve(_listeners.size());
        for (const auto& entry : _listeners)
            ids.push_back(entry.first);
        return ids;
    }

    std::map<int, Listener*> _listeners;
    int _counter = 0;
};

}  // namespace korvex::KVX
