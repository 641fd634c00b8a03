// The MIDI device factory over a device manager that holds a fixed set of MIDI records:
// the names it gives, the order it lists ids in, which records it leaves out, the devices
// it makes, and the records it learns later.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/devices/DeviceManager.h"
#include "engine/devices/MIDIDevice.h"
#include "engine/devices/MIDIDeviceFactory.h"

using namespace korvex;

namespace {

class MIDIFactory : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Two outputs, eleven inputs (so that a counter reaches two digits), an input whose
        // capabilities could not be read, and a port of the interface "virtual".
        std::vector<MIDIPortDescription> ports = {
            {0, "Zef USB", "Windows", false, true, true},
            {1, "Synth", "Windows", false, true, true},
        };
        for (int32_t id = 2; id <= 12; ++id)
            ports.push_back({id, "In", "Windows", true, false, true});
        ports.push_back({13, "Broken", "Windows", true, false, false});
        ports.push_back({14, "Loop", "virtual", true, false, true});
        DeviceManager::getInstance()->enumerateMIDIDevices(ports);
        _factory = std::make_unique<MIDIDeviceFactory>();
    }

    void TearDown() override
    {
        _factory.reset();
        DeviceManager::destroyInstance();
    }

    std::vector<std::string> names()
    {
        std::vector<DeviceDescriptor> descriptors;
        std::vector<std::string> result;
        for (const DeviceDescriptor& d : _factory->listDescriptors(descriptors))
            result.push_back(d.name);
        return result;
    }

    std::vector<int32_t> ids(int32_t direction)
    {
        std::vector<int32_t> result;
        _factory->listDevices(result, direction);
        return result;
    }

    std::unique_ptr<MIDIDeviceFactory> _factory;
};

TEST_F(MIDIFactory, NamesWorkingRecordsPerKindAndListsThemInByteOrderOfTheNames)
{
    const std::vector<std::string> expected = {
        "MIDIOuput_0", "MIDIOuput_1", "MidiInput_0", "MidiInput_1", "MidiInput_10", "MidiInput_2",
        "MidiInput_3", "MidiInput_4", "MidiInput_5", "MidiInput_6", "MidiInput_7", "MidiInput_8",
        "MidiInput_9", "MidiVirtual_0"};
    EXPECT_EQ(names(), expected);

    // Ids follow the names: "MidiInput_10" (port 12) comes before "MidiInput_2" (port 4);
    // the record that does not work (13) is never offered.
    const std::vector<int32_t> inputs = {2, 3, 12, 4, 5, 6, 7, 8, 9, 10, 11, 14};
    EXPECT_EQ(ids(0), inputs);
    EXPECT_EQ(ids(1), (std::vector<int32_t>{0, 1}));
    std::vector<int32_t> all = {0, 1};
    all.insert(all.end(), inputs.begin(), inputs.end());
    EXPECT_EQ(ids(2), all);
    EXPECT_TRUE(ids(3).empty());
    EXPECT_TRUE(ids(-1).empty());
    EXPECT_EQ(_factory->createDevice(nullptr, 13), nullptr);
    EXPECT_EQ(_factory->createDevice(nullptr, 99), nullptr);
}

TEST_F(MIDIFactory, MakesOneDevicePerRecordUntilItIsReleased)
{
    DeviceManager* devices = DeviceManager::getInstance();
    std::unique_ptr<Module> made(_factory->createDevice(nullptr, 12));
    auto* device = dynamic_cast<MIDIDevice*>(made.get());
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->getName(), "MidiInput_10");
    EXPECT_EQ(device->getLabel(), "In_10(in)");
    EXPECT_EQ(device->getId(), 12);
    EXPECT_EQ(device->getDirection(), 0);
    EXPECT_EQ(devices->getMIDIDeviceInfo(12)->device, device);

    // Acquired: the record is in use and no second device is made for it.
    device->acquire();
    EXPECT_EQ(_factory->createDevice(nullptr, 12), nullptr);
    // Deleting the device gives the record back.
    made.reset();
    EXPECT_TRUE(devices->getMIDIDeviceInfo(12)->available);
    EXPECT_EQ(devices->getMIDIDeviceInfo(12)->device, nullptr);
    made.reset(_factory->createDevice(nullptr, 12));
    EXPECT_NE(made, nullptr);

    std::unique_ptr<Module> output(_factory->createByName(nullptr, "MIDIOuput_1"));
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(static_cast<MIDIDevice*>(output.get())->getDirection(), 1);
    EXPECT_EQ(static_cast<MIDIDevice*>(output.get())->getLabel(), "Synth(out)");
    std::unique_ptr<Module> byLabel(_factory->createByLabel(nullptr, "Zef USB(out)"));
    ASSERT_NE(byLabel, nullptr);
    EXPECT_EQ(static_cast<MIDIDevice*>(byLabel.get())->getId(), 0);
    EXPECT_EQ(_factory->createByName(nullptr, "MIDIOuput_"), nullptr) << "names match whole";
}

TEST_F(MIDIFactory, LaterRecordsAreAddedWithTheCountersGoingOn)
{
    DeviceManager::getInstance()->enumerateMIDIDevices({
        {20, "Late", "Windows", false, true, true},
        {21, "Late", "Windows", true, false, true},
        {22, "Dead", "Windows", false, true, false},
    });
    EXPECT_EQ(ids(1), (std::vector<int32_t>{0, 1})) << "fixed when made";

    _factory->addDevice(20);
    _factory->addDevice(21);
    _factory->addDevice(22);  // not working: no descriptor
    _factory->addDevice(99);  // no record
    _factory->removeDevice(3);
    _factory->removeDevice(98);
    std::vector<DeviceDescriptor> added, removed;
    _factory->getAddedDevices(added);
    _factory->getRemovedDevices(removed);
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0].name, "MIDIOutput_2") << "the added output's own spelling";
    EXPECT_EQ(added[0].label, "Late(out)");
    EXPECT_EQ(added[1].name, "MidiInput_11");
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].name, "MidiInput_1");
    EXPECT_EQ(ids(1), (std::vector<int32_t>{0, 1, 20}));
    EXPECT_EQ(ids(0).size(), 12u);

    // Once the registry exists the lists no longer grow.
    _factory->setRegistryMade();
    _factory->removeDevice(20);
    _factory->addDevice(20);
    added.clear();
    removed.clear();
    _factory->getAddedDevices(added);
    _factory->getRemovedDevices(removed);
    EXPECT_EQ(added.size(), 2u);
    EXPECT_EQ(removed.size(), 1u);
    EXPECT_EQ(ids(1), (std::vector<int32_t>{0, 1, 20}));
}

}  // namespace
