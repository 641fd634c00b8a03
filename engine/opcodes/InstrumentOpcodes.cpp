// The instrument slot opcodes: 330 to 334, 337, 338 and 354 to 356. Every handler runs on
// the application thread after the dispatcher has written the opcode's name line; before
// KE_ENGINE_INITIALIZE (no graph) each answers its failure result without making anything.
#include <cstdint>

#include "engine/EngineManager.h"
#include "engine/Instance.h"
#include "engine/graph/GraphManager.h"
#include "engine/graph/SMPLModule.h"
#include "engine/opcodes/OpcodeTable.h"

namespace korvex {

namespace {

template <typename T>
T* pointer(intptr_t argument)
{
    return reinterpret_cast<T*>(argument);
}

int32_t slotOf(const OpcodeCall& call) { return static_cast<int32_t>(call.a3); }

int32_t resultOf(bool done) { return done ? KE_RESULT_DONE : KE_RESULT_FAILED; }

// Makes, initialises and starts the Zuna instrument and offers it to slot 0. The answer is
// always "no result of its own"; a module the graph refuses (the slot is taken) is
// stopped and deleted, so its engine and library are released.
int32_t instrumentAdd(EngineManager& engine, const OpcodeCall&)
{
    Instance* instance = engine.getEngineInstance();
    GraphManager* graph = engine.getGraph();
    if (instance == nullptr || graph == nullptr)
        return KE_RESULT_UNHANDLED;
    auto* instrument = new SMPLModule();
    instrument->initialize(instance, instance->getDSPInfo());
    instrument->start();
    if (!graph->addInstrument(0, instrument)) {
        instrument->stop();
        delete instrument;
    }
    return KE_RESULT_UNHANDLED;
}

int32_t instrumentRemove(EngineManager& engine, const OpcodeCall& call)
{
    GraphManager* graph = engine.getGraph();
    return resultOf(graph != nullptr && graph->removeInstrument(slotOf(call)));
}

int32_t guiShow(EngineManager& engine, const OpcodeCall& call)
{
    GraphManager* graph = engine.getGraph();
    return resultOf(graph != nullptr && graph->showInstrumentUI(slotOf(call), reinterpret_cast<HWND>(call.a1)));
}

int32_t guiClose(EngineManager& engine, const OpcodeCall& call)
{
    GraphManager* graph = engine.getGraph();
    return resultOf(graph != nullptr && graph->closeInstrumentUI(slotOf(call)));
}

int32_t guiIsShown(EngineManager& engine, const OpcodeCall& call)
{
    auto* shown = pointer<uint8_t>(call.a1);
    GraphManager* graph = engine.getGraph();
    if (shown == nullptr)
        return KE_RESULT_FAILED;
    bool flag = false;
    const bool done = graph != nullptr && graph->isInstrumentUIShown(slotOf(call), flag);
    *shown = done && flag ? 1 : 0;
    return resultOf(done);
}

int32_t gainDrySet(EngineManager& engine, const OpcodeCall& call)
{
    GraphManager* graph = engine.getGraph();
    return resultOf(graph != nullptr && graph->setInstrumentDryGain(slotOf(call), call.f));
}

int32_t gainDryGet(EngineManager& engine, const OpcodeCall& call)
{
    auto* gain = pointer<float>(call.a1);
    GraphManager* graph = engine.getGraph();
    if (gain == nullptr || graph == nullptr)
        return KE_RESULT_FAILED;
    float value = 0.0f;
    if (!graph->getInstrumentDryGain(slotOf(call), value))
        return KE_RESULT_FAILED;
    *gain = value;
    return KE_RESULT_DONE;
}

// The chunk's memory stays the instrument's; the caller copies it before any further call
// for that slot.
int32_t chunkSave(EngineManager& engine, const OpcodeCall& call)
{
    auto* data = pointer<void*>(call.a1);
    auto* size = pointer<uint32_t>(call.a2);
    GraphManager* graph = engine.getGraph();
    if (data == nullptr || size == nullptr || graph == nullptr)
        return KE_RESULT_FAILED;
    uint32_t chunkSize = 0;
    const bool done = graph->saveInstrumentChunk(slotOf(call), data, &chunkSize);
    *size = chunkSize;
    return resultOf(done);
}

int32_t chunkSaveEnd(EngineManager& engine, const OpcodeCall& call)
{
    GraphManager* graph = engine.getGraph();
    return resultOf(graph != nullptr && graph->saveInstrumentChunkEnd(slotOf(call)));
}

// a5 is a byte count: one that is not a positive 32-bit size is refused.
int32_t chunkLoad(EngineManager& engine, const OpcodeCall& call)
{
    const void* data = pointer<const void>(call.a1);
    GraphManager* graph = engine.getGraph();
    if (data == nullptr || call.a5 <= 0 || static_cast<uint64_t>(call.a5) > UINT32_MAX || graph == nullptr)
        return KE_RESULT_FAILED;
    return resultOf(graph->loadInstrumentChunk(slotOf(call), data, static_cast<uint32_t>(call.a5)));
}

const OpcodeEntry kEntries[] = {
    {KE_ENGINE_INSTRUMENT_ADD, "KE_ENGINE_INSTRUMENT_ADD", false, instrumentAdd},
    {KE_ENGINE_INSTRUMENT_REMOVE, "KE_ENGINE_INSTRUMENT_REMOVE", false, instrumentRemove},
    {KE_ENGINE_INSTRUMENT_GUI_SHOW, "KE_ENGINE_INSTRUMENT_GUI_SHOW", false, guiShow},
    {KE_ENGINE_INSTRUMENT_GUI_CLOSE, "KE_ENGINE_INSTRUMENT_GUI_CLOSE", false, guiClose},
    {KE_ENGINE_INSTRUMENT_GUI_ISSHOWN, "KE_ENGINE_INSTRUMENT_GUI_ISSHOWN", false, guiIsShown},
    {KE_ENGINE_INSTRUMENT_GAINDRY_SET, "KE_ENGINE_INSTRUMENT_GAINDRY_SET", false, gainDrySet},
    {KE_ENGINE_INSTRUMENT_GAINDRY_GET, "KE_ENGINE_INSTRUMENT_GAINDRY_GET", false, gainDryGet},
    {KE_ENGINE_INSTRUMENT_CHUNK_SAVE, "KE_ENGINE_INSTRUMENT_CHUNK_SAVE", false, chunkSave},
    {KE_ENGINE_INSTRUMENT_CHUNK_SAVE_END, "KE_ENGINE_INSTRUMENT_CHUNK_SAVE_END", false, chunkSaveEnd},
    {KE_ENGINE_INSTRUMENT_CHUNK_LOAD, "KE_ENGINE_INSTRUMENT_CHUNK_LOAD", false, chunkLoad},
};

}  // namespace

OpcodeGroup instrumentOpcodes() { return {kEntries, sizeof(kEntries) / sizeof(kEntries[0])}; }

}  // namespace korvex
