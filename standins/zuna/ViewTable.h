// The live views behind the view handles of zunaOpcode.
//
// A view handle is an opaque number made of a slot and a serial that is never used
// twice while the library is loaded (never an address), so a destroyed view's handle,
// an engine's handle or any made-up value finds nothing, and nothing is read through
// it. The table owns its views. It also keeps the views' window class registered
// while any view lives, so that no class outlives the library's window procedure.
//
// Application thread only (every view opcode, the views' window procedure and
// KSE_DESTROY, which tells the views their engine is going).
#pragma once

#include <cstdint>
#include <memory>

namespace korvex {
namespace Zuna {

class ZunaEngine;
class ZunaView;

class ViewTable {
public:
    static constexpr int kMaxViews = 64;

    // Takes the view and answers its new handle; 0 when the table is full (the view is
    // then deleted).
    static intptr_t add(std::unique_ptr<ZunaView> view);
    // The live view of handle; null for any other value.
    static ZunaView* find(intptr_t handle);
    // The view leaves its engine or model, its window is closed if it still exists, and
    // the view is deleted; false for a handle that is no live view.
    static bool destroy(intptr_t handle);
    // Unregisters every view registered with the engine, which is going.
    static void forgetEngine(const ZunaEngine* engine);
};

}  // namespace Zuna
}  // namespace korvex
