#include "AlsaSeqInput.h"

#include "../MidiClock.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace korvex::midi {

namespace {

// The kernel's ceiling for a client's input pool.
constexpr int kInputPool = 2000;
// An undefined status byte: inside a System Exclusive block it cuts the block short, so
// that the feed's parser ends it unfinished; the parser drops the byte itself.
constexpr uint8_t kCutSysex = 0xF5;

}  // namespace

MMRESULT AlsaSeqInput::open(const std::string& source, MidiInputFeed& feed,
                            std::unique_ptr<MidiInputConnection>& connection)
{
    std::unique_ptr<AlsaSeqInput> input(new AlsaSeqInput(feed));
    if (MMRESULT result = input->_client.open("in", source, AlsaSeqClient::Direction::FromPeer, kInputPool))
        return result;
    if (snd_midi_event_new(256, &input->_decoder) < 0) return MMSYSERR_NOMEM;
    // Every message with its status byte: the feed's parser keeps its own running status.
    snd_midi_event_no_status(input->_decoder, 1);
    input->_byteCapacity = input->_client.readBufferBytes();
    input->_bytes = std::make_unique<uint8_t[]>(input->_byteCapacity);
    input->_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (input->_wake < 0) return MMSYSERR_ERROR;
    input->_thread = std::thread(&AlsaSeqInput::run, input.get());
    connection = std::move(input);
    return MMSYSERR_NOERROR;
}

AlsaSeqInput::~AlsaSeqInput()
{
    if (_thread.joinable()) {
        _closing.store(true, std::memory_order_release);
        uint64_t one = 1;
        (void)!write(_wake, &one, sizeof one);
        _thread.join();
    }
    if (_overflows > 1)
        logAlsa("input %s: the sequencer's input pool overflowed %u times in all", _client.label().c_str(),
                _overflows);
    if (_wake >= 0) close(_wake);
    if (_decoder) snd_midi_event_free(_decoder);
}

void AlsaSeqInput::run()
{
    std::vector<pollfd> fds = _client.pollDescriptors(1);
    fds[0] = {_wake, POLLIN, 0};
    for (;;) {
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            logAlsa("input %s ends: poll failed: %s", _client.label().c_str(), std::strerror(errno));
            return;
        }
        if (fds[0].revents || _closing.load(std::memory_order_acquire)) return;
        for (size_t i = 1; i < fds.size(); ++i) {
            if (fds[i].revents & (POLLERR | POLLNVAL)) {
                logAlsa("input %s ends: the sequencer reports an error", _client.label().c_str());
                return;
            }
        }
        if (!readAll()) return;
    }
}

bool AlsaSeqInput::readAll()
{
    // Until the sequencer has nothing more; a flooding source must not hold off a close.
    while (!_closing.load(std::memory_order_acquire)) {
        snd_seq_event_t* event = nullptr;
        int result = snd_seq_event_input(_client.seq(), &event);
        if (result == -EAGAIN) return true;
        if (result == -EINTR) continue;
        if (result == -ENOSPC) {
            // The kernel has cleared the pool: whatever was in it is lost.
            if (++_overflows == 1)
                logAlsa("input %s lost events: the sequencer's input pool overflowed", _client.label().c_str());
            cutOpenSysex();
            continue;
        }
        if (result < 0) {
            logAlsa("input %s ends: %s", _client.label().c_str(), snd_strerror(result));
            return false;
        }
        if (event) take(*event);
    }
    return true;
}

void AlsaSeqInput::take(const snd_seq_event_t& event)
{
    if (AlsaSeqClient::isAnnouncement(event)) {
        if (!_sourceGone && _client.announcesPeerGone(event)) {
            _sourceGone = true;
            logAlsa("input %s is gone", _client.label().c_str());
            cutOpenSysex();
        }
        return;
    }
    // Only the opened source: another client may still send to our port directly.
    const snd_seq_addr_t& source = _client.peer();
    if (_sourceGone || event.source.client != source.client || event.source.port != source.port) return;
    long n = snd_midi_event_decode(_decoder, _bytes.get(), long(_byteCapacity), &event);
    if (n > 0) post(_bytes.get(), size_t(n));
}

void AlsaSeqInput::post(const uint8_t* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        // Real-time bytes leave a block open; every other status byte opens or ends one.
        if (bytes[i] >= 0x80 && bytes[i] < 0xF8) _sysexOpen = bytes[i] == 0xF0;
    }
    _feed.post(bytes, count, monotonicMillis());
}

void AlsaSeqInput::cutOpenSysex()
{
    if (!_sysexOpen) return;
    post(&kCutSysex, 1);
}

}  // namespace korvex::midi
