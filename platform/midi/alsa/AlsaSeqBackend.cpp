#include "AlsaSeqBackend.h"

#include "AlsaSeqClient.h"
#include "AlsaSeqInput.h"
#include "AlsaSeqOutput.h"

#include <cstring>

namespace korvex::midi {

void AlsaSeqBackend::listPorts(std::vector<MidiPortEntry>& inputs, std::vector<MidiPortEntry>& outputs)
{
    snd_seq_t* seq = openAlsaSeq("list");
    if (!seq) return;
    int self = snd_seq_client_id(seq);
    snd_seq_client_info_t* client;
    snd_seq_port_info_t* port;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(seq, client) >= 0) {
        int id = snd_seq_client_info_get_client(client);
        const char* clientName = snd_seq_client_info_get_name(client);
        // Client 0 is the system's timer and announcements; ours carry the prefix.
        if (id == 0 || id == self ||
            std::strncmp(clientName, kOwnClientPrefix, std::strlen(kOwnClientPrefix)) == 0)
            continue;
        snd_seq_port_info_set_client(port, id);
        snd_seq_port_info_set_port(port, -1);
        while (snd_seq_query_next_port(seq, port) >= 0) {
            unsigned caps = snd_seq_port_info_get_capability(port);
            if (caps & SND_SEQ_PORT_CAP_NO_EXPORT) continue;
            MidiPortEntry entry{snd_seq_port_info_get_name(port),
                                alsaPortKey(id, snd_seq_port_info_get_port(port))};
            unsigned readable = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
            unsigned writable = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
            if ((caps & readable) == readable) inputs.push_back(entry);
            if ((caps & writable) == writable) outputs.push_back(entry);
        }
    }
    snd_seq_close(seq);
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
