#include "AlsaSeqClient.h"

#include "../LibraryMessages.h"
#include "../MidiBackend.h"

#include <poll.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>

namespace korvex::midi {

namespace {

bool isExit(const snd_seq_event_t& event)
{
    return event.type == SND_SEQ_EVENT_PORT_EXIT || event.type == SND_SEQ_EVENT_CLIENT_EXIT;
}

}  // namespace

int openAlsaSeq(const char* role, snd_seq_t** seq)
{
    routeAlsaMessages();
    QuietLibraryMessages quiet;
    *seq = nullptr;
    int error = snd_seq_open(seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
    if (error < 0) {
        *seq = nullptr;
        return error;
    }
    std::string name = std::string(kOwnClientPrefix) + role;
    snd_seq_set_client_name(*seq, name.c_str());
    return 0;
}

std::string alsaPortKey(int client, int port, const char* clientName, const char* portName)
{
    return std::to_string(client) + ":" + std::to_string(port) + "\n" + clientName + "\n" + portName;
}

bool parseAlsaPortKey(const std::string& key, snd_seq_addr_t& address)
{
    int client = -1, port = -1;
    if (std::sscanf(key.c_str(), "%d:%d", &client, &port) != 2) return false;
    if (client < 0 || client > 255 || port < 0 || port > 255) return false;
    address.client = (unsigned char)client;
    address.port = (unsigned char)port;
    return true;
}

void logAlsa(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    writeWarningLine("ALSA: ", text);
}

AlsaSeqClient::~AlsaSeqClient()
{
    if (_seq) snd_seq_close(_seq);
}

MMRESULT AlsaSeqClient::open(const char* role, const std::string& key, Direction direction, int inputPool)
{
    if (!parseAlsaPortKey(key, _peer)) return MMSYSERR_NODRIVER;
    char numbers[16];
    std::snprintf(numbers, sizeof numbers, "%d:%d", _peer.client, _peer.port);
    _label = numbers;
    if (int error = openAlsaSeq(role, &_seq); error < 0) {
        logAlsa("cannot open the sequencer for the port %s: %s", numbers, snd_strerror(error));
        return MMSYSERR_NODRIVER;
    }
    if (inputPool > 0) {
        // Set before anything is connected: a resized pool starts empty.
        if (int error = snd_seq_set_client_pool_input(_seq, size_t(inputPool)); error < 0)
            logAlsa("input pool of %d events refused for the port %s: %s", inputPool, numbers,
                    snd_strerror(error));
        size_t bytes = size_t(inputPool + 1) * sizeof(snd_seq_event_t);
        if (int error = snd_seq_set_input_buffer_size(_seq, bytes); error < 0)
            logAlsa("read buffer of %zu bytes refused for the port %s: %s", bytes, numbers, snd_strerror(error));
    }
    _readBufferBytes = snd_seq_get_input_buffer_size(_seq);
    // Writable for the announcements (and, for an input, the peer's events), readable
    // for an output. No subscription capabilities: the client that owns a port needs
    // none to connect it, and without them no other client can connect its own ports
    // to ours; NO_EXPORT refuses the connections a third client (a patchbay) makes.
    unsigned caps = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT;
    if (direction == Direction::ToPeer) caps |= SND_SEQ_PORT_CAP_READ;
    _port = snd_seq_create_simple_port(_seq, direction == Direction::ToPeer ? "out" : "in", caps,
                                       SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (_port < 0) {
        logAlsa("cannot create a port for %s: %s", numbers, snd_strerror(_port));
        return MMSYSERR_ERROR;
    }
    _pollCount = snd_seq_poll_descriptors_count(_seq, POLLIN);
    if (_pollCount <= 0) {
        logAlsa("the sequencer gives no poll descriptor for the port %s", numbers);
        return MMSYSERR_ERROR;
    }
    // Announcements first, so that a peer going after the check below is always heard.
    if (int error = snd_seq_connect_from(_seq, _port, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);
        error < 0) {
        logAlsa("cannot follow the announcements for the port %s: %s", numbers, snd_strerror(error));
        return MMSYSERR_ERROR;
    }
    if (MMRESULT result = checkPeer(key)) return result;
    int error = direction == Direction::ToPeer ? snd_seq_connect_to(_seq, _port, _peer.client, _peer.port)
                                               : snd_seq_connect_from(_seq, _port, _peer.client, _peer.port);
    if (error < 0) {
        logAlsa("cannot connect %s: %s", _label.c_str(), snd_strerror(error));
        return error == -EBUSY ? MMSYSERR_ALLOCATED : MMSYSERR_NODRIVER;
    }
    return MMSYSERR_NOERROR;
}

MMRESULT AlsaSeqClient::checkPeer(const std::string& key)
{
    snd_seq_client_info_t* client;
    snd_seq_port_info_t* port;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    if (snd_seq_get_any_client_info(_seq, _peer.client, client) < 0 ||
        snd_seq_get_any_port_info(_seq, _peer.client, _peer.port, port) < 0) {
        logAlsa("the port %s is gone", _label.c_str());
        return MMSYSERR_NODRIVER;
    }
    std::string now = alsaPortKey(_peer.client, _peer.port, snd_seq_client_info_get_name(client),
                                  snd_seq_port_info_get_name(port));
    if (now != key) {
        // Only the numbers are the same: the port went and another took its address.
        logAlsa("the port %s is gone; its address now belongs to \"%s\" of \"%s\"", _label.c_str(),
                snd_seq_port_info_get_name(port), snd_seq_client_info_get_name(client));
        return MMSYSERR_NODRIVER;
    }
    _label = "\"" + std::string(snd_seq_port_info_get_name(port)) + "\" (" + _label + ")";
    _peerHardware = (snd_seq_port_info_get_type(port) & SND_SEQ_PORT_TYPE_HARDWARE) != 0;
    return MMSYSERR_NOERROR;
}

std::vector<pollfd> AlsaSeqClient::pollDescriptors(size_t extra) const
{
    std::vector<pollfd> fds(extra + size_t(_pollCount));
    int filled = snd_seq_poll_descriptors(_seq, fds.data() + extra, unsigned(_pollCount), POLLIN);
    fds.resize(extra + size_t(filled > 0 ? filled : 0));
    return fds;
}

bool AlsaSeqClient::isAnnouncement(const snd_seq_event_t& event)
{
    return event.source.client == SND_SEQ_CLIENT_SYSTEM && event.source.port == SND_SEQ_PORT_SYSTEM_ANNOUNCE;
}

bool AlsaSeqClient::announcesPeerGone(const snd_seq_event_t& event) const
{
    if (!isAnnouncement(event) || !isExit(event)) return false;
    if (event.type == SND_SEQ_EVENT_CLIENT_EXIT) return event.data.addr.client == _peer.client;
    return event.data.addr.client == _peer.client && event.data.addr.port == _peer.port;
}

}  // namespace korvex::midi
