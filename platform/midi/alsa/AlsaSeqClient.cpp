#include "AlsaSeqClient.h"

#include "../LibraryMessages.h"
#include "../MidiBackend.h"

#include <cstdio>

namespace korvex::midi {

snd_seq_t* openAlsaSeq(const char* role)
{
    routeAlsaMessages();
    QuietLibraryMessages quiet;
    snd_seq_t* seq = nullptr;
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0) return nullptr;
    std::string name = std::string(kOwnClientPrefix) + role;
    snd_seq_set_client_name(seq, name.c_str());
    return seq;
}

std::string alsaPortKey(int client, int port)
{
    return std::to_string(client) + ":" + std::to_string(port);
}

bool parseAlsaPortKey(const std::string& key, snd_seq_addr_t& address)
{
    int client = 0, port = 0;
    if (std::sscanf(key.c_str(), "%d:%d", &client, &port) != 2) return false;
    address.client = (unsigned char)client;
    address.port = (unsigned char)port;
    return true;
}

}  // namespace korvex::midi
