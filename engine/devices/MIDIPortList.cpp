#include "engine/devices/MIDIPortList.h"

#include "engine/devices/MIDIDriver.h"

namespace korvex {

void listMIDIPorts(std::vector<MIDIPortDescription>& ports)
{
    std::vector<int32_t> ids;
    MIDIDriver::listPortIds(ids);
    for (int32_t id : ids) {
        const MIDIPortInfo* info = MIDIDriver::getPortInfo(id);
        if (info == nullptr)
            continue;
        MIDIPortDescription port;
        port.id = info->id;
        port.name = info->name;
        port.interfaceName = info->interfaceName;
        port.isInput = info->isInput != 0;
        port.isOutput = info->isOutput != 0;
        port.working = info->working;
        ports.push_back(port);
    }
}

}  // namespace korvex
