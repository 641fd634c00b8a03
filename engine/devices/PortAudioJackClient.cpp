#include "engine/devices/PortAudioJackClient.h"

#include <jack/jack.h>
#include <pa_jack.h>
#include <portaudio.h>

#include <kx/QuietLibraryMessages.h>

namespace korvex {

bool PortAudioJackClient::isGone()
{
    if (Pa_HostApiTypeIdToHostApiIndex(paJACK) < 0)
        return false;  // PortAudio found no server when it started: it holds no client
    const char* name = nullptr;
    if (PaJack_GetClientName(&name) != paNoError || name == nullptr)
        return false;
    // Without a server, JACK prints why it can't be reached; that is the answer here.
    midi::QuietLibraryMessages quiet;
    jack_status_t status{};
    jack_client_t* probe = jack_client_open("kx-portaudio-check", JackNoStartServer, &status);
    if (probe == nullptr)
        return true;
    char* uuid = jack_get_uuid_for_client_name(probe, name);
    const bool gone = uuid == nullptr;
    if (uuid != nullptr)
        jack_free(uuid);
    jack_client_close(probe);
    return gone;
}

}  // namespace korvex
