// The graph's operations on the application thread: slots, gains, devices, settings,
// start and stop, and the forwarders to the recorder, the player and the statistics.
#include <utility>

#include "engine/DSPInfo.h"
#include "engine/devices/AudioDevice.h"
#include "engine/devices/MIDIDevice.h"
#include "engine/graph/AudioStatKeeper.h"
#include "engine/graph/GraphManager.h"
#include "engine/graph/MIDIFilePlayer.h"
#include "engine/graph/StereoFileOutputModule.h"
#include "engine/graph/StereoGainModule.h"
#include "engine/graph/ZefModule.h"
#include "runtime/LogLine.h"

namespace korvex {

namespace {

// An instrument module passes at most this many events of one block on to its engine;
// reserving them keeps the block thread from growing the list in ordinary use.
constexpr size_t kEventListCapacity = 1024;

// The lock "Graph" for the length of a scope, waiting.
class GraphLock {
public:
    explicit GraphLock(Mutex& lock) : _lock(lock) { _lock.lock(); }
    ~GraphLock() { _lock.unlock(); }
    GraphLock(const GraphLock&) = delete;
    GraphLock& operator=(const GraphLock&) = delete;

private:
    Mutex& _lock;
};

}  // namespace

Module* GraphManager::findInstrument(int32_t slot, const char* operation)
{
    auto it = _instruments.find(slot);
    if (it == _instruments.end() || it->second.instrument == nullptr) {
        KX_LOG_E << "GraphManager::" << operation << ", no instrument in slot: " << slot;
        return nullptr;
    }
    return it->second.instrument;
}

StereoGainModule* GraphManager::findDryGain(int32_t slot, const char* operation)
{
    auto it = _instruments.find(slot);
    if (it == _instruments.end() || it->second.dryGain == nullptr) {
        KX_LOG_E << "GraphManager::" << operation << ", no instrument in slot: " << slot;
        return nullptr;
    }
    return it->second.dryGain;
}

ZefModule* GraphManager::findCustomModule(int32_t slot, const char* operation)
{
    auto it = _customModules.find(slot);
    if (it == _customModules.end() || it->second == nullptr) {
        KX_LOG_E << "GraphManager::" << operation << ", no CustomModule in slot: " << slot;
        return nullptr;
    }
    return it->second;
}

bool GraphManager::addInstrument(int32_t slot, Module* instrument)
{
    if (instrument == nullptr)
        return false;
    if (_instruments.count(slot) != 0) {
        KX_LOG_E << "GraphManager::addInstrument, already an instrument in slot: " << slot;
        return false;
    }
    StereoGainModule* dryGain = new StereoGainModule();
    dryGain->initialize(_context, _dspInfo);
    InstrumentSlot entry;
    entry.instrument = instrument;
    entry.dryGain = dryGain;
    entry.events.reserve(kEventListCapacity);
    GraphLock lock(_lock);
    _instruments.emplace(slot, std::move(entry));
    return true;
}

bool GraphManager::removeInstrument(int32_t slot)
{
    auto it = _instruments.find(slot);
    if (it == _instruments.end()) {
        KX_LOG_E << "GraphManager::removeInstrument, no instrument in slot: " << slot;
        return false;
    }
    GraphLock lock(_lock);
    delete it->second.instrument;
    delete it->second.dryGain;
    _instruments.erase(it);
    return true;
}

bool GraphManager::showInstrumentUI(int32_t slot, HWND parent)
{
    Module* instrument = findInstrument(slot, "showInstrumentUI");
    return instrument != nullptr && instrument->showUI(parent);
}

bool GraphManager::closeInstrumentUI(int32_t slot)
{
    Module* instrument = findInstrument(slot, "closeInstrumentUI");
    return instrument != nullptr && instrument->closeUI(1);
}

bool GraphManager::isInstrumentUIShown(int32_t slot, bool& shown)
{
    Module* instrument = findInstrument(slot, "isInstrumentUIShown");
    if (instrument == nullptr)
        return false;
    shown = instrument->isUIShown();
    return true;
}

bool GraphManager::saveInstrumentChunk(int32_t slot, void** data, uint32_t* size)
{
    Module* instrument = findInstrument(slot, "saveInstrumentChunk");
    return instrument != nullptr && instrument->saveChunk(data, size);
}

bool GraphManager::saveInstrumentChunkEnd(int32_t slot)
{
    Module* instrument = findInstrument(slot, "saveInstrumentChunkEnd");
    return instrument != nullptr && instrument->saveChunkEnd();
}

bool GraphManager::loadInstrumentChunk(int32_t slot, const void* data, uint32_t size)
{
    Module* instrument = findInstrument(slot, "loadInstrumentChunk");
    return instrument != nullptr && instrument->loadChunk(data, size);
}

bool GraphManager::setInstrumentDryGain(int32_t slot, float gain)
{
    StereoGainModule* dryGain = findDryGain(slot, "setInstrumentDryGain");
    if (dryGain == nullptr)
        return false;
    dryGain->setGain(gain);
    return true;
}

bool GraphManager::getInstrumentDryGain(int32_t slot, float& gain)
{
    StereoGainModule* dryGain = findDryGain(slot, "getInstrumentDryGain");
    if (dryGain == nullptr)
        return false;
    gain = dryGain->getGain();
    return true;
}

bool GraphManager::addCustomModule(int32_t slot, ZefModule* module)
{
    KX_LOG_I << "GraphManager::addCustomModule";
    if (_customModules.count(slot) != 0) {
        KX_LOG_E << "GraphManager::addCustomModule, already a CustomModule in slot: " << slot;
        return false;
    }
    GraphLock lock(_lock);
    _customModules.emplace(slot, module);
    return true;
}

bool GraphManager::removeCustomModule(int32_t slot)
{
    auto it = _customModules.find(slot);
    if (it == _customModules.end()) {
        KX_LOG_E << "GraphManager::removeCustomModule, no CustomModule in slot: " << slot;
        return false;
    }
    GraphLock lock(_lock);
    delete it->second;
    _customModules.erase(it);
    return true;
}

bool GraphManager::showCustomModuleUI(int32_t slot, HWND parent)
{
    ZefModule* module = findCustomModule(slot, "showCustomModuleUI");
    return module != nullptr && module->showUI(parent);
}

bool GraphManager::closeCustomModuleUI(int32_t slot)
{
    ZefModule* module = findCustomModule(slot, "closeCustomModuleUI");
    return module != nullptr && module->closeUI(1);
}

bool GraphManager::isCustomModuleUIShown(int32_t slot, bool& shown)
{
    ZefModule* module = findCustomModule(slot, "isCustomModuleUIShown");
    if (module == nullptr)
        return false;
    shown = module->isUIShown();
    return true;
}

void GraphManager::setMasterGain(float gain)
{
    if (_masterGain != nullptr)
        _masterGain->setGain(gain);
}

float GraphManager::getMasterGain() { return _masterGain != nullptr ? _masterGain->getGain() : 0.0f; }

AudioDevice* GraphManager::getAudioDevice() { return _audioDevice; }

void GraphManager::setAudioDevice(AudioDevice* device)
{
    GraphLock lock(_lock);
    delete _audioDevice;
    _audioDevice = device;
}

void GraphManager::resetDSP(DSPInfo* dspInfo)
{
    if (dspInfo == nullptr || !DSPInfo::acceptsBufferSize(dspInfo->bufferSize)) {
        KX_LOG_E << "GraphManager::resetDSP refused DSP settings with buffer size "
                 << (dspInfo != nullptr ? dspInfo->bufferSize : 0u);
        return;
    }
    _dspInfo = dspInfo;
    if (_audioDevice != nullptr)
        _audioDevice->setDSPInfo(dspInfo);
    if (_midiFilePlayer != nullptr)
        _midiFilePlayer->setDSPInfo(dspInfo);
    for (auto& [id, device] : _midiInputs)
        device->setDSPInfo(dspInfo);
    for (auto& [id, device] : _midiOutputs)
        device->setDSPInfo(dspInfo);
    for (auto& [slot, entry] : _instruments)
        entry.instrument->setDSPInfo(dspInfo);
    for (auto& [slot, entry] : _instruments)
        entry.dryGain->setDSPInfo(dspInfo);
    for (auto& [slot, module] : _customModules)
        module->setDSPInfo(dspInfo);
    if (_masterGain != nullptr)
        _masterGain->setDSPInfo(dspInfo);
    if (_fileOutput != nullptr)
        _fileOutput->setDSPInfo(dspInfo);
    freeBus(_instrumentBus);
    freeBus(_mainBus);
    makeBuses();
}

void GraphManager::startModules()
{
    for (auto& [slot, entry] : _instruments)
        entry.instrument->start();
    for (auto& [slot, module] : _customModules)
        module->start();
    if (_statLeft != nullptr)
        _statLeft->reset();
    if (_statRight != nullptr)
        _statRight->reset();
    for (auto& [id, device] : _midiInputs)
        device->start();
    for (auto& [id, device] : _midiOutputs)
        device->start();
}

void GraphManager::stopModules()
{
    for (auto& [slot, entry] : _instruments)
        entry.instrument->stop();
    for (auto& [slot, module] : _customModules)
        module->stop();
    for (auto& [id, device] : _midiInputs)
        device->stop();
    for (auto& [id, device] : _midiOutputs)
        device->stop();
}

void GraphManager::rebuildDeviceLists()
{
    _inputList.clear();
    for (auto& [id, device] : _midiInputs)
        _inputList.push_back(device);
    _outputList.clear();
    for (auto& [id, device] : _midiOutputs)
        _outputList.push_back(device);
}

void GraphManager::addMIDIDevice(int32_t id, MIDIDevice* device)
{
    if (device == nullptr)
        return;
    GraphLock lock(_lock);
    auto& devices = device->getDirection() == 1 ? _midiOutputs : _midiInputs;
    MIDIDevice*& entry = devices[id];
    if (entry != device)
        delete entry;  // the graph owns what it held under this id
    entry = device;
    rebuildDeviceLists();
}

void GraphManager::removeMIDIDevice(int32_t id)
{
    GraphLock lock(_lock);
    for (auto* devices : {&_midiInputs, &_midiOutputs}) {
        auto it = devices->find(id);
        if (it != devices->end()) {
            delete it->second;
            devices->erase(it);
            rebuildDeviceLists();
            return;
        }
    }
}

MIDIDevice* GraphManager::getMIDIDevice(int32_t id)
{
    auto input = _midiInputs.find(id);
    if (input != _midiInputs.end())
        return input->second;
    auto output = _midiOutputs.find(id);
    if (output != _midiOutputs.end())
        return output->second;
    return nullptr;
}

void GraphManager::getUsedMIDIDevices(std::vector<int32_t>& ids, int32_t direction)
{
    if (direction == 0 || direction == 2)
        for (auto& [id, device] : _midiInputs)
            ids.push_back(id);
    if (direction == 1 || direction == 2)
        for (auto& [id, device] : _midiOutputs)
            ids.push_back(id);
}

// The recorder keeps its own state changes off a block in progress (and may show a
// message box), so these take no graph lock.
bool GraphManager::setRecordingFile(const char* path, int32_t container, int32_t extensible,
                                    int32_t bits)
{
    return path != nullptr && _fileOutput != nullptr &&
           _fileOutput->openFile(path, container, extensible, bits);
}

bool GraphManager::startRecording() { return _fileOutput != nullptr && _fileOutput->startRecording(); }

bool GraphManager::stopRecording() { return _fileOutput != nullptr && _fileOutput->stopRecording(); }

bool GraphManager::isRecording() { return _fileOutput != nullptr && _fileOutput->isRecording(); }

void GraphManager::getRecordingPosition(uint32_t& kilobytes, uint32_t& seconds)
{
    kilobytes = 0;
    seconds = 0;
    if (_fileOutput != nullptr)
        _fileOutput->getPosition(kilobytes, seconds);
}

void GraphManager::playMIDIFile()
{
    if (_midiFilePlayer != nullptr)
        _midiFilePlayer->play();
}

bool GraphManager::stopMIDIFile()
{
    if (_midiFilePlayer != nullptr)
        _midiFilePlayer->stop();
    return true;
}

bool GraphManager::isMIDIFilePlaying()
{
    return _midiFilePlayer != nullptr && _midiFilePlayer->isPlaying();
}

bool GraphManager::seekMIDIFile(int32_t percent)
{
    if (_midiFilePlayer != nullptr)
        _midiFilePlayer->seek(percent * 0.01);
    return true;
}

double GraphManager::getMIDIFilePosition()
{
    return _midiFilePlayer != nullptr ? _midiFilePlayer->getPosition() : 0.0;
}

bool GraphManager::loadMIDIFile(const char* path)
{
    return _midiFilePlayer != nullptr && _midiFilePlayer->load(path);
}

bool GraphManager::isMIDIFileParked()
{
    return _midiFilePlayer != nullptr && _midiFilePlayer->isParked();
}

bool GraphManager::getAudioStatForChannel(int32_t channel, uint8_t& clipped, float& meterPeak,
                                          float& heldPeak, float& lastPeak)
{
    AudioStatKeeper* keeper = channel == 0 ? _statLeft : channel == 1 ? _statRight : nullptr;
    if (channel != 0 && channel != 1) {
        KX_LOG_E << "GraphManager::getAudioStatForChannel bad channel number : " << channel;
        return false;
    }
    return keeper != nullptr && keeper->read(&clipped, &meterPeak, &heldPeak, &lastPeak);
}

}  // namespace korvex
