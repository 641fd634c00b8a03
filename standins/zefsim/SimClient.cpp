#include "SimClient.h"

#include <jack/midiport.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdio>

namespace korvex::zefsim {

namespace {
constexpr size_t kRingBytes = 256 * 1024;

void reportJackError(const char* message) { std::fprintf(stderr, "zef-sim: jack: %s\n", message); }
void ignoreJackInfo(const char*) {}
} // namespace

SimClient::SimClient() : _inputRing(kRingBytes), _outputRing(kRingBytes) {}

SimClient::~SimClient() { close(); }

bool SimClient::open(const std::string& clientName, const std::string& serverName, std::string& error)
{
    jack_set_error_function(reportJackError);
    jack_set_info_function(ignoreJackInfo);

    _wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (_wakeFd < 0) {
        error = "cannot create the wake-up descriptor";
        return false;
    }
    jack_status_t status = jack_status_t(0);
    int options = JackNullOption;
    if (!serverName.empty())
        options |= JackServerName;
    _client = serverName.empty()
                  ? jack_client_open(clientName.c_str(), jack_options_t(options), &status)
                  : jack_client_open(clientName.c_str(), jack_options_t(options), &status,
                                     serverName.c_str());
    if (!_client) {
        error = "cannot connect to the JACK server";
        return false;
    }
    // Physical and terminal, like the ports of a device plugged into the computer.
    const unsigned long flags = JackPortIsPhysical | JackPortIsTerminal;
    _input = jack_port_register(_client, kInputPortName, JACK_DEFAULT_MIDI_TYPE,
                                JackPortIsInput | flags, 0);
    _output = jack_port_register(_client, kOutputPortName, JACK_DEFAULT_MIDI_TYPE,
                                 JackPortIsOutput | flags, 0);
    if (!_input || !_output) {
        error = "cannot register the MIDI ports";
        close();
        return false;
    }
    jack_set_process_callback(_client, processThunk, this);
    jack_on_shutdown(_client, shutdownThunk, this);
    if (jack_activate(_client) != 0) {
        error = "cannot activate the JACK client";
        close();
        return false;
    }
    return true;
}

void SimClient::close()
{
    if (_client) {
        if (!serverGone())
            jack_deactivate(_client);
        jack_client_close(_client);
        _client = nullptr;
        _input = _output = nullptr;
    }
    // The process thread has stopped: every phrase is ours again.
    delete _playingPhrase;
    _playingPhrase = nullptr;
    delete _pendingPhrase.exchange(nullptr);
    delete _finishedPhrase.exchange(nullptr);
    _phraseInFlight = false;
    if (_wakeFd >= 0) {
        ::close(_wakeFd);
        _wakeFd = -1;
    }
}

std::string SimClient::clientName() const
{
    return _client ? jack_get_client_name(_client) : "";
}

std::string SimClient::inputPortName() const { return _input ? jack_port_name(_input) : ""; }

std::string SimClient::outputPortName() const { return _output ? jack_port_name(_output) : ""; }

uint32_t SimClient::sampleRate() const { return _client ? jack_get_sample_rate(_client) : 48000; }

bool SimClient::outputConnected() const
{
    return _output && jack_port_connected(_output) > 0;
}

void SimClient::drainWake()
{
    uint64_t count = 0;
    while (read(_wakeFd, &count, sizeof count) == sizeof count) {
    }
}

void SimClient::wake()
{
    const uint64_t one = 1;
    // A full counter (never in practice) only means the control thread is awake anyway.
    [[maybe_unused]] ssize_t written = write(_wakeFd, &one, sizeof one);
}

size_t SimClient::takeInput(uint8_t* out, size_t cap)
{
    const size_t size = _inputRing.frontSize();
    if (size == 0)
        return 0;
    if (size > cap) {
        _inputRing.pop();
        _inputOverflows.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }
    _inputRing.copyFront(out);
    _inputRing.pop();
    return size;
}

bool SimClient::send(const uint8_t* bytes, size_t size) { return _outputRing.push(bytes, size); }

bool SimClient::startPhrase(Phrase* phrase)
{
    if (_phraseInFlight)
        return false;
    phrase->next = 0;
    _phraseInFlight = true;
    _pendingPhrase.store(phrase, std::memory_order_release);
    return true;
}

Phrase* SimClient::takeFinishedPhrase()
{
    Phrase* phrase = _finishedPhrase.exchange(nullptr, std::memory_order_acq_rel);
    if (phrase)
        _phraseInFlight = false;
    return phrase;
}

int SimClient::processThunk(jack_nframes_t frames, void* self)
{
    return static_cast<SimClient*>(self)->process(frames);
}

void SimClient::shutdownThunk(void* self)
{
    auto* client = static_cast<SimClient*>(self);
    client->_serverGone.store(true, std::memory_order_release);
    client->wake();
}

int SimClient::process(jack_nframes_t frames)
{
    void* inBuffer = jack_port_get_buffer(_input, frames);
    const uint32_t count = jack_midi_get_event_count(inBuffer);
    bool received = false;
    for (uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, inBuffer, i) != 0)
            continue;
        if (_inputRing.push(event.buffer, event.size))
            received = true;
        else
            _inputOverflows.fetch_add(1, std::memory_order_relaxed);
    }

    void* outBuffer = jack_port_get_buffer(_output, frames);
    jack_midi_clear_buffer(outBuffer);
    // Replies first, at offset 0, so the buffer's times never go backwards; a reply
    // that does not fit waits for the next block.
    for (size_t size = _outputRing.frontSize(); size != 0; size = _outputRing.frontSize()) {
        jack_midi_data_t* slot = jack_midi_event_reserve(outBuffer, 0, size);
        if (!slot)
            break;
        _outputRing.copyFront(slot);
        _outputRing.pop();
    }
    playPhrase(outBuffer, frames);

    if (received)
        wake();
    return 0;
}

void SimClient::playPhrase(void* outBuffer, jack_nframes_t frames)
{
    const jack_nframes_t blockStart = jack_last_frame_time(_client);
    if (!_playingPhrase) {
        _playingPhrase = _pendingPhrase.exchange(nullptr, std::memory_order_acq_rel);
        if (!_playingPhrase)
            return;
        _playingPhrase->start = blockStart;
    }
    Phrase& phrase = *_playingPhrase;
    while (phrase.next < phrase.events.size()) {
        const Phrase::Event& event = phrase.events[phrase.next];
        // Frame counters wrap; the signed difference still orders them.
        const int64_t due = int32_t(phrase.start + event.frame - blockStart);
        if (due >= int64_t(frames))
            break;
        const jack_nframes_t offset = due < 0 ? 0 : jack_nframes_t(due);
        if (jack_midi_event_write(outBuffer, offset, event.bytes, event.size) != 0)
            break; // buffer full: the rest goes out in the next block
        ++phrase.next;
    }
    if (phrase.next == phrase.events.size() &&
        _finishedPhrase.load(std::memory_order_acquire) == nullptr) {
        _finishedPhrase.store(_playingPhrase, std::memory_order_release);
        _playingPhrase = nullptr;
        wake();
    }
}

} // namespace korvex::zefsim
