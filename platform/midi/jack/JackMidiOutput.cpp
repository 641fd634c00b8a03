#include "JackMidiOutput.h"

#include "JackClient.h"

#include <jack/midiport.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace korvex::midi {

namespace {

constexpr size_t kRingBytes = 256 * 1024;
constexpr auto kDrainLimit = std::chrono::milliseconds(500);
constexpr auto kConnectLimit = std::chrono::milliseconds(1000);

}  // namespace

JackMidiOutput::JackMidiOutput() : _ring(kRingBytes) {}

MMRESULT JackMidiOutput::open(const std::string& destination, std::unique_ptr<MidiOutputConnection>& connection)
{
    std::unique_ptr<JackMidiOutput> output(new JackMidiOutput());
    output->_client = openJackClient("out");
    if (!output->_client) return MMSYSERR_NODRIVER;
    if (!jack_port_by_name(output->_client, destination.c_str())) return MMSYSERR_NODRIVER;
    output->_port = jack_port_register(output->_client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    if (!output->_port) return MMSYSERR_ERROR;
    jack_on_shutdown(output->_client, &JackMidiOutput::shutdown, output.get());
    if (jack_set_process_callback(output->_client, &JackMidiOutput::process, output.get()) != 0 ||
        jack_activate(output->_client) != 0)
        return MMSYSERR_ERROR;
    int r = jack_connect(output->_client, jack_port_name(output->_port), destination.c_str());
    if (r != 0 && r != EEXIST)
        return jack_port_by_name(output->_client, destination.c_str()) ? MMSYSERR_ERROR : MMSYSERR_NODRIVER;
    // Until the connection is in effect, what we send is lost.
    waitForCycles(output->_cycles, kConnectLimit);
    connection = std::move(output);
    return MMSYSERR_NOERROR;
}

JackMidiOutput::~JackMidiOutput()
{
    if (!_client) return;
    // Let what was sent reach the port: wait until the ring is empty and one more cycle
    // has passed the buffer on (the destination reads it in that cycle at the latest).
    auto limit = std::chrono::steady_clock::now() + kDrainLimit;
    if (_cycles.load() != 0) {
        while (_ring.readable() != 0 && !_serverGone.load() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        uint32_t seen = _cycles.load();
        while (_cycles.load() - seen < 2 && !_serverGone.load() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    jack_client_close(_client);
}

bool JackMidiOutput::send(const uint8_t* bytes, size_t count)
{
    if (count == 0 || count > maxSend()) return false;
    uint32_t length = uint32_t(count);
    return _ring.write(&length, sizeof length, bytes, count);
}

size_t JackMidiOutput::maxSend() const { return _ring.capacity() - sizeof(uint32_t); }

int JackMidiOutput::process(jack_nframes_t nframes, void* arg)
{
    auto* self = static_cast<JackMidiOutput*>(arg);
    void* buffer = jack_port_get_buffer(self->_port, nframes);
    jack_midi_clear_buffer(buffer);
    uint32_t length;
    while (self->_ring.peek(&length, sizeof length)) {
        size_t left = length - self->_sentOfRecord;
        size_t room = jack_midi_max_event_size(buffer);
        // A message that fits a buffer of its own waits for the next cycle rather than
        // being split; only one larger than any buffer goes out in chunks.
        if (room == 0 || (left > room && jack_midi_get_event_count(buffer) > 0)) break;
        size_t chunk = left < room ? left : room;
        jack_midi_data_t* data = jack_midi_event_reserve(buffer, 0, chunk);
        if (!data) break;
        self->_ring.peek(data, chunk, sizeof length + self->_sentOfRecord);
        self->_sentOfRecord += chunk;
        if (self->_sentOfRecord == length) {
            self->_ring.consume(sizeof length + length);
            self->_sentOfRecord = 0;
        }
    }
    self->_cycles.fetch_add(1, std::memory_order_release);
    return 0;
}

void JackMidiOutput::shutdown(void* arg)
{
    static_cast<JackMidiOutput*>(arg)->_serverGone.store(true);
}

}  // namespace korvex::midi
