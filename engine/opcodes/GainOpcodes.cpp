// The master gain and output statistics opcodes: 506 to 508. Application thread, after
// the dispatcher's name line.
#include "engine/EngineManager.h"
#include "engine/graph/GraphManager.h"
#include "engine/opcodes/OpcodeTable.h"

namespace korvex {

namespace {

// The new gain travels in f, not in an integer argument. Without a graph the value is dropped and
// the answer is still done, unlike the getter, which fails.
int32_t masterGainSet(EngineManager& engine, const OpcodeCall& call)
{
    if (GraphManager* graph = engine.getGraph())
        graph->setMasterGain(call.f);
    return KE_RESULT_DONE;
}

int32_t masterGainGet(EngineManager& engine, const OpcodeCall& call)
{
    auto* gain = reinterpret_cast<float*>(call.a1);
    GraphManager* graph = engine.getGraph();
    // Both are tested before anything is written, so a failed call leaves the caller's float as it
    // was.
    if (gain == nullptr || graph == nullptr)
        return KE_RESULT_FAILED;
    *gain = graph->getMasterGain();
    return KE_RESULT_DONE;
}

// a1 is the record to fill and a3 the channel, cut to 32 bits.
int32_t audioStatGet(EngineManager& engine, const OpcodeCall& call)
{
    auto* record = reinterpret_cast<AudioStatRecord*>(call.a1);
    GraphManager* graph = engine.getGraph();
    if (record == nullptr || graph == nullptr)
        return KE_RESULT_FAILED;
    // The values land in locals first, so that a channel the graph refuses leaves the caller's
    // record untouched.
    uint8_t clipped = 0;
    float meterPeak = 0.0f;
    float heldPeak = 0.0f;
    float lastPeak = 0.0f;
    if (!graph->getAudioStatForChannel(static_cast<int32_t>(call.a3), clipped, meterPeak, heldPeak,
                                       lastPeak))
        return KE_RESULT_FAILED;
    // Reached only after the graph has accepted the channel; the four fields are then written
    // together.
    record->clipped = clipped;
    record->meterPeak = meterPeak;
    record->heldPeak = heldPeak;
    record->lastPeak = lastPeak;
    // A filled record has no result of its own.
    return KE_RESULT_UNHANDLED;
}

const OpcodeEntry kEntries[] = {
    {KE_ENGINE_MASTER_GAIN_SET, "KE_ENGINE_MASTER_GAIN_SET", false, masterGainSet},
    {KE_ENGINE_MASTER_GAIN_GET, "KE_ENGINE_MASTER_GAIN_GET", false, masterGainGet},
    {KE_ENGINE_AUDIOSTAT_GET, "KE_ENGINE_AUDIOSTAT_GET", false, audioStatGet},
};

}  // namespace

// The count follows from the array's size, so a new row in kEntries is picked up without a second
// edit.
OpcodeGroup gainOpcodes() { return {kEntries, sizeof(kEntries) / sizeof(kEntries[0])}; }

}  // namespace korvex
