// The library's single entry point: checks the handle and arguments of each opcode and
// passes the call to the engine it names.
//
// Handles are checked against the table of live engines before anything is read
// through them, so a stale or foreign handle (a host model, a destroyed engine) fails
// safely. The table is read without a lock, so KSE_PROCESS may look engines up on the
// audio thread.
#include <windows.h>
#include <zuna/ZunaAPI.h>

#include <atomic>
#include <cstring>
#include <new>

#include "ZunaEngine.h"

using korvex::Zuna::ZunaEngine;

namespace {

// The text KSE_VERSION reports: interface 1.100 (events keep their MIDI channel).
constexpr char kVersionText[] = "1100";
static_assert(sizeof(kVersionText) <= KSE_VERSION_TEXT_SIZE, "version text fits the host's buffer");

constexpr int kMaxEngines = 64;
std::atomic<ZunaEngine*> g_engines[kMaxEngines];

ZunaEngine* findEngine(intptr_t handle)
{
    if (handle == 0) {
        return nullptr;
    }
    for (auto& slot : g_engines) {
        ZunaEngine* engine = slot.load(std::memory_order_acquire);
        if (engine != nullptr && reinterpret_cast<intptr_t>(engine) == handle) {
            return engine;
        }
    }
    return nullptr;
}

int32_t createEngine(const KSE_CREATE_RECORD* record, intptr_t* handleOut)
{
    if (handleOut == nullptr) {
        return KSE_RESULT_FAILED;
    }
    *handleOut = 0;
    if (record == nullptr) {
        return KSE_RESULT_FAILED;
    }
    ZunaEngine* engine = new (std::nothrow) ZunaEngine(*record);
    if (engine == nullptr) {
        return KSE_RESULT_FAILED;
    }
    for (auto& slot : g_engines) {
        ZunaEngine* expected = nullptr;
        if (slot.compare_exchange_strong(expected, engine, std::memory_order_acq_rel)) {
            *handleOut = reinterpret_cast<intptr_t>(engine);
            return KSE_RESULT_OK;
        }
    }
    delete engine;
    return KSE_RESULT_FAILED;
}

int32_t destroyEngine(intptr_t handle)
{
    for (auto& slot : g_engines) {
        ZunaEngine* engine = slot.load(std::memory_order_acquire);
        if (engine != nullptr && reinterpret_cast<intptr_t>(engine) == handle &&
            slot.compare_exchange_strong(engine, nullptr, std::memory_order_acq_rel)) {
            delete engine;
            return KSE_RESULT_OK;
        }
    }
    return KSE_RESULT_FAILED;
}

// Views arrive with the window system; until then the library makes none, and every
// view opcode answers that there is no such view.
int32_t viewOpcode(int32_t opcode, intptr_t a1, intptr_t a2)
{
    switch (opcode) {
    case KSE_VIEW_CREATE:
        if (a2 != 0) {
            *reinterpret_cast<intptr_t*>(a2) = 0;
        }
        break;
    case KSE_VIEW_GET_SIZE:
        if (a1 != 0) {
            *reinterpret_cast<int*>(a1) = 0;
        }
        if (a2 != 0) {
            *reinterpret_cast<int*>(a2) = 0;
        }
        break;
    default:
        break;
    }
    return KSE_RESULT_NO_VIEW;
}

}  // namespace

KXAPI int32_t zunaOpcode(intptr_t handle, int32_t opcode, intptr_t a1, intptr_t a2, intptr_t a3,
                         intptr_t a4, intptr_t a5, intptr_t a6, float f)
{
    (void)a3;
    (void)a6;
    (void)f;
    switch (opcode) {
    case KSE_VERSION:
        if (a1 == 0) {
            return KSE_RESULT_FAILED;
        }
        std::memcpy(reinterpret_cast<char*>(a1), kVersionText, sizeof(kVersionText));
        return KSE_RESULT_OK;
    case KSE_CREATE:
        return createEngine(reinterpret_cast<const KSE_CREATE_RECORD*>(a1),
                            reinterpret_cast<intptr_t*>(a2));
    case KSE_DESTROY:
        return destroyEngine(handle);
    case KSE_VIEW_REGISTER:
    case KSE_VIEW_UNREGISTER:
    case KSE_VIEW_CREATE:
    case KSE_VIEW_DESTROY:
    case KSE_VIEW_ATTACH:
    case KSE_VIEW_IDLE:
    case KSE_VIEW_GET_SIZE:
        return viewOpcode(opcode, a1, a2);
    case KSE_SET_FORMAT:
    case KSE_STOP:
    case KSE_START:
    case KSE_PROCESS:
    case KSE_CHUNK_SAVE:
    case KSE_CHUNK_LOAD:
        break;
    default:
        return KSE_RESULT_UNKNOWN_OPCODE;
    }

    ZunaEngine* engine = findEngine(handle);
    if (engine == nullptr) {
        return KSE_RESULT_FAILED;
    }
    switch (opcode) {
    case KSE_SET_FORMAT:
        return engine->setFormat(a4, a5);
    case KSE_STOP:
        return engine->stop();
    case KSE_START:
        return engine->start(a4 != 0);
    case KSE_PROCESS:
        return engine->process(reinterpret_cast<const KSE_EVENT_BLOCK*>(a1),
                               reinterpret_cast<float* const*>(a2), a4);
    case KSE_CHUNK_SAVE:
        return engine->saveChunk(reinterpret_cast<const void**>(a1),
                                 reinterpret_cast<uint32_t*>(a2));
    case KSE_CHUNK_LOAD:
        return engine->loadChunk(reinterpret_cast<const void*>(a1), a4);
    default:
        return KSE_RESULT_UNKNOWN_OPCODE;
    }
}
