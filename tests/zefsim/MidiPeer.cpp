#include "MidiPeer.h"

#include <jack/midiport.h>

#include <chrono>
#include <thread>

namespace zefsimtest {

MidiPeer::~MidiPeer()
{
    if (_client) {
        jack_deactivate(_client);
        jack_client_close(_client);
    }
}

bool MidiPeer::open(const std::string& clientName)
{
    _client = jack_client_open(clientName.c_str(), JackNoStartServer, nullptr);
    if (!_client)
        return false;
    _out = jack_port_register(_client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    _in = jack_port_register(_client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    if (!_out || !_in)
        return false;
    jack_set_process_callback(_client, processThunk, this);
    return jack_activate(_client) == 0;
}

bool MidiPeer::connect(const std::string& simInput, const std::string& simOutput)
{
    if (jack_connect(_client, jack_port_name(_out), simInput.c_str()) != 0)
        return false;
    if (jack_connect(_client, simOutput.c_str(), jack_port_name(_in)) != 0)
        return false;
    for (int i = 0; i < 200; ++i) {
        if (jack_port_connected(_out) > 0 && jack_port_connected(_in) > 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

void MidiPeer::send(const std::vector<Bytes>& events)
{
    std::lock_guard<std::mutex> lock(_mutex);
    for (const Bytes& event : events)
        _outgoing.push_back(event);
}

std::vector<MidiPeer::Message> MidiPeer::waitFor(size_t count, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(_mutex);
    _arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                      [&] { return _received.size() >= count; });
    return _received;
}

std::vector<MidiPeer::Message> MidiPeer::take()
{
    std::lock_guard<std::mutex> lock(_mutex);
    std::vector<Message> messages;
    messages.swap(_received);
    return messages;
}

int MidiPeer::processThunk(jack_nframes_t frames, void* self)
{
    return static_cast<MidiPeer*>(self)->process(frames);
}

int MidiPeer::process(jack_nframes_t frames)
{
    void* outBuffer = jack_port_get_buffer(_out, frames);
    void* inBuffer = jack_port_get_buffer(_in, frames);
    const jack_nframes_t blockStart = jack_last_frame_time(_client);
    jack_midi_clear_buffer(outBuffer);
    std::lock_guard<std::mutex> lock(_mutex);
    while (!_outgoing.empty()) {
        const Bytes& event = _outgoing.front();
        if (jack_midi_event_write(outBuffer, 0, event.data(), event.size()) != 0)
            break;
        _outgoing.pop_front();
    }
    const uint32_t count = jack_midi_get_event_count(inBuffer);
    for (uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, inBuffer, i) == 0)
            _received.push_back({Bytes(event.buffer, event.buffer + event.size), blockStart + event.time});
    }
    if (count)
        _arrived.notify_all();
    return 0;
}

} // namespace zefsimtest
