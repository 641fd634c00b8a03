#include "engine/devices/Factory.h"

#include "engine/devices/AudioDeviceFactory.h"
#include "engine/devices/MIDIDeviceFactory.h"
#include "runtime/LogLine.h"

namespace korvex {

Factory::Factory() : _audioFactory(nullptr)
{
    KX_LOG_I << "Factory init";
    KX_LOG_I << "Factory init AudioDeviceFactory";
    _audioFactory = new AudioDeviceFactory();
    registerFactory(_audioFactory);
    KX_LOG_I << "Factory init MIDIDeviceFactory";
    MIDIDeviceFactory* midiFactory = MIDIDeviceFactory::getInstance();
    registerFactory(midiFactory);
    if (midiFactory != nullptr)
        midiFactory->setRegistryMade();
}

Factory::~Factory() { clear(); }

void Factory::registerFactory(BaseFactory* factory)
{
    if (factory == nullptr)
        return;
    std::vector<DeviceDescriptor> descriptors;
    for (const DeviceDescriptor& descriptor : factory->listDescriptors(descriptors)) {
        _names[descriptor.name] = descriptor;
        _owners.erase(descriptor);
        _owners.emplace(descriptor, factory);
    }
}

void Factory::unregisterFactory(BaseFactory* factory)
{
    if (factory == nullptr)
        return;
    std::vector<DeviceDescriptor> owned;
    for (const auto& [descriptor, owner] : _owners)
        if (owner == factory)
            owned.push_back(descriptor);
    for (const DeviceDescriptor& descriptor : owned) {
        _names.erase(descriptor.name);
        _owners.erase(descriptor);
    }
    if (factory == _audioFactory)
        _audioFactory = nullptr;
    factory->clear();
    delete factory;
}

Module* Factory::createByName(Context* context, const std::string& name)
{
    auto named = _names.find(name);
    if (named == _names.end())
        return nullptr;
    auto owner = _owners.find(named->second);
    return owner != _owners.end() ? owner->second->createByName(context, name) : nullptr;
}

Module* Factory::createByLabel(Context* context, const std::string& label)
{
    for (const auto& [name, descriptor] : _names) {
        if (descriptor.label != label)
            continue;
        auto owner = _owners.find(descriptor);
        return owner != _owners.end() ? owner->second->createByLabel(context, label) : nullptr;
    }
    return nullptr;
}

bool Factory::getDescriptor(const std::string& name, DeviceDescriptor& descriptor)
{
    auto named = _names.find(name);
    if (named == _names.end())
        return false;
    descriptor = named->second;
    return true;
}

void Factory::listDescriptors(std::vector<DeviceDescriptor>& descriptors)
{
    for (const auto& [descriptor, owner] : _owners)
        descriptors.push_back(descriptor);
}

AudioDeviceFactory* Factory::getAudioDeviceFactory() { return _audioFactory; }

// The MIDI device factory is a single instance of its own and outlives the registry.
void Factory::clear()
{
    _owners.clear();
    _names.clear();
    if (_audioFactory != nullptr) {
        _audioFactory->clear();
        delete _audioFactory;
        _audioFactory = nullptr;
    }
}

}  // namespace korvex
