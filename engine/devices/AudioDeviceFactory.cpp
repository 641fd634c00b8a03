#include "engine/devices/AudioDeviceFactory.h"

#include "engine/devices/AudioDevice.h"
#include "engine/devices/DeviceManager.h"
#include "engine/devices/InstantiationException.h"

namespace korvex {

AudioDeviceFactory::AudioDeviceFactory()
{
    DeviceManager* devices = DeviceManager::getInstance();
    const int32_t count = devices->getAudioDeviceCount();
    int inputs = 0;
    int outputs = 0;
    int duplexes = 0;
    for (int32_t id = 0; id < count; ++id) {
        const AudioDeviceInfo* info = devices->getDeviceInfo(id);
        if (info == nullptr || !info->available || !info->infoValid || !info->usable)
            continue;
        std::string name;
        switch (info->direction) {
        case 0: name = "AudioInput_" + std::to_string(inputs++); break;
        case 1: name = "AudioOutput_" + std::to_string(outputs++); break;
        case 2: name = "AudioDuplex_" + std::to_string(duplexes++); break;
        default: break;
        }
        _devices.emplace(DeviceDescriptor{name, info->displayName}, id);
    }
}

std::vector<DeviceDescriptor>& AudioDeviceFactory::listDescriptors(std::vector<DeviceDescriptor>& descriptors)
{
    for (const auto& [descriptor, id] : _devices)
        descriptors.push_back(descriptor);
    return descriptors;
}

void AudioDeviceFactory::listDevices(std::vector<int32_t>& ids)
{
    for (const auto& [descriptor, id] : _devices)
        ids.push_back(id);
}

Module* AudioDeviceFactory::make(Context* context, const DeviceDescriptor& descriptor, int32_t id)
{
    DeviceManager* devices = DeviceManager::getInstance();
    AudioDeviceInfo* info = devices->getDeviceInfo(id);
    if (info == nullptr || !info->available)
        return nullptr;
    if (!devices->claimAudioDevice(context, id))
        throw InstantiationException("Only one audio device at the same time");
    AudioDevice* device = new AudioDevice(descriptor.name, id,
                                          static_cast<uint32_t>(info->maxInputChannels),
                                          static_cast<uint32_t>(info->maxOutputChannels),
                                          info->direction);
    device->setContext(context);
    devices->setAudioDevice(id, device);
    return device;
}

Module* AudioDeviceFactory::createDevice(Context* context, int32_t id)
{
    for (const auto& [descriptor, deviceId] : _devices)
        if (deviceId == id)
            return make(context, descriptor, deviceId);
    return nullptr;
}

Module* AudioDeviceFactory::createByName(Context* context, const std::string& name)
{
    auto found = _devices.find(DeviceDescriptor{name, std::string()});
    return found != _devices.end() ? make(context, found->first, found->second) : nullptr;
}

Module* AudioDeviceFactory::createByLabel(Context* context, const std::string& label)
{
    for (const auto& [descriptor, id] : _devices)
        if (descriptor.label == label)
            return make(context, descriptor, id);
    return nullptr;
}

void AudioDeviceFactory::clear() { _devices.clear(); }

}  // namespace korvex
