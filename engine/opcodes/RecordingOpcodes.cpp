// The recording group of opcodes: the file of the next recording with its format, start
// and stop. They reach the graph's recorder and need the audio-file library.
#include "engine/EngineManager.h"
#include "engine/graph/GraphManager.h"
#include "engine/media/Sndfile.h"
#include "engine/opcodes/OpcodeTable.h"

namespace korvex {

namespace {

// Initialise loads the library and makes the graph, and shutdown forgets both: without a
// graph the library is not loaded. The library is asked only while the graph exists, so
// that no audio-file singleton is made outside that span.
bool libraryLoaded(GraphManager* graph)
{
    return graph != nullptr && Sndfile::getInstance()->isLoaded();
}

// a1: UTF-8 path; a3: container; a4: bits; a5: extensible flag.
int32_t setFile(EngineManager& engine, const OpcodeCall& call)
{
    const char* path = reinterpret_cast<const char*>(call.a1);
    if (path == nullptr)
        return KE_RESULT_FAILED;
    GraphManager* graph = engine.getGraph();
    if (!libraryLoaded(graph))
        return KE_RESULT_NO_AUDIOFILE_LIBRARY;
    const bool open = graph->setRecordingFile(path, static_cast<int32_t>(call.a3),
                                              static_cast<int32_t>(call.a5),
                                              static_cast<int32_t>(call.a4));
    return open ? KE_RESULT_DONE : KE_RESULT_FAILED;
}

int32_t start(EngineManager& engine, const OpcodeCall&)
{
    GraphManager* graph = engine.getGraph();
    if (!libraryLoaded(graph))
        return KE_RESULT_NO_AUDIOFILE_LIBRARY;
    return graph->startRecording() ? KE_RESULT_DONE : KE_RESULT_FAILED;
}

int32_t stop(EngineManager& engine, const OpcodeCall&)
{
    GraphManager* graph = engine.getGraph();
    if (!libraryLoaded(graph))
        return KE_RESULT_NO_AUDIOFILE_LIBRARY;
    return graph->stopRecording() ? KE_RESULT_DONE : KE_RESULT_FAILED;
}

const OpcodeEntry kEntries[] = {
    {KE_ENGINE_RECORDING_FILE_SET, "KE_ENGINE_RECORDING_FILE_SET", false, setFile},
    {KE_ENGINE_RECORDING_START, "KE_ENGINE_RECORDING_START", false, start},
    {KE_ENGINE_RECORDING_STOP, "KE_ENGINE_RECORDING_STOP", false, stop},
};

}  // namespace

OpcodeGroup recordingOpcodes() { return {kEntries, sizeof(kEntries) / sizeof(kEntries[0])}; }

}  // namespace korvex
