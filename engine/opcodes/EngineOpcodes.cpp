// The engine group of opcodes: version, initialise, shutdown, status poll and the
// program's argument list.
#include <cstring>

#include "engine/EngineManager.h"
#include "engine/opcodes/OpcodeTable.h"

namespace korvex {

namespace {

// a1 is the caller's buffer. No size comes with the call, so the caller must provide room for the
// whole text and its terminating zero.
int32_t version(EngineManager&, const OpcodeCall& call)
{
    char* buffer = reinterpret_cast<char*>(call.a1);
    if (buffer == nullptr)
        return KE_RESULT_FAILED;
    const char* text = EngineManager::getVersionText();
    // The extra byte carries the terminating zero: a text of 5 characters copies 6 bytes.
    std::memcpy(buffer, text, std::strlen(text) + 1);
    return KE_RESULT_DONE;
}

int32_t initialize(EngineManager& engine, const OpcodeCall& call)
{
    // a1 holds the host's callback and a2 a pointer handed on beside it; neither is examined here.
    const bool done = engine.initialize(reinterpret_cast<EngineHostCallback>(call.a1),
                                        reinterpret_cast<void*>(call.a2));
    return done ? KE_RESULT_DONE : KE_RESULT_FAILED;
}

int32_t shutdown(EngineManager& engine, const OpcodeCall&)
{
    // Audio stops first, as its own opcode stops it, name line included.
    OpcodeTable::dispatch(engine, {KE_ENGINE_AUDIO_STOP, 0, 0, 0, 0, 0, 0.0f});
    // The result of the audio stop is not looked at, so the engine shuts down whatever it
    // answered.
    engine.shutdown();
    return KE_RESULT_DONE;
}

// Answers "unhandled" even though the poll has run, so a host can't tell from the result that it
// was carried out.
int32_t statusPoll(EngineManager& engine, const OpcodeCall&)
{
    engine.statusPoll();
    return KE_RESULT_UNHANDLED;
}

int32_t setAppArguments(EngineManager& engine, const OpcodeCall& call)
{
    const auto* arguments = reinterpret_cast<const EngineArgumentList*>(call.a1);
    if (arguments == nullptr)
        return KE_RESULT_FAILED;
    // The null test above must stay first, because the list is passed by reference.
    engine.setAppArguments(*arguments);
    return KE_RESULT_DONE;
}

// The list belongs to the caller and is filled in place; a null a1 fails before the engine is
// asked.
int32_t getAppArguments(EngineManager& engine, const OpcodeCall& call)
{
    auto* arguments = reinterpret_cast<EngineArgumentList*>(call.a1);
    if (arguments == nullptr)
        return KE_RESULT_FAILED;
    engine.getAppArguments(*arguments);
    return KE_RESULT_DONE;
}

// The lookup in OpcodeTable.cpp keeps pointers to these entries, so the array must live as long as
// the program.
const OpcodeEntry kEntries[] = {
    {KE_ENGINE_VERSION, "KE_ENGINE_VERSION", false, version},
    {KE_ENGINE_INITIALIZE, "KE_ENGINE_INITIALIZE", false, initialize},
    {KE_ENGINE_SHUTDOWN, "KE_ENGINE_SHUTDOWN", false, shutdown},
    {KE_ENGINE_STATUS_POLL, "KE_ENGINE_STATUS_POLL", true, statusPoll},
    {KE_ENGINE_APP_ARGUMENTS_SET, "KE_ENGINE_APP_ARGUMENTS_SET", false, setAppArguments},
    {KE_ENGINE_APP_ARGUMENTS_GET, "KE_ENGINE_APP_ARGUMENTS_GET", false, getAppArguments},
};

}  // namespace

OpcodeGroup engineOpcodes() { return {kEntries, sizeof(kEntries) / sizeof(kEntries[0])}; }

}  // namespace korvex
