// What a MIDI backend (the ALSA sequencer, JACK MIDI) gives the multimedia MIDI layer.
//
// A backend lists its ports and connects one of them for an open handle. All of this
// happens on ordinary threads, one call at a time (the port snapshot and the open and
// close functions serialise them). Data moves without waiting: an input connection
// hands each received chunk of the byte stream to its MidiInputFeed from the backend's
// own thread, and an output connection's send() only queues bytes.
#pragma once

#include <windows.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace korvex::midi {

// A port as a backend lists it.
struct MidiPortEntry {
    std::string name;  // what the capabilities report (cut to fit later)
    std::string key;   // the backend's own address of the port
    // For a hardware port: the device's own name (the ALSA sequencer client's), else empty.
    std::string device{};
    // For a port that may be another backend's hardware port seen again through a
    // bridge (a physical JACK port): the names it goes by, full name and aliases.
    std::vector<std::string> bridgeNames{};
};

// Receives the byte stream of an open input. post() is called on the backend's thread,
// which may be a real-time thread: it never waits, allocates or calls out.
class MidiInputFeed {
public:
    // stampMs: arrival on the clock of timeGetTime.
    virtual void post(const uint8_t* bytes, size_t count, uint32_t stampMs) = 0;

protected:
    ~MidiInputFeed() = default;
};

// An open input. Destroying it disconnects; once the destructor has returned the feed
// is never called again.
class MidiInputConnection {
public:
    virtual ~MidiInputConnection() = default;
};

// An open output.
class MidiOutputConnection {
public:
    // Drains what is queued (for a short while at most), then disconnects.
    virtual ~MidiOutputConnection() = default;
    // Queues bytes for the port: complete messages, in order. Never waits; false when
    // they do not fit now, or when the port is known to be gone. One thread at a time.
    virtual bool send(const uint8_t* bytes, size_t count) = 0;
    // The most bytes one send() can ever take.
    virtual size_t maxSend() const = 0;
};

class MidiBackend {
public:
    virtual ~MidiBackend() = default;
    virtual const char* name() const = 0;
    // Appends the backend's inputs (ports we receive from) and outputs (ports we send
    // to). A backend that cannot be reached appends nothing.
    virtual void listPorts(std::vector<MidiPortEntry>& inputs, std::vector<MidiPortEntry>& outputs) = 0;
    // MMSYSERR_NODRIVER when the port is gone.
    virtual MMRESULT openInput(const MidiPortEntry& port, MidiInputFeed& feed,
                               std::unique_ptr<MidiInputConnection>& connection) = 0;
    virtual MMRESULT openOutput(const MidiPortEntry& port,
                                std::unique_ptr<MidiOutputConnection>& connection) = 0;
};

// The backends in the order their ports are listed (MidiBackends.cpp).
std::span<MidiBackend* const> midiBackends();

// Client and port names of our own connections start with this, so that listings
// leave them out (ours and those of other processes of this platform alike).
inline constexpr const char* kOwnClientPrefix = "kxmidi-";

}  // namespace korvex::midi
