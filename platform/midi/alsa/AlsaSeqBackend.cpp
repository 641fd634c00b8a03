#include "AlsaSeqBackend.h"

#include "AlsaSeqClient.h"
#include "AlsaSeqInput.h"
#include "AlsaSeqOutput.h"

#include <algorithm>
#include <cstring>

namespace korvex::midi {

namespace {

// Hardware ports first and the kernel's loopback last, so that a first start that falls
// back to the first port takes a device, never "Midi Through".
int listRank(const char* clientName, unsigned type)
{
    if (type & SND_SEQ_PORT_TYPE_HARDWARE) return 0;
    return std::strcmp(clientName, "Midi Through") == 0 ? 2 : 1;
}

struct Listed {
    int rank;
    MidiPortEntry entry;
};

void appendRanked(std::vector<Listed>& listed, std::vector<MidiPortEntry>& into)
{
    std::stable_sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) { return a.rank < b.rank; });
    for (Listed& l : listed) into.push_back(std::move(l.entry));
}

}  // namespace

void AlsaSeqBackend::listPorts(std::vector<MidiPortEntry>& inputs, std::vector<MidiPortEntry>& outputs)
{
    snd_seq_t* seq = nullptr;
    // No sequencer is an expected case (no /dev/snd/seq): it lists nothing and says nothing.
    if (openAlsaSeq("list", &seq) < 0) return;
    int self = snd_seq_client_id(seq);
    snd_seq_client_info_t* client;
    snd_seq_port_info_t* port;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    std::vector<Listed> ins, outs;
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(seq, client) >= 0) {
        int id = snd_seq_client_info_get_client(client);
        const char* clientName = snd_seq_client_info_get_name(client);
        // Client 0 is the system's timer and announcements; ours carry the prefix.
        if (id == SND_SEQ_CLIENT_SYSTEM || id == self ||
            std::strncmp(clientName, kOwnClientPrefix, std::strlen(kOwnClientPrefix)) == 0)
            continue;
        snd_seq_port_info_set_client(port, id);
        snd_seq_port_info_set_port(port, -1);
        while (snd_seq_query_next_port(seq, port) >= 0) {
            unsigned caps = snd_seq_port_info_get_capability(port);
            if (caps & SND_SEQ_PORT_CAP_NO_EXPORT) continue;
            unsigned type = snd_seq_port_info_get_type(port);
            const char* portName = snd_seq_port_info_get_name(port);
            Listed listed{listRank(clientName, type),
                          {portName, alsaPortKey(id, snd_seq_port_info_get_port(port), clientName, portName)}};
            if (type & SND_SEQ_PORT_TYPE_HARDWARE) listed.entry.device = clientName;
            unsigned readable = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
            unsigned writable = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
            if ((caps & readable) == readable) ins.push_back(listed);
            if ((caps & writable) == writable) outs.push_back(listed);
        }
    }
    snd_seq_close(seq);
    appendRanked(ins, inputs);
    appendRanked(outs, outputs);
}

MMRESULT AlsaSeqBackend::openInput(const MidiPortEntry& port, MidiInputFeed& feed,
                                   std::unique_ptr<MidiInputConnection>& connection)
{
    return AlsaSeqInput::open(port.key, feed, connection);
}

MMRESULT AlsaSeqBackend::openOutput(const MidiPortEntry& port,
                                    std::unique_ptr<MidiOutputConnection>& connection)
{
    return AlsaSeqOutput::open(port.key, connection);
}

}  // namespace korvex::midi
