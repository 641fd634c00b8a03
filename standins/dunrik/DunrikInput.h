// One open input of the driver: the device file, a reader thread that parses its byte
// stream, and the callback it reports to (see <dunrik/YldDriverApi.h> for what arrives when).
//
// The reader thread reads all the time the input is open, so that a writer never
// stalls; while the input is stopped the bytes are dropped. A named pipe whose writer
// went away is opened again for the next writer.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <kx/MidiStreamParser.h>

namespace korvex::dunrik {

class DunrikInput final : private midi::MidiStreamParser::Sink {
public:
    // Null when the file cannot be opened.
    static std::unique_ptr<DunrikInput> open(const std::string& path, MIDIINPROC callback, DWORD_PTR instance);
    ~DunrikInput();
    DunrikInput(const DunrikInput&) = delete;
    DunrikInput& operator=(const DunrikInput&) = delete;

    // Sends MIM_OPEN and starts reading.
    void begin(DWORD_PTR handle);
    UINT start();
    // Stop and reset both forget a message in progress.
    UINT stop();
    // Ends the reader thread, closes the file and sends MIM_CLOSE.
    void close();

private:
    DunrikInput(const std::string& path, MIDIINPROC callback, DWORD_PTR instance);
    void run();
    void reopen();
    void notify(UINT message, DWORD_PTR param1, DWORD_PTR param2);
    void deliverBlock(UINT message);

    void shortMessage(uint32_t packed) override;
    void sysexBytes(const uint8_t* bytes, size_t count) override;
    void sysexEnd(bool complete) override;

    const std::string _path;
    const MIDIINPROC _callback;
    const DWORD_PTR _instance;
    DWORD_PTR _handle = 0;
    int _fd = -1;    // reader thread only, once it runs
    int _wake = -1;  // eventfd that ends the reader thread
    std::thread _thread;

    std::recursive_mutex _delivery;  // delivery against start and stop
    std::atomic<bool> _started{false};
    uint32_t _startMs = 0;
    uint32_t _stamp = 0;  // arrival of the chunk being parsed
    midi::MidiStreamParser _parser;
    MIDIHDR _header{};
    std::unique_ptr<char[]> _block;
    uint32_t _blockStamp = 0;
};

}  // namespace korvex::dunrik
