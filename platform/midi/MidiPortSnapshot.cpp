#include "MidiPortSnapshot.h"

#include <cctype>
#include <cstring>
#include <span>

#include <kx/Utf8Prefix.h>

namespace korvex::midi {

namespace {

// Lower case, with "-" and "_" read as blanks: bridges spell a device's name either way.
std::string foldName(const std::string& name)
{
    std::string folded(name);
    for (char& c : folded) c = c == '-' || c == '_' ? ' ' : char(std::tolower(static_cast<unsigned char>(c)));
    return folded;
}

// Whether the port is a bridge of a hardware port of an earlier backend: one of its names
// holds the name of that port's device.
bool bridgesListedDevice(const MidiPortEntry& port, std::span<const MidiSnapshotPort> listed)
{
    for (const std::string& name : port.bridgeNames) {
        const std::string folded = foldName(name);
        for (const MidiSnapshotPort& other : listed) {
            if (!other.entry.device.empty() && folded.find(foldName(other.entry.device)) != std::string::npos)
                return true;
        }
    }
    return false;
}

}  // namespace

void cutPortName(const std::string& name, char (&out)[32])
{
    const size_t length = kxUtf8PrefixLength(name.data(), name.size(), 31);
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
        // One device is listed once: a bridge (a desktop's JACK bridge of the ALSA
        // sequencer) would have each note and each request doubled.
        const size_t earlierInputs = _inputs.size(), earlierOutputs = _outputs.size();
        for (auto& e : ins) {
            if (bridgesListedDevice(e, {_inputs.data(), earlierInputs})) continue;
            MidiSnapshotPort& port = _inputs.emplace_back(MidiSnapshotPort{backend, std::move(e), {}});
            cutPortName(port.entry.name, port.name);
        }
        for (auto& e : outs) {
            if (bridgesListedDevice(e, {_outputs.data(), earlierOutputs})) continue;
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
