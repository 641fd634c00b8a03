// The MIDI ports the device manager lists at engine initialisation.
#pragma once

#include <vector>

#include "engine/devices/DeviceManager.h"

namespace korvex {

// Appends one description per MIDI port the system can see, in ascending port id.
// Application thread.
void listMIDIPorts(std::vector<MIDIPortDescription>& ports);

}  // namespace korvex
