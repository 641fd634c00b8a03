// A sequencer client for tests, written against alsa-lib's interface, so that it is
// the other end of the platform's ports both over the stand-in and over a real
// sequencer. Its reader thread decodes every event that reaches one of its ports
// (each message with its status byte) and keeps the bytes per port, with the sizes of
// the System Exclusive events that carried them.
//
// The calls come from the test's thread; the reader runs on its own.
#pragma once

#include <alsa/asoundlib.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class SeqPeer {
public:
    static constexpr unsigned kDefaultType = SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION;

    // A non-blocking client of this name; inputPool: its input pool in cells (by
    // default the largest, so that it keeps up with what a test sends it).
    explicit SeqPeer(const std::string& name, int inputPool = 2000);
    ~SeqPeer();
    SeqPeer(const SeqPeer&) = delete;
    SeqPeer& operator=(const SeqPeer&) = delete;

    bool ok() const { return _seq != nullptr; }
    int client() const { return _client; }
    snd_seq_addr_t address(int port) const { return {(unsigned char)_client, (unsigned char)port}; }

    // The port's number, or a negative error code.
    int addPort(const std::string& name, unsigned caps, unsigned type = kDefaultType);
    int removePort(int port);

    // Sends the bytes from the port to its subscribers, encoded into events of at most
    // eventBytes (256: the kernel's size, as a device sends). 0 or the first error.
    int send(int port, const std::vector<uint8_t>& bytes, size_t eventBytes = 256);
    // Sends the bytes as they are as one System Exclusive event (which may leave the
    // block open).
    int sendSysexEvent(int port, const std::vector<uint8_t>& bytes);
    // The same as send(), to one port directly instead of the subscribers.
    int sendTo(int port, snd_seq_addr_t dest, const std::vector<uint8_t>& bytes);
    // Subscribes as this client (a third one when it owns neither port).
    int connect(snd_seq_addr_t sender, snd_seq_addr_t dest, bool exclusive = false);

    // Waits until at least count bytes reached the port; takes and returns them all.
    std::vector<uint8_t> take(int port, size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // The sizes of the System Exclusive events the port received, in order (and
    // forgets them).
    std::vector<size_t> takeSysexSizes(int port);
    // While paused, the reader leaves the client's events waiting in its pool.
    void pause(bool paused);

    // The clients whose names start with prefix, as the sequencer lists them.
    std::vector<int> clientsNamed(const std::string& prefix);

private:
    void run();

    snd_seq_t* _seq = nullptr;
    int _client = -1;
    snd_midi_event_t* _decoder = nullptr;
    int _wake = -1;
    bool _quit = false;
    bool _paused = false;
    std::mutex _mutex;
    std::condition_variable _changed;
    std::map<int, std::vector<uint8_t>> _received;
    std::map<int, std::vector<size_t>> _sysexSizes;
    std::thread _reader;
};
