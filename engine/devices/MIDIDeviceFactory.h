// The factory of the MIDI devices.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/devices/BaseFactory.h"
#include "runtime/Singleton.h"

namespace korvex {

// Names every working MIDI record of the device manager when it is made: "MidiInput_"
// for inputs and "MIDIOuput_" for outputs (records of the interface "virtual" would take
// "MidiVirtual_"), each prefix with its own counter; the map is fixed from then on except
// through addDevice and removeDevice. Making a device binds it to the context and records
// it in the device manager; a record in use gives no device.
//
// One instance, made by the factory registry (or an earlier getInstance) and kept until
// the process ends: a later engine manager reuses it. Application thread; no locks.
class MIDIDeviceFactory : public BaseFactory, public Singleton<MIDIDeviceFactory> {
public:
    MIDIDeviceFactory();

    std::vector<DeviceDescriptor>& listDescriptors(std::vector<DeviceDescriptor>& descriptors) override;
    Module* createByName(Context* context, const std::string& name) override;
    Module* createByLabel(Context* context, const std::string& label) override;
    void clear() override;

    // Appends, in name order, the id of every descriptor whose record has the direction
    // (0 inputs, 1 outputs), every id for 2, none for any other value.
    void listDevices(std::vector<int32_t>& ids, int32_t direction);
    // The device of the first descriptor, in name order, with that id; null when none has
    // it, its record is gone or in use.
    Module* createDevice(Context* context, int32_t id);

    // A descriptor for one more working record, the counters going on ("MIDIOutput_" for
    // an output); while the registry does not exist yet it is also kept in the added list.
    void addDevice(int32_t portId);
    // Forgets the first descriptor in name order with that id; while the registry does not
    // exist yet it is kept in the removed list first.
    void removeDevice(int32_t portId);
    void getAddedDevices(std::vector<DeviceDescriptor>& descriptors);
    void getRemovedDevices(std::vector<DeviceDescriptor>& descriptors);
    // Called by the factory registry once it has registered this factory: from then on
    // added and removed descriptors are no longer kept in the lists.
    void setRegistryMade();

private:
    // The name for a record, counting it; empty for a direction other than 0 and 1.
    std::string nameFor(int32_t direction, const std::string& interfaceName, const char* outputPrefix);
    Module* make(Context* context, const DeviceDescriptor& descriptor, int32_t id);

    std::map<DeviceDescriptor, int32_t, DescriptorNameLess> _devices;
    int _inputs;
    int _outputs;
    int _virtuals;
    std::vector<DeviceDescriptor> _added;
    std::vector<DeviceDescriptor> _removed;
    bool _registryMade;
};

}  // namespace korvex
