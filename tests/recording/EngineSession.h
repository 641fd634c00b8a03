// The engine driven as a host drives it, in process: initialised through engineOpcode
// with a host callback that keeps what the status poll reports, a test instrument in
// slot 0 that writes the frame counter, and a stand-in for the audio device that
// renders the graph's blocks in real time on a thread of its own.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include <KorvexEngine.h>

#include "engine/DSPInfo.h"
#include "engine/EngineManager.h"
#include "engine/Instance.h"
#include "engine/graph/GraphManager.h"
#include "engine/graph/Module.h"
#include "EngineOp.h"
#include "RecordingTestSupport.h"

namespace recording_test {

using korvex::test::op;

// Writes the frame counter into both outputs, one frame after the other.
class CounterInstrument : public korvex::Module {
public:
    CounterInstrument() { _numOutputs = 2; }
    void processMidi(std::vector<korvex::MIDIEvent>*, float**, float** outputs, uint32_t frames,
                     int32_t) override
    {
        uint64_t n = next.load(std::memory_order_relaxed);
        for (uint32_t i = 0; i < frames; ++i)
            counterFrame(n++, outputs[0][i], outputs[1][i]);
        next.store(n, std::memory_order_relaxed);
    }
    std::atomic<uint64_t> next{0};
};

struct HostReport {
    int32_t code;
    intptr_t i3;
    intptr_t i4;
    float value;
};

class EngineSession {
public:
    EngineSession()
    {
        result = engineOpcode(KE_ENGINE_INITIALIZE, reinterpret_cast<intptr_t>(&hostCallback),
                              reinterpret_cast<intptr_t>(this), 0, 0, 0, 0.0f);
        if (result != KE_RESULT_DONE)
            return;
        korvex::EngineManager* engine = korvex::EngineManager::getInstance();
        korvex::Instance* instance = engine->getEngineInstance();
        graph = engine->getGraph();
        instrument = new CounterInstrument();
        instrument->initialize(instance, instance->getDSPInfo());
        graph->addInstrument(0, instrument);
    }
    ~EngineSession()
    {
        stopBlocks();
        if (result == KE_RESULT_DONE)
            engineOpcode(KE_ENGINE_SHUTDOWN, 0, 0, 0, 0, 0, 0.0f);
    }

    static int32_t setFile(const std::string& path, int container, int bits, int extensible)
    {
        return op(KE_ENGINE_RECORDING_FILE_SET, reinterpret_cast<intptr_t>(path.c_str()), 0, container,
                  bits, extensible);
    }

    // Renders a block of the DSP settings' size every block period, as a sound card asks.
    void startBlocks()
    {
        korvex::DSPInfo* dsp = korvex::EngineManager::getInstance()->getEngineInstance()->getDSPInfo();
        const uint32_t frames = dsp->bufferSize;
        const auto period = std::chrono::duration<double>(dsp->bufferDuration);
        _running = true;
        _blocks = std::thread([this, frames, period] {
            std::vector<float> left(frames), right(frames);
            float* outputs[2] = {left.data(), right.data()};
            auto due = std::chrono::steady_clock::now();
            while (_running.load()) {
                graph->process(outputs, frames);
                due += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
                std::this_thread::sleep_until(due);
            }
        });
        // Past the gains' fade-in.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    void stopBlocks()
    {
        _running = false;
        if (_blocks.joinable())
            _blocks.join();
    }

    std::vector<HostReport> poll()
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _reports.clear();
        }
        engineOpcode(KE_ENGINE_STATUS_POLL, 0, 0, 0, 0, 0, 0.0f);
        std::lock_guard<std::mutex> lock(_mutex);
        return _reports;
    }

    int32_t result = KE_RESULT_FAILED;
    korvex::GraphManager* graph = nullptr;
    CounterInstrument* instrument = nullptr;

private:
    static int32_t hostCallback(int32_t code, intptr_t, intptr_t, intptr_t i3, intptr_t i4,
                                intptr_t, float value, void* userData)
    {
        auto* session = static_cast<EngineSession*>(userData);
        std::lock_guard<std::mutex> lock(session->_mutex);
        session->_reports.push_back({code, i3, i4, value});
        return 0;
    }

    std::atomic<bool> _running{false};
    std::thread _blocks;
    std::mutex _mutex;
    std::vector<HostReport> _reports;
};

}  // namespace recording_test
