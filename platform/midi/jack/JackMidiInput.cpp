#include "JackMidiInput.h"

#include "JackClient.h"

#include <jack/midiport.h>

#include <cerrno>

namespace korvex::midi {

namespace {

constexpr auto kConnectLimit = std::chrono::milliseconds(1000);

}  // namespace

MMRESULT JackMidiInput::open(const std::string& source, MidiInputFeed& feed,
                             std::unique_ptr<MidiInputConnection>& connection)
{
    std::unique_ptr<JackMidiInput> input(new JackMidiInput(feed));
    input->_client = openJackClient("in");
    if (!input->_client) return MMSYSERR_NODRIVER;
    if (!jack_port_by_name(input->_client, source.c_str())) return MMSYSERR_NODRIVER;
    input->_port = jack_port_register(input->_client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    if (!input->_port) return MMSYSERR_ERROR;
    if (jack_set_process_callback(input->_client, &JackMidiInput::process, input.get()) != 0 ||
        jack_activate(input->_client) != 0)
        return MMSYSERR_ERROR;
    int r = jack_connect(input->_client, source.c_str(), jack_port_name(input->_port));
    if (r != 0 && r != EEXIST)
        return jack_port_by_name(input->_client, source.c_str()) ? MMSYSERR_ERROR : MMSYSERR_NODRIVER;
    // Until the connection is in effect, what the source sends is lost.
    waitForCycles(input->_cycles, kConnectLimit);
    connection = std::move(input);
    return MMSYSERR_NOERROR;
}

JackMidiInput::~JackMidiInput()
{
    // Returns after the last process callback.
    if (_client) jack_client_close(_client);
}

int JackMidiInput::process(jack_nframes_t nframes, void* arg)
{
    auto* self = static_cast<JackMidiInput*>(arg);
    self->_cycles.fetch_add(1, std::memory_order_release);
    void* buffer = jack_port_get_buffer(self->_port, nframes);
    uint32_t count = jack_midi_get_event_count(buffer);
    if (count == 0) return 0;
    self->_clock.begin(self->_client, nframes);
    for (uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, i) != 0 || event.size == 0) continue;
        self->_feed.post(event.buffer, event.size, self->_clock.stampOf(event.time));
    }
    return 0;
}

}  // namespace korvex::midi
