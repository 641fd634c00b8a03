#include "AlsaSeqOutput.h"

#include "AlsaSeqClient.h"

namespace korvex::midi {

namespace {

constexpr size_t kEncodeBytes = 65536;

}  // namespace

MMRESULT AlsaSeqOutput::open(const std::string& destination, std::unique_ptr<MidiOutputConnection>& connection)
{
    snd_seq_addr_t address;
    if (!parseAlsaPortKey(destination, address)) return MMSYSERR_NODRIVER;
    std::unique_ptr<AlsaSeqOutput> output(new AlsaSeqOutput());
    output->_seq = openAlsaSeq("out");
    if (!output->_seq) return MMSYSERR_NODRIVER;
    output->_port = snd_seq_create_simple_port(output->_seq, "out",
                                               SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                               SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (output->_port < 0) return MMSYSERR_ERROR;
    if (snd_seq_connect_to(output->_seq, output->_port, address.client, address.port) < 0)
        return MMSYSERR_NODRIVER;
    if (snd_midi_event_new(kEncodeBytes, &output->_encoder) < 0) return MMSYSERR_NOMEM;
    connection = std::move(output);
    return MMSYSERR_NOERROR;
}

AlsaSeqOutput::~AlsaSeqOutput()
{
    if (_seq) snd_seq_drain_output(_seq);
    if (_encoder) snd_midi_event_free(_encoder);
    if (_seq) snd_seq_close(_seq);
}

bool AlsaSeqOutput::send(const uint8_t* bytes, size_t count)
{
    if (count > maxSend()) return false;
    size_t done = 0;
    while (done < count) {
        snd_seq_event_t event;
        snd_seq_ev_clear(&event);
        long used = snd_midi_event_encode(_encoder, bytes + done, long(count - done), &event);
        if (used <= 0) {
            snd_midi_event_reset_encode(_encoder);
            return false;
        }
        done += size_t(used);
        if (event.type == SND_SEQ_EVENT_NONE) continue;  // message not complete yet
        snd_seq_ev_set_source(&event, _port);
        snd_seq_ev_set_subs(&event);
        snd_seq_ev_set_direct(&event);
        if (snd_seq_event_output_direct(_seq, &event) < 0) {
            snd_midi_event_reset_encode(_encoder);
            return false;
        }
    }
    return true;
}

size_t AlsaSeqOutput::maxSend() const { return kEncodeBytes; }

}  // namespace korvex::midi
