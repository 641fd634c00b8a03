#include "AlsaSeqOutput.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace korvex::midi {

namespace {

constexpr size_t kRingBytes = 256 * 1024;
// The kernel's own event size: what its MIDI ports encode into, and what a hardware
// port's 4 KiB raw MIDI buffer takes many of.
constexpr size_t kEventBytes = 256;
constexpr auto kRetryLimit = std::chrono::milliseconds(500);
constexpr auto kRetryPause = std::chrono::milliseconds(2);
constexpr auto kDrainLimit = std::chrono::milliseconds(1000);
// 31 250 baud, ten bits a byte.
constexpr auto kWireByteTime = std::chrono::microseconds(320);

bool isSysex(const snd_seq_event_t& event) { return event.type == SND_SEQ_EVENT_SYSEX; }

int waitMs(std::chrono::steady_clock::duration wait)
{
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
    return int(std::clamp<long long>(ms, 1, 1000));
}

}  // namespace

AlsaSeqOutput::AlsaSeqOutput() : _ring(kRingBytes) {}

MMRESULT AlsaSeqOutput::open(const std::string& destination, std::unique_ptr<MidiOutputConnection>& connection)
{
    std::unique_ptr<AlsaSeqOutput> output(new AlsaSeqOutput());
    if (MMRESULT result = output->_client.open("out", destination, AlsaSeqClient::Direction::ToPeer))
        return result;
    if (snd_midi_event_new(kEventBytes, &output->_encoder) < 0) return MMSYSERR_NOMEM;
    output->_record = std::make_unique<uint8_t[]>(output->maxSend());
    output->_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (output->_wake < 0) return MMSYSERR_ERROR;
    output->_thread = std::thread(&AlsaSeqOutput::run, output.get());
    connection = std::move(output);
    return MMSYSERR_NOERROR;
}

AlsaSeqOutput::~AlsaSeqOutput()
{
    if (_thread.joinable()) {
        _closing.store(true, std::memory_order_release);
        wake();
        _thread.join();
    }
    if (_wake >= 0) close(_wake);
    if (_encoder) snd_midi_event_free(_encoder);
}

bool AlsaSeqOutput::send(const uint8_t* bytes, size_t count)
{
    if (count == 0 || count > maxSend() || _gone.load(std::memory_order_acquire)) return false;
    uint32_t length = uint32_t(count);
    if (!_ring.write(&length, sizeof length, bytes, count)) return false;
    wake();
    return true;
}

size_t AlsaSeqOutput::maxSend() const { return _ring.capacity() - sizeof(uint32_t); }

void AlsaSeqOutput::wake()
{
    uint64_t one = 1;
    (void)!write(_wake, &one, sizeof one);
}

void AlsaSeqOutput::run()
{
    std::vector<pollfd> fds = _client.pollDescriptors(1);
    fds[0] = {_wake, POLLIN, 0};
    Clock::time_point drainEnd{};
    for (;;) {
        const Clock::time_point now = Clock::now();
        const Clock::duration wait = writeSome(now);
        const bool idle = wait == Clock::duration::zero();
        int timeout = idle ? -1 : waitMs(wait);
        if (_closing.load(std::memory_order_acquire)) {
            if (drainEnd == Clock::time_point{}) drainEnd = now + kDrainLimit;
            if (idle || now >= drainEnd) {
                if (!idle) giveUp("the port was closed");
                return;
            }
            timeout = std::min(timeout, waitMs(drainEnd - now));
        }
        if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) {
            logAlsa("output %s ends: poll failed: %s", _client.label().c_str(), std::strerror(errno));
            _gone.store(true, std::memory_order_release);
            giveUp("the output ended");
            return;
        }
        if (fds[0].revents) {
            uint64_t count;
            (void)!read(_wake, &count, sizeof count);
        }
        readAnnouncements();
    }
}

void AlsaSeqOutput::readAnnouncements()
{
    for (;;) {
        snd_seq_event_t* event = nullptr;
        int result = snd_seq_event_input(_client.seq(), &event);
        if (result == -ENOSPC || result == -EINTR) continue;
        if (result < 0) return;
        if (event && !_gone.load(std::memory_order_relaxed) && _client.announcesPeerGone(*event)) {
            _gone.store(true, std::memory_order_release);
            logAlsa("output %s is gone", _client.label().c_str());
        }
    }
}

bool AlsaSeqOutput::takeRecord()
{
    uint32_t length;
    if (!_ring.peek(&length, sizeof length)) return false;
    _ring.peek(_record.get(), length, sizeof length);
    _ring.consume(sizeof length + length);
    _recordLength = length;
    _recordDone = 0;
    _written = 0;
    return true;
}

void AlsaSeqOutput::giveUp(const char* why)
{
    // The record being written and everything queued behind it.
    size_t bytes = _recordLength - _written;
    uint32_t length;
    while (_ring.peek(&length, sizeof length)) {
        bytes += length;
        _ring.consume(sizeof length + length);
    }
    _recordLength = _recordDone = _written = 0;
    _haveEvent = false;
    _refused = false;
    snd_midi_event_reset_encode(_encoder);
    if (bytes > 0) logAlsa("output %s gave up %zu bytes: %s", _client.label().c_str(), bytes, why);
}

AlsaSeqOutput::Clock::duration AlsaSeqOutput::writeSome(Clock::time_point now)
{
    for (;;) {
        if (_gone.load(std::memory_order_acquire)) {
            giveUp("the port is gone");
            return Clock::duration::zero();
        }
        if (!_haveEvent) {
            if (_recordDone == _recordLength && !takeRecord()) return Clock::duration::zero();
            while (!_haveEvent && _recordDone < _recordLength) {
                snd_seq_ev_clear(&_event);
                long used = snd_midi_event_encode(_encoder, _record.get() + _recordDone,
                                                  long(_recordLength - _recordDone), &_event);
                if (used <= 0) {
                    giveUp("the bytes do not encode");
                    break;
                }
                _recordDone += size_t(used);
                _haveEvent = _event.type != SND_SEQ_EVENT_NONE;  // else the message goes on
            }
            if (!_haveEvent) continue;
        }
        const bool paced = isSysex(_event) && _client.peerIsHardware();
        if (paced && now < _wireFree) return _wireFree - now;
        snd_seq_ev_set_source(&_event, _client.port());
        snd_seq_ev_set_subs(&_event);
        snd_seq_ev_set_direct(&_event);
        int result = snd_seq_event_output_direct(_client.seq(), &_event);
        if (result >= 0) {
            _haveEvent = false;
            _refused = false;
            _written = _recordDone;
            if (paced) _wireFree = std::max(now, _wireFree) + kWireByteTime * _event.data.ext.len;
            continue;
        }
        if (result != -EAGAIN && result != -ENOMEM) {
            giveUp(snd_strerror(result));
            continue;
        }
        // The receiver's pool is full: it may read soon.
        if (!_refused) {
            _refused = true;
            _fullSince = now;
        }
        if (now - _fullSince < kRetryLimit) return kRetryPause;
        giveUp("the receiver stayed full");
    }
}

}  // namespace korvex::midi
