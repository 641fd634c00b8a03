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
    if (jack_port_flags(port) & JackPortIsPhysical) {
        std::vector<std::string> names = jackPortNames(port);
        if (names.size() > 1 && !names[1].empty()) return names[1];
    }
    return jack_port_name(port);
}

std::vector<std::string> jackPortNames(jack_port_t* port)
{
    std::vector<std::string> names{jack_port_name(port)};
    int size = jack_port_name_size();
    std::string a(size_t(size), '\0'), b(size_t(size), '\0');
    char* aliases[2] = {a.data(), b.data()};
    int count = jack_port_get_aliases(port, aliases);
    for (int i = 0; i < count && i < 2; ++i) names.emplace_back(aliases[i]);
    return names;
}

}  // namespace korvex::midi
