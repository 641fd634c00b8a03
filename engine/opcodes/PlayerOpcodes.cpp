// The MIDI file player group of opcodes: 303 to 307. They reach the graph's player on the
// application thread after the dispatcher has written the opcode's name line (306 writes
// none, so that a host may poll it); before KE_ENGINE_INITIALIZE (no graph) each answers
// its failure result.
#include "engine/EngineManager.h"
#include "engine/graph/GraphManager.h"
#include "engine/opcodes/OpcodeTable.h"

namespace korvex {

namespace {

int32_t play(EngineManager& engine, const OpcodeCall&)
{
    GraphManager* graph = engine.getGraph();
    if (graph == nullptr)
        return KE_RESULT_FAILED;
    graph->playMIDIFile();
    return KE_RESULT_DONE;
}

int32_t stop(EngineManager& engine, const OpcodeCall&)
{
    GraphManager* graph = engine.getGraph();
    if (graph == nullptr)
        return KE_RESULT_FAILED;
    graph->stopMIDIFile();
    return KE_RESULT_DONE;
}

// a3: percent of the file (0 start, 100 end).
int32_t seek(EngineManager& engine, const OpcodeCall& call)
{
    GraphManager* graph = engine.getGraph();
    if (graph == nullptr)
        return KE_RESULT_FAILED;
    graph->seekMIDIFile(static_cast<int32_t>(call.a3));
    return KE_RESULT_DONE;
}

// a1: out double, the fraction of the file played.
int32_t position(EngineManager& engine, const OpcodeCall& call)
{
    auto* fraction = reinterpret_cast<double*>(call.a1);
    if (fraction == nullptr)
        return KE_RESULT_FAILED;
    GraphManager* graph = engine.getGraph();
    if (graph == nullptr)
        return KE_RESULT_FAILED;
    *fraction = graph->getMIDIFilePosition();
    return KE_RESULT_DONE;
}

// a1: UTF-8 path.
int32_t load(EngineManager& engine, const OpcodeCall& call)
{
    const char* path = reinterpret_cast<const char*>(call.a1);
    if (path == nullptr)
        return KE_RESULT_UNHANDLED;
    GraphManager* graph = engine.getGraph();
    if (graph == nullptr)
        return KE_RESULT_FAILED;
    return graph->loadMIDIFile(path) ? KE_RESULT_DONE : KE_RESULT_FAILED;
}

const OpcodeEntry kEntries[] = {
    {KE_ENGINE_MIDI_PLAY, "KE_ENGINE_MIDI_PLAY", false, play},
    {KE_ENGINE_MIDI_STOP, "KE_ENGINE_MIDI_STOP", false, stop},
    {KE_ENGINE_MIDI_SEEK, "KE_ENGINE_MIDI_SEEK", false, seek},
    {KE_ENGINE_MIDI_POSITION_GET, "KE_ENGINE_MIDI_POSITION_GET", true, position},
    {KE_ENGINE_MIDI_LOAD, "KE_ENGINE_MIDI_LOAD", false, load},
};

}  // namespace

OpcodeGroup playerOpcodes() { return {kEntries, sizeof(kEntries) / sizeof(kEntries[0])}; }

}  // namespace korvex
