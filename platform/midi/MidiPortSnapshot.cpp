#include "MidiPortSnapshot.h"

#include <cstring>

namespace korvex::midi {

void cutPortName(const std::string& name, char (&out)[32])
{
    size_t length = name.size();
    if (length > 31) {
        length = 31;
        // Back up over continuation bytes to the start of the character cut in two.
        while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) --length;
    }
    std::memcpy(out, name.data(), length);
    std::memset(out + length, 0, sizeof out - length);
}

MidiPortSnapshot& MidiPortSnapshot::instance()
{
    static MidiPortSnapshot snapshot;
    return snapshot;
}

void MidiPortSnapshot::refresh()
{
    std::lock_guard<std::mutex> guard(_mutex);
    takeLocked();
}

void MidiPortSnapshot::takeLocked()
{
    _inputs.clear();
    _outputs.clear();
    for (MidiBackend* backend : midiBackends()) {
        std::vector<MidiPortEntry> ins, outs;
        backend->listPorts(ins, outs);
        for (auto& e : ins) {
            MidiSnapshotPort& port = _inputs.emplace_back(MidiSnapshotPort{backend, std::move(e), {}});
            cutPortName(port.entry.name, port.name);
        }
        for (auto& e : outs) {
            MidiSnapshotPort& port = _outputs.emplace_back(MidiSnapshotPort{backend, std::move(e), {}});
            cutPortName(port.entry.name, port.name);
        }
    }
    _taken = true;
}

unsigned MidiPortSnapshot::inputCount()
{
    std::lock_guard<std::mutex> guard(_mutex);
    if (!_taken) takeLocked();
    return unsigned(_inputs.size());
}

unsigned MidiPortSnapshot::outputCount()
{
    std::lock_guard<std::mutex> guard(_mutex);
    if (!_taken) takeLocked();
    return unsigned(_outputs.size());
}

std::optional<MidiSnapshotPort> MidiPortSnapshot::input(unsigned id)
{
    std::lock_guard<std::mutex> guard(_mutex);
    if (!_taken) takeLocked();
    if (id >= _inputs.size()) return std::nullopt;
    return _inputs[id];
}

std::optional<MidiSnapshotPort> MidiPortSnapshot::output(unsigned id)
{
    std::lock_guard<std::mutex> guard(_mutex);
    if (!_taken) takeLocked();
    if (id >= _outputs.size()) return std::nullopt;
    return _outputs[id];
}

}  // namespace korvex::midi
