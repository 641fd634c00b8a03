// The host's side of a Zuna view that is wired to a host object instead of an engine.
#pragma once

#include <cstdint>
#include <vector>

#include <zuna/ZunaModel.h>

#include "runtime/Mutex.h"

namespace korvex {
namespace Zuna {

// A model keeps the views of the Zuna engine library that registered with it and pushes
// values back to them. A derived model says how a new view is brought up to date
// (initView) and how a known one is refreshed (updateView), and handles what the views
// report (setParameter, onCTRLCommand).
//
// Threads: the library calls notifyViews, addView and removeView on the application
// thread; broadcast may come from any thread. The "views mutex" serialises changes of the
// list with the calls to the views: initView, updateView and broadcast call the views with
// it held, so they must not wait for anything the view's thread holds. broadcastUnlocked
// takes no lock and is for a caller that knows the list cannot change meanwhile. The views
// are not owned and are not told when the model goes.
class Model : public ModelInterface {
public:
    Model();
    ~Model() override;

    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // Each listed view in order: initView for one that has not had it, else updateView.
    void notifyViews() override;
    // A view that is listed already is not added again.
    void addView(View* view) override;
    // Removes the first entry of the view; the others keep their order.
    void removeView(View* view) override;

    // Pushes one value to every view (under the lock).
    void broadcast(int32_t value);
    // Pushes a three-part message to every view, without the lock.
    void broadcastUnlocked(int32_t a, int32_t b, int32_t c);

protected:
    // Called with the views mutex held, from notifyViews.
    virtual void initView(View* view) = 0;
    virtual void updateView(View* view) = 0;

    struct ViewEntry {
        View* view;
        bool pending;  // has not had initView yet
    };

    Mutex _viewsMutex;
    std::vector<ViewEntry> _views;
};

}  // namespace Zuna
}  // namespace korvex
