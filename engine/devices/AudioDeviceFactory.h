// The factory of the PortAudio devices.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/devices/BaseFactory.h"

namespace korvex {

// Names every available, described and usable audio record of the device manager when it
// is made: "AudioInput_", "AudioOutput_" or "AudioDuplex_" by the record's direction, each
// prefix with its own counter. Making a device binds it to the context
// (DeviceManager::claimAudioDevice) and records it in the device manager; a context that
// has a device already is refused with InstantiationException. Application thread.
class AudioDeviceFactory : public BaseFactory {
public:
    AudioDeviceFactory();

    std::vector<DeviceDescriptor>& listDescriptors(std::vector<DeviceDescriptor>& descriptors) override;
    Module* createByName(Context* context, const std::string& name) override;
    Module* createByLabel(Context* context, const std::string& label) override;
    void clear() override;

    // Appends the device id of every descriptor, in name order.
    void listDevices(std::vector<int32_t>& ids);
    // The device of the first descriptor, in name order, with that id; null when none has
    // it or its record is in use. Throws InstantiationException when the context may not
    // have it.
    Module* createDevice(Context* context, int32_t id);

private:
    Module* make(Context* context, const DeviceDescriptor& descriptor, int32_t id);

    std::map<DeviceDescriptor, int32_t, DescriptorNameLess> _devices;
};

}  // namespace korvex
