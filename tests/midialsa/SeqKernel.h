// The kernel's part of the sequencer stand-in (SeqStandIn.h says what it does): clients,
// ports, subscriptions, input pools and delivery, announcements, and the hardware and
// "Midi Through" kernel clients. One lock guards all of it; every member function takes
// it, so any thread may call them. The library's side (handles, read and write
// buffers) is in SeqLibrary.cpp.
#pragma once

#include <alsa/asoundlib.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace kxseq {

// An event with its own copy of a variable-length event's data.
struct StoredEvent {
    snd_seq_event_t event{};
    std::vector<uint8_t> data;

    size_t bytes() const { return sizeof(snd_seq_event_t) + data.size(); }
    // The event as a reader sees it: ext.ptr points into data.
    snd_seq_event_t view();
};

StoredEvent storeEvent(const snd_seq_event_t& event);

struct PortInfo {
    int client = 0;
    int port = 0;
    std::string name;
    unsigned caps = 0;
    unsigned type = 0;
};

struct ClientInfo {
    int client = 0;
    std::string name;
    int type = SND_SEQ_USER_CLIENT;
    int ports = 0;
};

class SeqKernel {
public:
    static SeqKernel& instance();

    // User clients (one per handle).
    int openClient(bool blocking);
    void closeClient(int client);
    int setName(int client, const std::string& name);
    int pollFd(int client);

    int createPort(int client, int wanted, const std::string& name, unsigned caps, unsigned type);
    int deletePort(int client, int port);

    int subscribe(int subscriber, snd_seq_addr_t sender, snd_seq_addr_t dest, bool exclusive);
    int unsubscribe(int subscriber, snd_seq_addr_t sender, snd_seq_addr_t dest);

    bool clientInfo(int client, ClientInfo& info);
    bool nextClient(int after, ClientInfo& info);
    bool portInfo(int client, int port, PortInfo& info);
    bool nextPort(int client, int after, PortInfo& info);

    int setInputPool(int client, int cells);
    int inputPool(int client);

    // Delivers the event from the client (its source port set by the caller) at once:
    // the event's size, or the error of a receiver that refused it.
    int deliver(int client, const snd_seq_event_t& event);
    // Moves waiting events into out while their bytes fit; 0, -EAGAIN (none waiting, in
    // a non-blocking read) or -ENOSPC (the pool overflowed and was cleared).
    int read(int client, size_t capacity, bool blocking, std::deque<StoredEvent>& out);
    void dropInput(int client);

    int addHardware(const std::string& clientName, const std::string& portName, unsigned caps, size_t wireBytes,
                    int number);
    int removeKernelClient(int client);
    int hardwarePlay(int client, int port, const uint8_t* bytes, size_t count);
    size_t hardwareWire(int client, int port, uint8_t* bytes, size_t size);
    unsigned long hardwareDropped(int client, int port);
    int holdInput(int client, bool hold);
    bool isPollFd(int fd);

private:
    enum class Kind { User, System, Through, Hardware };

    struct Port {
        PortInfo info;
        // A hardware port's raw MIDI output towards the device.
        size_t wireCapacity = 0;
        double wireLevel = 0.0;  // bytes in the buffer at wireTime
        std::chrono::steady_clock::time_point wireTime{};
        std::vector<uint8_t> wire;
        unsigned long dropped = 0;
        snd_midi_event_t* coder = nullptr;
    };

    struct Client {
        int number = 0;
        Kind kind = Kind::User;
        std::string name;
        std::map<int, Port> ports;
        bool blocking = false;
        int pool = 200;
        int cellsUsed = 0;
        std::deque<StoredEvent> fifo;
        bool overflowed = false;
        bool held = false;
        int fd = -1;
        bool signalled = false;
    };

    struct Subscription {
        snd_seq_addr_t sender;
        snd_seq_addr_t dest;
        bool exclusive;
    };

    SeqKernel();
    Client* findClient(int client);
    Port* findPort(snd_seq_addr_t address);
    int freeNumber(int from, int to);
    Client& addClient(int number, Kind kind, const std::string& name);
    void addPort(Client& client, int number, const std::string& name, unsigned caps, unsigned type);
    void removePort(Client& client, int port);
    void removeClient(int number);
    void announce(int type, snd_seq_addr_t address);
    void announceConnection(int type, const Subscription& subscription);
    int dispatch(const snd_seq_event_t& event, int depth);
    int deliverTo(snd_seq_addr_t dest, const snd_seq_event_t& event, int depth);
    void toWire(Port& port, const snd_seq_event_t& event);
    void updateReadable(Client& client);

    std::mutex _mutex;
    std::condition_variable _changed;
    std::map<int, Client> _clients;
    std::vector<Subscription> _subscriptions;
};

}  // namespace kxseq
