/*
 * Sends the windows' opcodes through one replaceable function pointer and remembers whether the
 * latest startAudio failed.
 */
#include "app/windows/EngineAccess.h"

namespace korvex::samplerapp {

namespace {

EngineOpcodeFunction g_engine = &engineOpcode;
bool g_lastStartFailed = true;

}  // namespace

int32_t engineCall(int32_t opcode, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5)
{
    return g_engine(opcode, a1, a2, a3, a4, a5, 0.0f);
}

EngineOpcodeFunction replaceEngineFunction(EngineOpcodeFunction function)
{
    EngineOpcodeFunction previous = g_engine;
    // Null selects engineOpcode, so the pointer never becomes null and engineCall needs no test.
    g_engine = function != nullptr ? function : &engineOpcode;
    return previous;
}

int32_t startAudio()
{
    const int32_t result = engineCall(KE_ENGINE_AUDIO_START);
    g_lastStartFailed = result != KE_RESULT_DONE;
    return result;
}

bool lastAudioStartFailed()
{
    return g_lastStartFailed;
}

}  // namespace korvex::samplerapp
