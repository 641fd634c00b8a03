// kx-jack-midi-peer: a scripted JACK MIDI client for tests, the other end of the
// platform's JACK MIDI ports.
//
//   kx-jack-midi-peer NAME [--in PORT]... [--out PORT]...
//
// Opens client NAME (exactly that name; fails when it is taken) with the given MIDI
// input and output ports, activates it, prints "ready NAME", then reads commands from
// standard input, one per line, and answers each with "ok" or "error TEXT":
//
//   send PORT HH HH ...     one event with these bytes (hexadecimal) on output PORT
//   sysex PORT N            one System Exclusive event of N bytes (N >= 2): F0, then
//                           N-2 bytes where byte i (1-based) is (i * 7 + 1) & 0x7F, F7
//   add-in PORT, add-out PORT, remove PORT
//                           register or unregister a port while running
//   connect PORT OTHER      connect our PORT with the full port name OTHER (from it
//                           for an input, to it for an output)
//   sleep MS                wait
//   quit                    close the client and exit (as does end of input)
//
// Every event that reaches an input port is printed as "recv PORT HH HH ..." (lower
// case hexadecimal), in order of arrival. Events sent in one command go out in the next
// process cycle.
#include "ByteRing.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <semaphore.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using korvex::midi::ByteRing;

namespace {

constexpr int kSlots = 32;

struct Slot {
    std::atomic<jack_port_t*> port{nullptr};
    bool output = false;
    std::string name;
    std::unique_ptr<ByteRing> pending;  // output: records of 32-bit length + bytes
};

jack_client_t* g_client = nullptr;
Slot g_slots[kSlots];
ByteRing g_received(1 << 20);  // records: slot, length, bytes
sem_t g_receivedWake;
std::atomic<uint32_t> g_cycles{0};
std::atomic<bool> g_quit{false};
std::mutex g_print;

void printLine(const std::string& line)
{
    std::lock_guard<std::mutex> lock(g_print);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int process(jack_nframes_t nframes, void*)
{
    for (int i = 0; i < kSlots; ++i) {
        jack_port_t* port = g_slots[i].port.load(std::memory_order_acquire);
        if (!port) continue;
        void* buffer = jack_port_get_buffer(port, nframes);
        if (g_slots[i].output) {
            jack_midi_clear_buffer(buffer);
            ByteRing& ring = *g_slots[i].pending;
            uint32_t length;
            while (ring.peek(&length, sizeof length)) {
                jack_midi_data_t* data = jack_midi_event_reserve(buffer, 0, length);
                if (!data) break;
                ring.peek(data, length, sizeof length);
                ring.consume(sizeof length + length);
            }
        } else {
            uint32_t count = jack_midi_get_event_count(buffer);
            for (uint32_t e = 0; e < count; ++e) {
                jack_midi_event_t event;
                if (jack_midi_event_get(&event, buffer, e) != 0) continue;
                uint32_t head[2] = {uint32_t(i), uint32_t(event.size)};
                if (g_received.write(head, sizeof head, event.buffer, event.size)) sem_post(&g_receivedWake);
            }
        }
    }
    g_cycles.fetch_add(1);
    return 0;
}

void printReceived()
{
    std::vector<uint8_t> bytes(g_received.capacity());
    while (!g_quit) {
        sem_wait(&g_receivedWake);
        uint32_t head[2];
        while (g_received.peek(head, sizeof head)) {
            g_received.peek(bytes.data(), head[1], sizeof head);
            g_received.consume(sizeof head + head[1]);
            std::string line = "recv " + g_slots[head[0]].name;
            char hex[4];
            for (uint32_t k = 0; k < head[1]; ++k) {
                std::snprintf(hex, sizeof hex, " %02x", bytes[k]);
                line += hex;
            }
            printLine(line);
        }
    }
}

int findSlot(const std::string& name)
{
    for (int i = 0; i < kSlots; ++i)
        if (g_slots[i].port.load() && g_slots[i].name == name) return i;
    return -1;
}

std::string addPort(const std::string& name, bool output)
{
    if (findSlot(name) >= 0) return "port exists";
    for (int i = 0; i < kSlots; ++i) {
        Slot& slot = g_slots[i];
        if (slot.port.load()) continue;
        jack_port_t* port = jack_port_register(g_client, name.c_str(), JACK_DEFAULT_MIDI_TYPE,
                                               output ? JackPortIsOutput : JackPortIsInput, 0);
        if (!port) return "cannot register port";
        slot.output = output;
        slot.name = name;
        if (output && !slot.pending) slot.pending = std::make_unique<ByteRing>(1 << 20);
        slot.port.store(port, std::memory_order_release);
        return "";
    }
    return "too many ports";
}

void waitCycles(uint32_t count)
{
    uint32_t seen = g_cycles.load();
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (g_cycles.load() - seen < count && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::string removePort(const std::string& name)
{
    int i = findSlot(name);
    if (i < 0) return "no such port";
    jack_port_t* port = g_slots[i].port.exchange(nullptr);
    waitCycles(2);  // the process callback no longer holds it
    jack_port_unregister(g_client, port);
    return "";
}

std::string queue(const std::string& name, const std::vector<uint8_t>& bytes)
{
    int i = findSlot(name);
    if (i < 0 || !g_slots[i].output) return "no such output port";
    if (bytes.empty()) return "no bytes";
    uint32_t length = uint32_t(bytes.size());
    if (!g_slots[i].pending->write(&length, sizeof length, bytes.data(), bytes.size())) return "queue full";
    return "";
}

std::string run(const std::string& line)
{
    std::istringstream words(line);
    std::string command, port;
    words >> command;
    if (command.empty()) return "";
    if (command == "send") {
        words >> port;
        std::vector<uint8_t> bytes;
        std::string hex;
        while (words >> hex) bytes.push_back(uint8_t(std::stoul(hex, nullptr, 16)));
        return queue(port, bytes);
    }
    if (command == "sysex") {
        size_t count = 0;
        words >> port >> count;
        if (count < 2) return "sysex needs at least 2 bytes";
        std::vector<uint8_t> bytes(count);
        bytes[0] = 0xF0;
        for (size_t k = 1; k + 1 < count; ++k) bytes[k] = uint8_t((k * 7 + 1) & 0x7F);
        bytes[count - 1] = 0xF7;
        return queue(port, bytes);
    }
    if (command == "add-in" || command == "add-out") {
        words >> port;
        return addPort(port, command == "add-out");
    }
    if (command == "remove") {
        words >> port;
        return removePort(port);
    }
    if (command == "connect") {
        std::string other;
        words >> port >> other;
        int i = findSlot(port);
        if (i < 0) return "no such port";
        std::string ours = jack_port_name(g_slots[i].port.load());
        int r = g_slots[i].output ? jack_connect(g_client, ours.c_str(), other.c_str())
                                  : jack_connect(g_client, other.c_str(), ours.c_str());
        return r == 0 || r == EEXIST ? "" : "cannot connect";
    }
    if (command == "sleep") {
        int ms = 0;
        words >> ms;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return "";
    }
    return "unknown command " + command;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s NAME [--in PORT]... [--out PORT]...\n", argv[0]);
        return 2;
    }
    jack_status_t status;
    g_client = jack_client_open(argv[1], jack_options_t(JackNoStartServer | JackUseExactName), &status);
    if (!g_client) {
        std::fprintf(stderr, "cannot open JACK client %s (status 0x%x)\n", argv[1], unsigned(status));
        return 1;
    }
    sem_init(&g_receivedWake, 0, 0);
    jack_set_process_callback(g_client, process, nullptr);
    for (int a = 2; a + 1 < argc; a += 2) {
        std::string error = addPort(argv[a + 1], std::strcmp(argv[a], "--out") == 0);
        if (!error.empty()) {
            std::fprintf(stderr, "%s: %s\n", argv[a + 1], error.c_str());
            return 1;
        }
    }
    if (jack_activate(g_client) != 0) {
        std::fprintf(stderr, "cannot activate JACK client\n");
        return 1;
    }
    std::thread printer(printReceived);
    printLine(std::string("ready ") + jack_get_client_name(g_client));
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "quit") break;
        if (line.empty()) continue;
        std::string error;
        try {
            error = run(line);
        } catch (const std::exception& e) {
            error = e.what();
        }
        printLine(error.empty() ? "ok" : "error " + error);
    }
    // Let what was queued go out before closing.
    waitCycles(3);
    g_quit = true;
    sem_post(&g_receivedWake);
    printer.join();
    jack_client_close(g_client);
    return 0;
}
