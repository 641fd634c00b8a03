// The engine's one exported entry point.
#include <KorvexEngine.h>
#include <win32/WinTypes.h>

#include "engine/EngineManager.h"
#include "engine/opcodes/OpcodeTable.h"
#include "runtime/LogLine.h"

using korvex::EngineManager;
using korvex::OpcodeTable;

KXAPI int32_t engineOpcode(int32_t opcode, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4,
                           intptr_t a5, float f)
{
    // Made on the first call; null only for a call from inside its own construction.
    EngineManager* engine = EngineManager::getInstance();
    if (engine == nullptr)
        return KE_RESULT_FAILED;
    int32_t result = KE_RESULT_FAILED;
    try {
        result = OpcodeTable::dispatch(*engine, {opcode, a1, a2, a3, a4, a5, f});
    } catch (const std::exception& error) {
        // Nothing may leave a C entry point; the host sees a failure.
        KX_LOG_E << "engineOpcode " << opcode << " failed: " << error.what();
    } catch (...) {
        KX_LOG_E << "engineOpcode " << opcode << " failed";
    }
    if (opcode == KE_ENGINE_SHUTDOWN)
        EngineManager::destroyInstance();
    return result;
}
