// The identity of a device a factory can make, and the base of the device factories.
#pragma once

#include <string>
#include <vector>

namespace korvex {

class Context;
class Module;

// name: the factory name, a kind prefix and a decimal counter ("AudioOutput_0"), unique
// within one factory. label: the device's display name, not necessarily unique.
struct DeviceDescriptor {
    std::string name;
    std::string label;
};

// Orders descriptors by name alone, byte by byte as unsigned values, a shorter name
// first on a common prefix.
struct DescriptorNameLess {
    bool operator()(const DeviceDescriptor& a, const DeviceDescriptor& b) const { return a.name < b.name; }
};

// A factory takes a snapshot of the device manager's records when it is made; the
// devices it makes belong to the caller. Application thread; no locks.
class BaseFactory {
public:
    virtual ~BaseFactory() = default;

    // Appends every descriptor in ascending name order; returns descriptors.
    virtual std::vector<DeviceDescriptor>& listDescriptors(std::vector<DeviceDescriptor>& descriptors) = 0;
    // The device of that name bound to the context, or null.
    virtual Module* createByName(Context* context, const std::string& name) = 0;
    // The device of the first descriptor in name order with that label, or null.
    virtual Module* createByLabel(Context* context, const std::string& label);
    // Forgets every descriptor.
    virtual void clear() = 0;
};

}  // namespace korvex
