/*
 * Runs a sequencer client for tests that sends raw MIDI bytes as events and turns the events
 * reaching its ports back into bytes. Sending happens on the caller's thread through direct
 * output, while a reader thread decodes input into per-port buffers. Those buffers and the pause
 * and quit flags are shared under _mutex; _changed wakes threads waiting on them, and an eventfd
 * gets the reader out of poll.
 */
#include "SeqPeer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

SeqPeer::SeqPeer(const std::string& name, int inputPool)
{
    // Non-blocking, so that the reader's input call returns -EAGAIN when nothing is left instead
    // of waiting where the eventfd cannot reach it.
    if (snd_seq_open(&_seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0) {
        _seq = nullptr;
        return;
    }
    _client = snd_seq_client_id(_seq);
    snd_seq_set_client_name(_seq, name.c_str());
    if (inputPool > 0) snd_seq_set_client_pool_input(_seq, size_t(inputPool));
    snd_seq_set_input_buffer_size(_seq, 64 * 1024);
    snd_midi_event_new(256, &_decoder);
    // Turns running status off, so each decoded message carries its status byte.
    snd_midi_event_no_status(_decoder, 1);
    _wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Started last, because run() uses the handle, decoder and eventfd.
    _reader = std::thread(&SeqPeer::run, this);
}

// The reader may be waiting on _changed while paused or in poll, so both are signalled. It must be
// joined before the things it uses are closed.
SeqPeer::~SeqPeer()
{
    if (_reader.joinable()) {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _quit = true;
        }
        _changed.notify_all();
        uint64_t one = 1;
        (void)!write(_wake, &one, sizeof one);
        _reader.join();
    }
    if (_wake >= 0) close(_wake);
    if (_decoder) snd_midi_event_free(_decoder);
    if (_seq) snd_seq_close(_seq);
}

int SeqPeer::addPort(const std::string& name, unsigned caps, unsigned type)
{
    return snd_seq_create_simple_port(_seq, name.c_str(), caps, type);
}

int SeqPeer::removePort(int port) { return snd_seq_delete_simple_port(_seq, port); }

namespace {

// Sends bytes as one event per message and stops at the first error; events before it are already
// delivered. An eventBytes of 0 makes the encoder large enough for a whole sysex, while a smaller
// size splits it: 600 bytes at 256 go out as 256, 256 and 88.
template <typename Addressing>
int encodeAndSend(snd_seq_t* seq, int port, const std::vector<uint8_t>& bytes, size_t eventBytes, Addressing address)
{
    snd_midi_event_t* encoder = nullptr;
    if (int error = snd_midi_event_new(eventBytes ? eventBytes : bytes.size() + 1, &encoder); error < 0) return error;
    int result = 0;
    for (size_t done = 0; done < bytes.size() && result >= 0;) {
        snd_seq_event_t event;
        snd_seq_ev_clear(&event);
        long used = snd_midi_event_encode(encoder, bytes.data() + done, long(bytes.size() - done), &event);
        if (used <= 0) {
            result = used < 0 ? int(used) : -EINVAL;
            break;
        }
        done += size_t(used);
        // The input ended inside a message, so there is no event to send.
        if (event.type == SND_SEQ_EVENT_NONE) continue;
        snd_seq_ev_set_source(&event, port);
        address(event);
        snd_seq_ev_set_direct(&event);
        int r = snd_seq_event_output_direct(seq, &event);
        if (r < 0) result = r;
    }
    snd_midi_event_free(encoder);
    return result < 0 ? result : 0;
}

}  // namespace

int SeqPeer::send(int port, const std::vector<uint8_t>& bytes, size_t eventBytes)
{
    return encodeAndSend(_seq, port, bytes, eventBytes, [](snd_seq_event_t& event) { snd_seq_ev_set_subs(&event); });
}

// Skips the encoder, so the bytes go out as exactly one event, whatever their number and content.
int SeqPeer::sendSysexEvent(int port, const std::vector<uint8_t>& bytes)
{
    snd_seq_event_t event;
    snd_seq_ev_clear(&event);
    snd_seq_ev_set_sysex(&event, unsigned(bytes.size()), const_cast<uint8_t*>(bytes.data()));
    snd_seq_ev_set_source(&event, port);
    snd_seq_ev_set_subs(&event);
    snd_seq_ev_set_direct(&event);
    int result = snd_seq_event_output_direct(_seq, &event);
    return result < 0 ? result : 0;
}

int SeqPeer::sendTo(int port, snd_seq_addr_t dest, const std::vector<uint8_t>& bytes)
{
    return encodeAndSend(_seq, port, bytes, 256,
                         [dest](snd_seq_event_t& event) { snd_seq_ev_set_dest(&event, dest.client, dest.port); });
}

int SeqPeer::connect(snd_seq_addr_t sender, snd_seq_addr_t dest, bool exclusive)
{
    snd_seq_port_subscribe_t* subscription;
    snd_seq_port_subscribe_alloca(&subscription);
    snd_seq_port_subscribe_set_sender(subscription, &sender);
    snd_seq_port_subscribe_set_dest(subscription, &dest);
    snd_seq_port_subscribe_set_exclusive(subscription, exclusive ? 1 : 0);
    return snd_seq_subscribe_port(_seq, subscription);
}

// Waits for at least count bytes, then empties the port's buffer. The result may be longer, or
// shorter after a timeout.
std::vector<uint8_t> SeqPeer::take(int port, size_t count, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(_mutex);
    _changed.wait_for(lock, timeout, [&] { return _received[port].size() >= count; });
    std::vector<uint8_t> bytes;
    bytes.swap(_received[port]);
    return bytes;
}

std::vector<size_t> SeqPeer::takeSysexSizes(int port)
{
    std::lock_guard<std::mutex> lock(_mutex);
    std::vector<size_t> sizes;
    sizes.swap(_sysexSizes[port]);
    return sizes;
}

// While paused, events pile up in the kernel's pool and can overflow it. The reader may still
// finish the event it is on after this returns.
void SeqPeer::pause(bool paused)
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _paused = paused;
    }
    _changed.notify_all();
    uint64_t one = 1;
    (void)!write(_wake, &one, sizeof one);
}

std::vector<int> SeqPeer::clientsNamed(const std::string& prefix)
{
    std::vector<int> found;
    snd_seq_client_info_t* info;
    snd_seq_client_info_alloca(&info);
    snd_seq_client_info_set_client(info, -1);
    while (snd_seq_query_next_client(_seq, info) >= 0) {
        // rfind from position 0 tests the start of the name only; an empty prefix matches every
        // client.
        if (std::string(snd_seq_client_info_get_name(info)).rfind(prefix, 0) == 0)
            found.push_back(snd_seq_client_info_get_client(info));
    }
    return found;
}

void SeqPeer::run()
{
    int count = snd_seq_poll_descriptors_count(_seq, POLLIN);
    std::vector<pollfd> fds(size_t(count > 0 ? count : 0) + 1);
    fds[0] = {_wake, POLLIN, 0};
    snd_seq_poll_descriptors(_seq, fds.data() + 1, unsigned(fds.size() - 1), POLLIN);
    std::vector<uint8_t> bytes(64 * 1024);
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(_mutex);
            _changed.wait(lock, [&] { return _quit || !_paused; });
            if (_quit) return;
        }
        // An error other than EINTR ends the reader, after which take() gets no new bytes.
        if (poll(fds.data(), fds.size(), 100) < 0 && errno != EINTR) return;
        if (fds[0].revents) {
            uint64_t value;
            (void)!read(_wake, &value, sizeof value);
        }
        // Reads until nothing is left, whatever poll reported: one kernel read can fetch many
        // events, and those in the library's buffer no longer show on the descriptor.
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(_mutex);
                if (_paused || _quit) break;
            }
            snd_seq_event_t* event = nullptr;
            int result = snd_seq_event_input(_seq, &event);
            // The overflow lost events, but reading can go on.
            if (result == -ENOSPC) continue;
            if (result < 0 || !event) break;
            if (event->source.client == SND_SEQ_CLIENT_SYSTEM) continue;
            long n = snd_midi_event_decode(_decoder, bytes.data(), long(bytes.size()), event);
            if (n <= 0) continue;
            std::lock_guard<std::mutex> lock(_mutex);
            auto& into = _received[event->dest.port];
            into.insert(into.end(), bytes.begin(), bytes.begin() + n);
            // Recorded under the same lock as the bytes, so sizes and data stay in step.
            if (event->type == SND_SEQ_EVENT_SYSEX) _sysexSizes[event->dest.port].push_back(size_t(n));
            _changed.notify_all();
        }
    }
}
