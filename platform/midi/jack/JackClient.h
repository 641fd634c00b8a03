// Opening and closing the JACK clients of the MIDI backend (one per listing and one per
// open port), so that a missing server costs one quiet failed attempt and nothing else.
#pragma once

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

namespace korvex::midi {

// A client named kOwnClientPrefix + role (JACK makes the name unique), or null when no
// server answers. Never starts a server. Ordinary threads only.
jack_client_t* openJackClient(const char* role);

// Waits until the counter of a client's process callbacks has advanced by two, or the
// limit has passed. A connection made with jack_connect carries data from the first cycle
// that begins after the call; after two callbacks of our own client one such cycle has
// run. Ordinary threads only.
void waitForCycles(const std::atomic<uint32_t>& cycles, std::chrono::milliseconds limit);

// What a port shows as its name: its full name, or for a hardware port its first
// alias, which carries the device's name.
std::string jackPortDisplayName(jack_port_t* port);

// A port's full name and its aliases.
std::vector<std::string> jackPortNames(jack_port_t* port);

}  // namespace korvex::midi
