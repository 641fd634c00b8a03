// The inputs of the driver: the controller's raw MIDI devices (/dev/snd/midiC<card>D<n>
// of every card whose name contains "Zef USB", in card and device order), then one
// input per path in KX_DUNRIK_FIFOS, in the variable's order.
#pragma once

#include <string>
#include <vector>

namespace korvex::dunrik {

struct DunrikDevice {
    std::string name;  // at most 31 bytes
    std::string path;
};

class DunrikDeviceList {
public:
    static constexpr const char* kFifoVariable = "KX_DUNRIK_FIFOS";
    static constexpr const char* kProductName = "Zef USB";

    // Looks at the machine and the environment now.
    static std::vector<DunrikDevice> scan();
};

}  // namespace korvex::dunrik
