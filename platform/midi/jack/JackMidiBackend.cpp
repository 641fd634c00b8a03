#include "JackMidiBackend.h"

#include "JackClient.h"
#include "JackMidiInput.h"
#include "JackMidiOutput.h"

#include <cstring>

namespace korvex::midi {

namespace {

bool isOwnPort(const char* fullName)
{
    return std::strncmp(fullName, kOwnClientPrefix, std::strlen(kOwnClientPrefix)) == 0;
}

void listDirection(jack_client_t* client, unsigned long flags, std::vector<MidiPortEntry>& into)
{
    const char** names = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, flags);
    if (!names) return;
    for (const char** n = names; *n; ++n) {
        if (isOwnPort(*n)) continue;
        jack_port_t* port = jack_port_by_name(client, *n);
        if (!port) continue;
        MidiPortEntry& entry = into.emplace_back(MidiPortEntry{jackPortDisplayName(port), *n});
        // A physical port may be a bridge of an ALSA sequencer device (the port snapshot
        // leaves such a one out).
        if (jack_port_flags(port) & JackPortIsPhysical) entry.bridgeNames = jackPortNames(port);
    }
    jack_free(names);
}

}  // namespace

void JackMidiBackend::listPorts(std::vector<MidiPortEntry>& inputs, std::vector<MidiPortEntry>& outputs)
{
    jack_client_t* client = openJackClient("list");
    if (!client) return;
    listDirection(client, JackPortIsOutput, inputs);
    listDirection(client, JackPortIsInput, outputs);
    jack_client_close(client);
}

MMRESULT JackMidiBackend::openInput(const MidiPortEntry& port, MidiInputFeed& feed,
                                    std::unique_ptr<MidiInputConnection>& connection)
{
    return JackMidiInput::open(port.key, feed, connection);
}

MMRESULT JackMidiBackend::openOutput(const MidiPortEntry& port,
                                     std::unique_ptr<MidiOutputConnection>& connection)
{
    return JackMidiOutput::open(port.key, connection);
}

}  // namespace korvex::midi
