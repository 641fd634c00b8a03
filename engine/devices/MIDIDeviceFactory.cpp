#include "engine/devices/MIDIDeviceFactory.h"

#include "engine/devices/DeviceManager.h"
#include "engine/devices/MIDIDevice.h"

namespace korvex {

MIDIDeviceFactory::MIDIDeviceFactory() : _inputs(0), _outputs(0), _virtuals(0), _registryMade(false)
{
    std::vector<MIDIDeviceInfo*> infos;
    DeviceManager::getInstance()->getMIDIDeviceInfos(infos);
    for (const MIDIDeviceInfo* info : infos) {
        if (info == nullptr || !info->working)
            continue;
        const std::string name = nameFor(info->direction, info->interfaceName, "MIDIOuput_");
        _devices.emplace(DeviceDescriptor{name, info->displayName}, info->portId);
    }
}

std::string MIDIDeviceFactory::nameFor(int32_t direction, const std::string& interfaceName,
                                       const char* outputPrefix)
{
    const bool isVirtual = interfaceName == "virtual";
    switch (direction) {
    case 0:
        return isVirtual ? "MidiVirtual_" + std::to_string(_virtuals++) : "MidiInput_" + std::to_string(_inputs++);
    case 1:
        return isVirtual ? "MidiVirtual_" + std::to_string(_virtuals++)
                         : outputPrefix + std::to_string(_outputs++);
    default:
        return std::string();
    }
}

std::vector<DeviceDescriptor>& MIDIDeviceFactory::listDescriptors(std::vector<DeviceDescriptor>& descriptors)
{
    for (const auto& [descriptor, id] : _devices)
        descriptors.push_back(descriptor);
    return descriptors;
}

void MIDIDeviceFactory::listDevices(std::vector<int32_t>& ids, int32_t direction)
{
    if (direction < 0 || direction > 2)
        return;
    DeviceManager* devices = DeviceManager::getInstance();
    for (const auto& [descriptor, id] : _devices) {
        const MIDIDeviceInfo* info = devices->getMIDIDeviceInfo(id);
        // An id whose record a later enumeration no longer has is not offered.
        if (info == nullptr)
            continue;
        if (direction == 2 || info->direction == direction)
            ids.push_back(id);
    }
}

Module* MIDIDeviceFactory::make(Context* context, const DeviceDescriptor& descriptor, int32_t id)
{
    DeviceManager* devices = DeviceManager::getInstance();
    MIDIDeviceInfo* info = devices->getMIDIDeviceInfo(id);
    if (info == nullptr || !info->available)
        return nullptr;
    MIDIDevice* device = new MIDIDevice(descriptor.name, id, info->isInput, info->isOutput, info->direction,
                                        info->displayName);
    device->setContext(context);
    devices->setMIDIDevice(id, device);
    return device;
}

Module* MIDIDeviceFactory::createDevice(Context* context, int32_t id)
{
    for (const auto& [descriptor, deviceId] : _devices)
        if (deviceId == id)
            return make(context, descriptor, deviceId);
    return nullptr;
}

Module* MIDIDeviceFactory::createByName(Context* context, const std::string& name)
{
    auto found = _devices.find(DeviceDescriptor{name, std::string()});
    return found != _devices.end() ? make(context, found->first, found->second) : nullptr;
}

Module* MIDIDeviceFactory::createByLabel(Context* context, const std::string& label)
{
    for (const auto& [descriptor, id] : _devices)
        if (descriptor.label == label)
            return make(context, descriptor, id);
    return nullptr;
}

void MIDIDeviceFactory::clear() { _devices.clear(); }

void MIDIDeviceFactory::setRegistryMade() { _registryMade = true; }

void MIDIDeviceFactory::addDevice(int32_t portId)
{
    const MIDIDeviceInfo* info = DeviceManager::getInstance()->getMIDIDeviceInfo(portId);
    if (info == nullptr || !info->working)
        return;
    DeviceDescriptor descriptor{nameFor(info->direction, info->interfaceName, "MIDIOutput_"), info->displayName};
    _devices.emplace(descriptor, portId);
    if (!_registryMade)
        _added.push_back(descriptor);
}

void MIDIDeviceFactory::removeDevice(int32_t portId)
{
    for (auto it = _devices.begin(); it != _devices.end(); ++it) {
        if (it->second != portId)
            continue;
        if (!_registryMade)
            _removed.push_back(it->first);
        _devices.erase(it);
        return;
    }
}

void MIDIDeviceFactory::getAddedDevices(std::vector<DeviceDescriptor>& descriptors)
{
    descriptors.insert(descriptors.end(), _added.begin(), _added.end());
}

void MIDIDeviceFactory::getRemovedDevices(std::vector<DeviceDescriptor>& descriptors)
{
    descriptors.insert(descriptors.end(), _removed.begin(), _removed.end());
}

}  // namespace korvex
