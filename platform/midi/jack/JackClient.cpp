#include "JackClient.h"

#include "../LibraryMessages.h"
#include "../MidiBackend.h"

#include <thread>

namespace korvex::midi {

jack_client_t* openJackClient(const char* role)
{
    routeJackMessages();
    std::string name = std::string(kOwnClientPrefix) + role;
    jack_status_t status;
    QuietLibraryMessages quiet;
    return jack_client_open(name.c_str(), JackNoStartServer, &status);
}

void waitForCycles(const std::atomic<uint32_t>& cycles, std::chrono::milliseconds limit)
{
    const uint32_t seen = cycles.load(std::memory_order_acquire);
    const auto end = std::chrono::steady_clock::now() + limit;
    while (cycles.load(std::memory_order_acquire) - seen < 2 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::string jackPortDisplayName(jack_port_t* port)
{
    std::string name = jack_port_name(port);
    if (jack_port_flags(port) & JackPortIsPhysical) {
        int size = jack_port_name_size();
        std::string a(size_t(size), '\0'), b(size_t(size), '\0');
        char* aliases[2] = {a.data(), b.data()};
        if (jack_port_get_aliases(port, aliases) > 0 && aliases[0][0]) name = aliases[0];
    }
    return name;
}

}  // namespace korvex::midi
