#include "EngineTable.h"

#include <atomic>
#include <new>

#include "ViewTable.h"
#include "ZunaEngine.h"

namespace korvex {
namespace Zuna {

namespace {

std::atomic<ZunaEngine*> g_engines[EngineTable::kMaxEngines];

}  // namespace

ZunaEngine* EngineTable::find(intptr_t handle)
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

int32_t EngineTable::create(const KSE_CREATE_RECORD* record, intptr_t* handleOut)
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

int32_t EngineTable::destroy(intptr_t handle)
{
    for (auto& slot : g_engines) {
        ZunaEngine* engine = slot.load(std::memory_order_acquire);
        if (engine != nullptr && reinterpret_cast<intptr_t>(engine) == handle &&
            slot.compare_exchange_strong(engine, nullptr, std::memory_order_acq_rel)) {
            ViewTable::forgetEngine(engine);
            delete engine;
            return KSE_RESULT_OK;
        }
    }
    return KSE_RESULT_FAILED;
}

}  // namespace Zuna
}  // namespace korvex
