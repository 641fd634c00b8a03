// The MIDI device opcodes: 509 to 512. Every handler runs on the application thread after
// the dispatcher has written the opcode's name line; before KE_ENGINE_INITIALIZE (no
// instance) each answers without making a device manager or factory.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/EngineManager.h"
#include "engine/Instance.h"
#include "engine/devices/DeviceManager.h"
#include "engine/devices/MIDIDevice.h"
#include "engine/devices/MIDIDeviceFactory.h"
#include "engine/graph/GraphManager.h"
#include "engine/opcodes/OpcodeTable.h"
#include "runtime/LogLine.h"

namespace korvex {

namespace {

template <typename T>
T* pointer(intptr_t argument)
{
    return reinterpret_cast<T*>(argument);
}

void fillRecord(MIDIDeviceRecord& record, int32_t id, const MIDIDeviceInfo& info)
{
    record.id = id;
    const size_t length = std::min<size_t>(info.displayName.size(), sizeof(record.name) - 1);
    std::memcpy(record.name, info.displayName.data(), length);
    record.name[length] = '\0';
}

// The list protocol: a count call (a1 null) writes the count to a2; a fill call writes at
// most a3 records from the start of a1, then their number to a2 (1 when a2 is null, the
// records written all the same).
int32_t deviceList(EngineManager& engine, const OpcodeCall& call)
{
    auto* countOut = pointer<int32_t>(call.a2);
    auto* records = pointer<MIDIDeviceRecord>(call.a1);
    std::vector<int32_t> ids;
    if (engine.getEngineInstance() != nullptr)
        MIDIDeviceFactory::getInstance()->listDevices(ids, static_cast<int32_t>(call.a4));
    if (records == nullptr) {
        if (countOut == nullptr)
            return KE_RESULT_FAILED;
        *countOut = static_cast<int32_t>(ids.size());
        return KE_RESULT_DONE;
    }
    const size_t n = std::min<size_t>(ids.size(), static_cast<uint32_t>(call.a3));
    DeviceManager* devices = n != 0 ? DeviceManager::getInstance() : nullptr;
    for (size_t i = 0; i < n; ++i) {
        const MIDIDeviceInfo* info = devices->getMIDIDeviceInfo(ids[i]);
        if (info != nullptr)
            fillRecord(records[i], ids[i], *info);
    }
    if (countOut == nullptr)
        return KE_RESULT_FAILED;
    *countOut = static_cast<int32_t>(n);
    return KE_RESULT_DONE;
}

int32_t deviceGet(EngineManager& engine, const OpcodeCall& call)
{
    auto* idOut = pointer<int32_t>(call.a1);
    if (idOut == nullptr)
        return KE_RESULT_FAILED;
    *idOut = -1;
    if (GraphManager* graph = engine.getGraph())
        if (MIDIDevice* device = graph->getMIDIDevice(static_cast<int32_t>(call.a3)))
            *idOut = device->getId();
    return KE_RESULT_DONE;
}

int32_t deviceEnable(EngineManager& engine, const OpcodeCall& call)
{
    Instance* instance = engine.getEngineInstance();
    GraphManager* graph = engine.getGraph();
    const auto id = static_cast<int32_t>(call.a3);
    if (call.a4 == -1) {
        if (graph != nullptr)
            graph->removeMIDIDevice(id);
        return KE_RESULT_DONE;
    }
    if (instance == nullptr || graph == nullptr)
        return KE_RESULT_FAILED;
    Module* made = MIDIDeviceFactory::getInstance()->createDevice(instance, id);
    auto* device = dynamic_cast<MIDIDevice*>(made);
    if (device == nullptr) {
        delete made;
        return KE_RESULT_FAILED;
    }
    if (!device->initialize(instance, instance->getDSPInfo())) {
        KX_LOG_E << "MIDIDevice can't be loaded!, choose another";
        // Gives the record back, so that the port can be chosen again.
        delete device;
        return KE_RESULT_MIDI_INIT_FAILED;
    }
    device->acquire();
    graph->addMIDIDevice(id, device);
    return KE_RESULT_DONE;
}

int32_t deviceGetUsed(EngineManager& engine, const OpcodeCall& call)
{
    auto* ids = pointer<EngineDeviceIdList>(call.a1);
    if (ids == nullptr)
        return KE_RESULT_FAILED;
    if (GraphManager* graph = engine.getGraph())
        graph->getUsedMIDIDevices(*ids, static_cast<int32_t>(call.a3));
    return KE_RESULT_DONE;
}

const OpcodeEntry kEntries[] = {
    {KE_ENGINE_MIDIDEVICE_LIST, "KE_ENGINE_MIDIDEVICE_LIST", false, deviceList},
    {KE_ENGINE_MIDIDEVICE_GET, "KE_ENGINE_MIDIDEVICE_GET", false, deviceGet},
    {KE_ENGINE_MIDIDEVICE_ENABLE, "KE_ENGINE_MIDIDEVICE_ENABLE", false, deviceEnable},
    {KE_ENGINE_MIDIDEVICE_GETUSED, "KE_ENGINE_MIDIDEVICE_GETUSED", false, deviceGetUsed},
};

}  // namespace

OpcodeGroup midiOpcodes() { return {kEntries, sizeof(kEntries) / sizeof(kEntries[0])}; }

}  // namespace korvex
