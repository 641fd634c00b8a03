// The process's list of MIDI ports: a snapshot of every backend's ports, inputs and
// outputs each numbered from 0 in backend-table order. Taken by the first query and
// again only by refresh(), so that ids never move between two enumerations. A port
// that bridges a hardware device an earlier backend listed (its names hold the
// device's name, "-" and "_" read as blanks, any case) is left out, so that one device
// is listed once.
//
// Ordinary threads only (it asks the backends, which may wait); one mutex serialises
// it. Queries hand out copies, so a refresh never changes a port being opened.
#pragma once

#include "MidiBackend.h"

#include <mutex>
#include <optional>
#include <vector>

namespace korvex::midi {

struct MidiSnapshotPort {
    MidiBackend* backend;
    MidiPortEntry entry;
    char name[32];  // the capability name: cut to 31 bytes on a character boundary
};

class MidiPortSnapshot {
public:
    static MidiPortSnapshot& instance();

    void refresh();
    unsigned inputCount();
    unsigned outputCount();
    std::optional<MidiSnapshotPort> input(unsigned id);
    std::optional<MidiSnapshotPort> output(unsigned id);

private:
    void takeLocked();

    std::mutex _mutex;
    bool _taken = false;
    std::vector<MidiSnapshotPort> _inputs;
    std::vector<MidiSnapshotPort> _outputs;
};

// Cuts a UTF-8 name to at most 31 bytes without splitting a character.
void cutPortName(const std::string& name, char (&out)[32]);

}  // namespace korvex::midi
