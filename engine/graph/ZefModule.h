// The controller configuration module: the graph's custom module.
#pragma once

#include <vector>

#include "engine/graph/Module.h"

namespace korvex {

class MIDIDevice;

// Exchanges the controller's set-up with the controller while its configuration window
// is shown.
class ZefModule : public Module {
public:
    ~ZefModule() override = default;

    // Block thread, once per block while isUIShown answers true: every MIDI input and
    // every MIDI output of the graph, each in ascending id order. The lists belong to the
    // graph and stay valid for the call; must not allocate, wait for a lock or log beyond
    // its own lines.
    virtual void serviceDevices(const std::vector<MIDIDevice*>& inputs,
                                const std::vector<MIDIDevice*>& outputs) = 0;
};

}  // namespace korvex
