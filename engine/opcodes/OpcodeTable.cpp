/*
 * Turns an opcode number into a handler call through an array indexed by number. The first lookup
 * gathers the entries of the groups into that array; later ones only index it.
 */
#include "engine/opcodes/OpcodeTable.h"

#include <array>

#include <KorvexEngine.h>

#include "runtime/LogLine.h"

namespace korvex {

namespace {

// Every handled opcode lies in this range.
constexpr int32_t kFirstOpcode = 260;
// Both ends are included, giving 534 - 260 + 1 = 275 places.
constexpr int32_t kLastOpcode = 534;

using Lookup = std::array<const OpcodeEntry*, kLastOpcode - kFirstOpcode + 1>;

Lookup buildLookup()
{
    const OpcodeGroup groups[] = {
        engineOpcodes(),
        audioOpcodes(),
        gainOpcodes(),
        midiOpcodes(),
        recordingOpcodes(),
        instrumentOpcodes(),
        playerOpcodes(),
        customModuleOpcodes(),
    };
    // Starts as null pointers, which is how find reports a number in the range that no group
    // lists.
    Lookup lookup{};
    for (const OpcodeGroup& group : groups) {
        for (size_t i = 0; i < group.count; ++i) {
            const OpcodeEntry& entry = group.entries[i];
            // An entry outside the range is left out, and of two entries with the same number the
            // later one wins.
            if (entry.opcode >= kFirstOpcode && entry.opcode <= kLastOpcode)
                lookup[entry.opcode - kFirstOpcode] = &entry;
        }
    }
    return lookup;
}

}  // namespace

const OpcodeEntry* OpcodeTable::find(int32_t opcode)
{
    // Built once, on the first call; the language guards this initialisation against concurrent
    // callers.
    static const Lookup lookup = buildLookup();
    if (opcode < kFirstOpcode || opcode > kLastOpcode)
        return nullptr;
    // Opcode 506 sits at index 246.
    return lookup[opcode - kFirstOpcode];
}

int32_t OpcodeTable::dispatch(EngineManager& engine, const OpcodeCall& call)
{
    const OpcodeEntry* entry = find(call.opcode);
    if (entry == nullptr)
        return KE_RESULT_UNHANDLED;
    if (!entry->silent)
        KX_LOG_I << entry->name;
    return entry->handler(engine, call);
}

}  // namespace korvex
