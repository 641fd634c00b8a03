// The live engines behind the handles of zunaOpcode.
//
// A handle is checked against the table before anything is read through it, so a
// stale or foreign handle (a host model, a view, a destroyed engine) fails safely.
// find takes no lock and may run on the audio thread (KSE_PROCESS); create and destroy
// run on the application thread, and destroy must not overlap another call on that
// engine.
#pragma once

#include <cstdint>

#include <zuna/ZunaAPI.h>

namespace korvex {
namespace Zuna {

class ZunaEngine;

class EngineTable {
public:
    static constexpr int kMaxEngines = 64;

    // KSE_CREATE: writes the new engine's handle (0 on failure) to handleOut.
    static int32_t create(const KSE_CREATE_RECORD* record, intptr_t* handleOut);
    // KSE_DESTROY: unregisters the engine's views, then deletes it.
    static int32_t destroy(intptr_t handle);
    // The live engine of handle; null for any other value.
    static ZunaEngine* find(intptr_t handle);
};

}  // namespace Zuna
}  // namespace korvex
