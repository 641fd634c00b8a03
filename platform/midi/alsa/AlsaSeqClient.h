// Opening the sequencer quietly, and the port addresses of the ALSA backend.
#pragma once

#include <alsa/asoundlib.h>

#include <string>

namespace korvex::midi {

// A sequencer handle in non-blocking mode named kOwnClientPrefix + role, or null when
// the sequencer is not there. Ordinary threads only.
snd_seq_t* openAlsaSeq(const char* role);

// "client:port" in numbers, the key of a listed port.
std::string alsaPortKey(int client, int port);
bool parseAlsaPortKey(const std::string& key, snd_seq_addr_t& address);

}  // namespace korvex::midi
