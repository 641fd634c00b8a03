// The custom module opcode: 320 puts the controller configuration module into slot 0.
// The handler runs on the application thread after the dispatcher has written the
// opcode's name line.
#include "engine/EngineManager.h"
#include "engine/Instance.h"
#include "engine/graph/GraphManager.h"
#include "engine/graph/ZefModule.h"
#include "engine/opcodes/OpcodeTable.h"

namespace korvex {

namespace {

// Makes, initialises and starts the controller configuration module and offers it to
// slot 0. The answer is always "no result of its own"; before KE_ENGINE_INITIALIZE (no
// graph) nothing is made, and a module the graph refuses (the slot is taken) is stopped
// and deleted rather than left to nobody.
int32_t customModuleAdd(EngineManager& engine, const OpcodeCall&)
{
    Instance* instance = engine.getEngineInstance();
    GraphManager* graph = engine.getGraph();
    if (instance == nullptr || graph == nullptr)
        return KE_RESULT_UNHANDLED;
    auto* module = new ZefModule();
    module->initialize(instance, instance->getDSPInfo());
    module->start();
    if (!graph->addCustomModule(0, module)) {
        module->stop();
        delete module;
    }
    return KE_RESULT_UNHANDLED;
}

const OpcodeEntry kEntries[] = {
    {KE_ENGINE_CUSTOM_MODULE_ADD, "KE_ENGINE_CUSTOM_MODULE_ADD", false, customModuleAdd},
};

}  // namespace

OpcodeGroup customModuleOpcodes() { return {kEntries, sizeof(kEntries) / sizeof(kEntries[0])}; }

}  // namespace korvex
