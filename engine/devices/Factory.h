// The registry of the device factories.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/devices/BaseFactory.h"
#include "runtime/Singleton.h"

namespace korvex {

class AudioDeviceFactory;

// Made by the engine's initialisation once the device manager has listed its devices,
// and kept until the process ends (a later engine manager reuses it). It makes and owns
// the audio device factory, registers the MIDI device factory's single instance (which it
// does not own) and indexes the descriptors of every registered factory by name.
// Application thread; no locks.
class Factory : public Singleton<Factory> {
public:
    Factory();
    // clear().
    ~Factory() override;

    Factory(const Factory&) = delete;
    Factory& operator=(const Factory&) = delete;

    // Indexes every descriptor of the factory (a name seen before now names this one).
    void registerFactory(BaseFactory* factory);
    // Forgets the factory's descriptors, clears and deletes the factory.
    void unregisterFactory(BaseFactory* factory);
    // Made by the factory that owns the name or label; null when none does.
    Module* createByName(Context* context, const std::string& name);
    Module* createByLabel(Context* context, const std::string& label);
    bool getDescriptor(const std::string& name, DeviceDescriptor& descriptor);
    // Appends every descriptor in name order.
    void listDescriptors(std::vector<DeviceDescriptor>& descriptors);
    AudioDeviceFactory* getAudioDeviceFactory();
    // Empties the indexes and deletes the audio device factory (not the MIDI one).
    void clear();

private:
    std::map<DeviceDescriptor, BaseFactory*, DescriptorNameLess> _owners;
    std::map<std::string, DeviceDescriptor> _names;
    AudioDeviceFactory* _audioFactory;
};

}  // namespace korvex
