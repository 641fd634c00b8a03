// The recording Zuna engine library of the instrument tests (see ProbeZuna.h).
#include "ProbeZuna.h"

#include <cstdlib>
#include <cstring>

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

probezuna::State g_state;
// Engines are numbered; a handle is never 0.
constexpr intptr_t kFirstHandle = 0x5000;
intptr_t g_nextHandle = kFirstHandle;

void note(int32_t opcode)
{
    if (g_state.opcodeCount < probezuna::kMaxCalls)
        g_state.opcodes[g_state.opcodeCount++] = opcode;
}

int32_t version(char* buffer)
{
    if (buffer == nullptr)
        return KSE_RESULT_FAILED;
    const char* text = std::getenv("KX_PROBE_VERSION");
    if (text == nullptr)
        text = "1100";
    if (std::strcmp(text, "@overlong") == 0) {
        std::memset(buffer, 'Z', KSE_VERSION_TEXT_SIZE);
        return KSE_RESULT_OK;
    }
    std::strncpy(buffer, text, KSE_VERSION_TEXT_SIZE - 1);
    buffer[KSE_VERSION_TEXT_SIZE - 1] = '\0';
    return KSE_RESULT_OK;
}

int32_t create(const KSE_CREATE_RECORD* record, intptr_t* handle)
{
    if (record == nullptr || handle == nullptr)
        return KSE_RESULT_FAILED;
    const char* path = record->dataPath != nullptr ? record->dataPath : "";
    if (g_state.createAttempts < probezuna::kMaxCreates) {
        std::strncpy(g_state.createPaths[g_state.createAttempts], path, probezuna::kPathSize - 1);
        g_state.createPaths[g_state.createAttempts][probezuna::kPathSize - 1] = '\0';
    }
    ++g_state.createAttempts;
    g_state.lastRecord = *record;
    const char* refuse = std::getenv("KX_PROBE_REFUSE_PATH");
    if (refuse != nullptr && (std::strcmp(refuse, "*") == 0 || std::strcmp(refuse, path) == 0)) {
        *handle = 0;
        return KSE_RESULT_FAILED;
    }
    ++g_state.creates;
    *handle = g_nextHandle++;
    return KSE_RESULT_OK;
}

int32_t process(const KSE_EVENT_BLOCK* block, intptr_t frames)
{
    ++g_state.processes;
    g_state.lastFrames = static_cast<uint32_t>(frames);
    g_state.lastCount = block != nullptr ? block->count : 0;
    if (block != nullptr) {
        const uint32_t count = block->count < KSE_MAX_EVENTS ? block->count : KSE_MAX_EVENTS;
        std::memcpy(g_state.lastEvents, block->events, sizeof(KSE_MIDI_EVENT) * count);
    }
    return KSE_RESULT_OK;
}

}  // namespace

PROBE_EXPORT probezuna::State* probeZunaState() { return &g_state; }

PROBE_EXPORT void probeZunaReset() { std::memset(&g_state, 0, sizeof(g_state)); }

PROBE_EXPORT int32_t zunaOpcode(intptr_t handle, int32_t opcode, intptr_t a1, intptr_t a2, intptr_t,
                                intptr_t a4, intptr_t a5, intptr_t, float)
{
    if (opcode != KSE_PROCESS)
        note(opcode);
    if (opcode != KSE_VERSION && opcode != KSE_CREATE && opcode < KSE_VIEW_REGISTER && handle == 0)
        return KSE_RESULT_FAILED;
    switch (opcode) {
    case KSE_VERSION:
        return version(reinterpret_cast<char*>(a1));
    case KSE_CREATE:
        return create(reinterpret_cast<const KSE_CREATE_RECORD*>(a1), reinterpret_cast<intptr_t*>(a2));
    case KSE_DESTROY:
        ++g_state.destroys;
        return KSE_RESULT_OK;
    case KSE_SET_FORMAT:
        ++g_state.formats;
        g_state.formatRate = static_cast<int32_t>(a4);
        g_state.formatBlock = static_cast<int32_t>(a5);
        return KSE_RESULT_OK;
    case KSE_START:
        ++g_state.starts;
        g_state.lastStartOffline = a4;
        return KSE_RESULT_OK;
    case KSE_STOP:
        ++g_state.stops;
        return KSE_RESULT_OK;
    case KSE_PROCESS:
        return process(reinterpret_cast<const KSE_EVENT_BLOCK*>(a1), a4);
    default:
        return KSE_RESULT_UNKNOWN_OPCODE;
    }
}
