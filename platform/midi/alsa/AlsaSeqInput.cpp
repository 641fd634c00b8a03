#include "AlsaSeqInput.h"

#include "../MidiClock.h"
#include "AlsaSeqClient.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <vector>

namespace korvex::midi {

namespace {

constexpr size_t kDecodeBytes = 65536;

}  // namespace

MMRESULT AlsaSeqInput::open(const std::string& source, MidiInputFeed& feed,
                            std::unique_ptr<MidiInputConnection>& connection)
{
    snd_seq_addr_t address;
    if (!parseAlsaPortKey(source, address)) return MMSYSERR_NODRIVER;
    std::unique_ptr<AlsaSeqInput> input(new AlsaSeqInput(feed));
    input->_seq = openAlsaSeq("in");
    if (!input->_seq) return MMSYSERR_NODRIVER;
    int port = snd_seq_create_simple_port(input->_seq, "in",
                                          SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                          SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (port < 0) return MMSYSERR_ERROR;
    if (snd_seq_connect_from(input->_seq, port, address.client, address.port) < 0) return MMSYSERR_NODRIVER;
    if (snd_midi_event_new(kDecodeBytes, &input->_decoder) < 0) return MMSYSERR_NOMEM;
    // Every message with its status byte: the feed's parser keeps its own running status.
    snd_midi_event_no_status(input->_decoder, 1);
    input->_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (input->_wake < 0) return MMSYSERR_ERROR;
    input->_thread = std::thread(&AlsaSeqInput::run, input.get());
    connection = std::move(input);
    return MMSYSERR_NOERROR;
}

AlsaSeqInput::~AlsaSeqInput()
{
    if (_thread.joinable()) {
        uint64_t one = 1;
        (void)!write(_wake, &one, sizeof one);
        _thread.join();
    }
    if (_wake >= 0) close(_wake);
    if (_decoder) snd_midi_event_free(_decoder);
    if (_seq) snd_seq_close(_seq);
}

void AlsaSeqInput::run()
{
    int count = snd_seq_poll_descriptors_count(_seq, POLLIN);
    std::vector<pollfd> fds(size_t(count) + 1);
    fds[0] = {_wake, POLLIN, 0};
    snd_seq_poll_descriptors(_seq, fds.data() + 1, unsigned(count), POLLIN);
    std::vector<unsigned char> bytes(kDecodeBytes);
    for (;;) {
        if (poll(fds.data(), fds.size(), -1) < 0) continue;
        if (fds[0].revents) return;
        snd_seq_event_t* event = nullptr;
        while (snd_seq_event_input(_seq, &event) >= 0 && event) {
            uint32_t stamp = monotonicMillis();
            long n = snd_midi_event_decode(_decoder, bytes.data(), long(bytes.size()), event);
            if (n > 0) _feed.post(bytes.data(), size_t(n), stamp);
            event = nullptr;
        }
    }
}

}  // namespace korvex::midi
