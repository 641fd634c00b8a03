// The sequencer client of one open ALSA port, and the port keys of the ALSA backend.
//
// A key holds the port's "client:port" numbers and, on the lines after them, the
// client's and the port's names as listed. The kernel hands a number that is free
// again to the next client, so a number alone may name another program's port after an
// unplug; open() refuses a key whose names no longer match.
//
// Each open port has a client of its own with one private port (NO_EXPORT: nobody else
// may connect it to anything), subscribed to the peer port and to System:Announce, so
// that the owner learns when the peer goes. Ordinary threads only; after open() one
// thread at a time uses it.
#pragma once

#include <windows.h>

#include <alsa/asoundlib.h>

#include <string>
#include <vector>

namespace korvex::midi {

// Opens a sequencer handle in non-blocking mode named kOwnClientPrefix + role; 0 or the
// negative error code. Ordinary threads only.
int openAlsaSeq(const char* role, snd_seq_t** seq);

// The key of a listed port.
std::string alsaPortKey(int client, int port, const char* clientName, const char* portName);
// The numbers at the head of a key.
bool parseAlsaPortKey(const std::string& key, snd_seq_addr_t& address);

// One line of the ALSA backend's own in the log ("ALSA: " and the text); ordinary
// threads only.
void logAlsa(const char* format, ...) __attribute__((format(printf, 1, 2)));

class AlsaSeqClient {
public:
    enum class Direction { FromPeer, ToPeer };

    AlsaSeqClient() = default;
    ~AlsaSeqClient();
    AlsaSeqClient(const AlsaSeqClient&) = delete;
    AlsaSeqClient& operator=(const AlsaSeqClient&) = delete;

    // Opens the client and connects its port with the port the key names.
    // MMSYSERR_NODRIVER when the sequencer cannot be opened or the port is gone or now
    // another's, MMSYSERR_ALLOCATED when the port is taken (an exclusive connection),
    // MMSYSERR_ERROR when the client cannot be set up. Failures are logged.
    // inputPool: the cells of the client's input pool (0: the kernel's default); the
    // read buffer is made to hold the largest event such a pool can hold.
    MMRESULT open(const char* role, const std::string& key, Direction direction, int inputPool = 0);

    snd_seq_t* seq() const { return _seq; }
    int port() const { return _port; }
    const snd_seq_addr_t& peer() const { return _peer; }
    // Bytes of the largest event the read buffer holds.
    size_t readBufferBytes() const { return _readBufferBytes; }
    // Whether the peer is a hardware port (a device behind a MIDI cable).
    bool peerIsHardware() const { return _peerHardware; }
    // "\"port name\" (client:port)", for the log.
    const std::string& label() const { return _label; }

    // The sequencer's poll descriptors for input, after the first `extra` entries, which
    // the caller fills.
    std::vector<pollfd> pollDescriptors(size_t extra) const;

    // Whether the event is the announcement that the peer port (or its client) is gone.
    bool announcesPeerGone(const snd_seq_event_t& event) const;
    static bool isAnnouncement(const snd_seq_event_t& event);

private:
    MMRESULT checkPeer(const std::string& key);

    snd_seq_t* _seq = nullptr;
    int _port = -1;
    snd_seq_addr_t _peer{};
    bool _peerHardware = false;
    std::string _label;
    int _pollCount = 0;
    size_t _readBufferBytes = 0;
};

}  // namespace korvex::midi
