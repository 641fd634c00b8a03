// What one block's MIDIDevice::getEvents costs the block thread on a real input: the
// controller driver's test input (a FIFO) delivers through its reader thread into the
// port's ring, and each block takes its 32 messages (48000 Hz, 256 frames: 5333 us per
// block) and places them by arrival rank.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/DSPInfo.h"
#include "engine/devices/MIDIDevice.h"
#include "engine/devices/MIDIDriver.h"

using korvex::DSPInfo;
using korvex::MIDIDevice;
using korvex::MIDIEvent;

namespace {

constexpr int kBlockMessages = 32;
// One ring's worth less one: the reader thread never drops.
constexpr int kRefillMessages = 4095;

// The driver's test input over a FIFO of its own, set up before the driver is first loaded.
class FifoInput {
public:
    FifoInput()
    {
        char folder[] = "/tmp/kx-midi-bench-XXXXXX";
        if (mkdtemp(folder) == nullptr)
            return;
        _folder = folder;
        _path = _folder + "/bench";
        if (mkfifo(_path.c_str(), 0600) != 0)
            return;
        setenv("KX_DUNRIK_FIFOS", _path.c_str(), 1);
        // No multimedia ports are needed; do not reach for a JACK server.
        setenv("JACK_NO_START_SERVER", "1", 1);
        setenv("JACK_DEFAULT_SERVER", "kx-midi-bench-absent", 1);
        std::vector<int32_t> ids;
        MIDIDriver::listPortIds(ids);
        for (int32_t id : ids) {
            const MIDIPortInfo* info = MIDIDriver::getPortInfo(id);
            if (info != nullptr && info->interfaceName == "Yalde" && info->name == "Zef USB (bench)")
                _port = id;
        }
    }

    ~FifoInput()
    {
        if (_writer >= 0)
            close(_writer);
        if (!_path.empty())
            unlink(_path.c_str());
        if (!_folder.empty())
            rmdir(_folder.c_str());
    }

    int32_t port() const { return _port; }

    // After the device opened the input (the reading end).
    bool openWriter()
    {
        for (int attempt = 0; attempt < 1000 && _writer < 0; ++attempt) {
            _writer = open(_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (_writer < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (_writer >= 0)
            fcntl(_writer, F_SETFL, fcntl(_writer, F_GETFL) & ~O_NONBLOCK);
        return _writer >= 0;
    }

    // count note-on messages; waits until the reader thread has had time to deliver them.
    void deliver(int count)
    {
        std::vector<uint8_t> bytes;
        bytes.reserve(static_cast<size_t>(count) * 3);
        for (int i = 0; i < count; ++i)
            bytes.insert(bytes.end(), {0x90, static_cast<uint8_t>(i & 0x7F), 0x40});
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = write(_writer, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                return;
            done += static_cast<size_t>(n);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }

private:
    std::string _folder;
    std::string _path;
    int32_t _port = -1;
    int _writer = -1;
};

void BM_DeviceBlock(benchmark::State& state)
{
    static FifoInput input;
    if (input.port() < 0) {
        state.SkipWithError("the controller driver's test input is not listed");
        return;
    }
    DSPInfo settings(48000, 256);
    MIDIDevice device("MidiInput_0", input.port(), 1, 0, 0, "Zef USB (bench)(in)");
    if (!device.initialize(nullptr, &settings) || !input.openWriter()) {
        state.SkipWithError("the input cannot be opened");
        return;
    }
    device.start();
    std::vector<MIDIEvent> events;
    events.reserve(kBlockMessages);
    int left = 0;
    uint64_t taken = 0;
    for (auto _ : state) {
        if (left < kBlockMessages) {
            state.PauseTiming();
            std::vector<MIDIEvent> rest;
            device.getEvents(rest);
            input.deliver(kRefillMessages);
            left = kRefillMessages;
            state.ResumeTiming();
        }
        events.clear();
        device.getEvents(events);
        benchmark::DoNotOptimize(events.data());
        left -= static_cast<int>(events.size());
        taken += events.size();
    }
    device.stop();
    state.SetItemsProcessed(static_cast<int64_t>(taken));
    state.counters["events/block"] = static_cast<double>(taken) / static_cast<double>(state.iterations());
    state.counters["dropped"] = static_cast<double>(device.getDroppedMessages());
}
BENCHMARK(BM_DeviceBlock)->Iterations(20000);

}  // namespace
