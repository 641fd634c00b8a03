#include "ViewTable.h"

#include "InstrumentView.h"
#include "ZunaView.h"

namespace korvex {
namespace Zuna {

namespace {

struct Entry {
    intptr_t handle;
    ZunaView* view;
};

// Plain data, so nothing runs when the library is unloaded.
Entry g_views[ViewTable::kMaxViews];
uintptr_t g_serial = 0;
int g_live = 0;

// Handles are odd (engine handles are aligned addresses) and carry their slot.
intptr_t makeHandle(int slot)
{
    ++g_serial;
    return static_cast<intptr_t>((g_serial << 8) | (static_cast<uintptr_t>(slot) << 1) | 1u);
}

int slotOf(intptr_t handle)
{
    return static_cast<int>((static_cast<uintptr_t>(handle) >> 1) & 0x7F);
}

static_assert(ViewTable::kMaxViews <= 0x80, "the slot fits its seven bits");

}  // namespace

intptr_t ViewTable::add(std::unique_ptr<ZunaView> view)
{
    if (!view) {
        return 0;
    }
    for (int slot = 0; slot < kMaxViews; ++slot) {
        if (g_views[slot].view == nullptr) {
            if (g_live == 0 && !ZunaView::registerWindowClass()) {
                return 0;
            }
            const intptr_t handle = makeHandle(slot);
            view->setHandle(handle);
            g_views[slot] = Entry{handle, view.release()};
            ++g_live;
            return handle;
        }
    }
    return 0;
}

ZunaView* ViewTable::find(intptr_t handle)
{
    if ((handle & 1) == 0) {
        return nullptr;
    }
    const int slot = slotOf(handle);
    if (slot >= kMaxViews || g_views[slot].handle != handle) {
        return nullptr;
    }
    return g_views[slot].view;
}

bool ViewTable::destroy(intptr_t handle)
{
    ZunaView* view = find(handle);
    if (view == nullptr) {
        return false;
    }
    // First the view leaves what it is wired to (nobody calls it any more), then its
    // window goes while the view is still listed; then nothing can reach it.
    view->leave();
    view->closeWindow();
    g_views[slotOf(handle)] = Entry{0, nullptr};
    delete view;
    if (--g_live == 0) {
        ZunaView::unregisterWindowClass();
    }
    return true;
}

void ViewTable::forgetEngine(const ZunaEngine* engine)
{
    for (Entry& entry : g_views) {
        if (entry.view != nullptr && entry.view->kind() == ZunaView::Kind::Instrument) {
            static_cast<InstrumentView*>(entry.view)->forgetEngine(engine);
        }
    }
}

}  // namespace Zuna
}  // namespace korvex
