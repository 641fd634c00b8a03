// The graph's data, its initialisation and its block processing.
#include "engine/graph/GraphManager.h"

#include <algorithm>
#include <cstring>

#include "engine/DSPInfo.h"
#include "engine/devices/AudioDevice.h"
#include "engine/devices/MIDIDevice.h"
#include "engine/graph/AudioStatKeeper.h"
#include "engine/graph/MIDIFilePlayer.h"
#include "engine/graph/StereoFileOutputModule.h"
#include "engine/graph/StereoGainModule.h"
#include "engine/graph/ZefModule.h"
#include "runtime/LogLine.h"
#include "runtime/Memory.h"

namespace korvex {

namespace {

// Stable and in place: a block's list is short and mostly in order already (each source
// delivers its events in time order), and the block thread must not allocate, which a
// library stable sort may do for its buffer.
void sortByFrameOffset(std::vector<MIDIEvent>& events)
{
    for (size_t i = 1; i < events.size(); ++i) {
        const MIDIEvent event = events[i];
        size_t j = i;
        while (j > 0 && events[j - 1].frameOffset > event.frameOffset) {
            events[j] = events[j - 1];
            --j;
        }
        events[j] = event;
    }
}

void clearBus(float* const* channels, uint32_t frames)
{
    std::memset(channels[0], 0, sizeof(float) * frames);
    std::memset(channels[1], 0, sizeof(float) * frames);
}

}  // namespace

GraphManager::GraphManager()
    : _audioDevice(nullptr), _masterGain(nullptr), _fileOutput(nullptr), _midiFilePlayer(nullptr),
      _context(nullptr), _dspInfo(nullptr), _lock("Graph"), _statLeft(nullptr), _statRight(nullptr)
{
    std::memset(_timeBlock, 0, sizeof(_timeBlock));
}

GraphManager::~GraphManager()
{
    delete _audioDevice;
    _audioDevice = nullptr;
    for (auto& [slot, entry] : _instruments) {
        delete entry.instrument;
        entry.instrument = nullptr;
    }
    for (auto& [slot, entry] : _instruments) {
        delete entry.dryGain;
        entry.dryGain = nullptr;
    }
    _instruments.clear();
    for (auto& [slot, module] : _customModules)
        delete module;
    _customModules.clear();
    for (auto& [id, device] : _midiInputs)
        delete device;
    _midiInputs.clear();
    for (auto& [id, device] : _midiOutputs)
        delete device;
    _midiOutputs.clear();
    delete _masterGain;
    _masterGain = nullptr;
    delete _fileOutput;
    _fileOutput = nullptr;
    delete _midiFilePlayer;
    _midiFilePlayer = nullptr;
    freeBus(_instrumentBus);
    freeBus(_mainBus);
    delete _statLeft;
    _statLeft = nullptr;
    delete _statRight;
    _statRight = nullptr;
}

bool GraphManager::makeBus(StereoBus& bus, uint32_t frames)
{
    float* block = static_cast<float*>(alignedMalloc(sizeof(float) * 2 * static_cast<size_t>(frames)));
    if (block == nullptr)
        return false;
    std::memset(block, 0, sizeof(float) * 2 * static_cast<size_t>(frames));
    bus.channels[0] = block;
    bus.channels[1] = block + frames;
    bus.frames = frames;
    return true;
}

void GraphManager::freeBus(StereoBus& bus)
{
    alignedFree(bus.channels[0]);
    bus.channels[0] = bus.channels[1] = nullptr;
    bus.frames = 0;
}

void GraphManager::makeBuses()
{
    if (!makeBus(_instrumentBus, _dspInfo->bufferSize) || !makeBus(_mainBus, _dspInfo->bufferSize)) {
        KX_LOG_E << "GraphManager: no memory for the buses of " << _dspInfo->bufferSize
                 << " frames, blocks stay silent";
        freeBus(_instrumentBus);
        freeBus(_mainBus);
    }
}

void GraphManager::init(Context* context, DSPInfo* dspInfo)
{
    if (dspInfo == nullptr || !DSPInfo::acceptsBufferSize(dspInfo->bufferSize)) {
        KX_LOG_E << "GraphManager::init refused DSP settings with buffer size "
                 << (dspInfo != nullptr ? dspInfo->bufferSize : 0u);
        return;
    }
    _context = context;
    _dspInfo = dspInfo;
    makeBuses();
    _masterGain = new StereoGainModule();
    _masterGain->initialize(_context, _dspInfo);
    _masterGain->setGain(1.0f);
    _fileOutput = new StereoFileOutputModule();
    _fileOutput->initialize(_context, _dspInfo);
    _midiFilePlayer = new MIDIFilePlayer(true);
    _midiFilePlayer->initialize(_context, _dspInfo);
    _statLeft = new AudioStatKeeper();
    _statRight = new AudioStatKeeper();
}

void GraphManager::gatherEvents(std::vector<MIDIEvent>& events,
                                const std::map<int32_t, MIDIDevice*>& inputs,
                                MIDIFilePlayer* player)
{
    for (const auto& [id, input] : inputs)
        input->getEvents(events);
    if (player != nullptr) {
        player->processBlock();
        player->getEvents(events);
    }
    sortByFrameOffset(events);
}

void GraphManager::process(float** outputs, uint32_t frames)
{
    if (!_lock.tryLock())
        return;
    // No buses (no accepted settings, or no memory), or more frames than the buses hold:
    // the outputs stay as the caller prepared them.
    if (_masterGain == nullptr || _mainBus.channels[0] == nullptr || frames > _mainBus.frames) {
        _lock.unlock();
        return;
    }

    clearBus(_mainBus.channels, frames);

    for (auto& [slot, entry] : _instruments) {
        gatherEvents(entry.events, _midiInputs, _midiFilePlayer);
        clearBus(_instrumentBus.channels, frames);
        entry.instrument->timeInfo(_timeBlock, 0.0);
        entry.instrument->processMidi(&entry.events, nullptr, _instrumentBus.channels, frames, 0);
        entry.events.clear();
        entry.dryGain->process(_instrumentBus.channels, _mainBus.channels, frames, true);
    }

    for (auto& [slot, module] : _customModules) {
        if (module != nullptr && module->isUIShown())
            module->serviceDevices(_inputList, _outputList);
    }

    _masterGain->process(_mainBus.channels, outputs, frames, false);
    if (_fileOutput != nullptr)
        _fileOutput->process(outputs, nullptr, frames, false);

    const int32_t count = static_cast<int32_t>(frames);
    _statLeft->update(outputs[0], count, _dspInfo->sampleRate, _dspInfo->bufferDuration);
    _statRight->update(outputs[1], count, _dspInfo->sampleRate, _dspInfo->bufferDuration);

    _lock.unlock();
}

}  // namespace korvex
