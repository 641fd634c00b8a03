#include "engine/ZunaModel.h"

#include <algorithm>

namespace korvex {
namespace Zuna {

namespace {

// The views mutex for one scope. A lock that fails (its error line is the mutex's own)
// does not stop the operation; only a lock that was had is given back.
class ViewsLock {
public:
    explicit ViewsLock(Mutex& mutex) : _mutex(mutex), _locked(mutex.lock()) {}
    ~ViewsLock()
    {
        if (_locked)
            _mutex.unlock();
    }
    ViewsLock(const ViewsLock&) = delete;
    ViewsLock& operator=(const ViewsLock&) = delete;

private:
    Mutex& _mutex;
    bool _locked;
};

}  // namespace

Model::Model() : _viewsMutex("views mutex") {}

Model::~Model() = default;

void Model::addView(View* view)
{
    ViewsLock lock(_viewsMutex);
    for (const ViewEntry& entry : _views)
        if (entry.view == view)
            return;
    _views.push_back({view, true});
}

void Model::removeView(View* view)
{
    ViewsLock lock(_viewsMutex);
    auto it = std::find_if(_views.begin(), _views.end(),
                           [view](const ViewEntry& entry) { return entry.view == view; });
    if (it != _views.end())
        _views.erase(it);
}

void Model::notifyViews()
{
    ViewsLock lock(_viewsMutex);
    // By index: a view may unregister from inside its own update (the lock is recursive
    // for this thread), which must neither leave the walk on a freed element nor skip the
    // view that moves into its place.
    size_t i = 0;
    while (i < _views.size()) {
        View* view = _views[i].view;
        if (_views[i].pending) {
            _views[i].pending = false;
            initView(view);
        } else {
            updateView(view);
        }
        if (i < _views.size() && _views[i].view == view)
            ++i;
    }
}

void Model::broadcast(int32_t value)
{
    ViewsLock lock(_viewsMutex);
    for (size_t i = 0; i < _views.size(); ++i)
        _views[i].view->onModelValue(value);
}

void Model::broadcastUnlocked(int32_t a, int32_t b, int32_t c)
{
    for (size_t i = 0; i < _views.size(); ++i)
        _views[i].view->onModelMessage(a, b, c);
}

}  // namespace Zuna
}  // namespace korvex
