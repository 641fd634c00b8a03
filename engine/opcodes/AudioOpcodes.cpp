// The audio device, transport and offline-switch group of opcodes: 265, 280 to 290 and
// 300 to 302. Every handler runs on the application thread after the dispatcher has
// written the opcode's name line; before KE_ENGINE_INITIALIZE (no instance) each answers
// its failure result without making anything.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/DSPInfo.h"
#include "engine/EngineManager.h"
#include "engine/Instance.h"
#include "engine/devices/AudioDevice.h"
#include "engine/devices/AudioDeviceFactory.h"
#include "engine/devices/DeviceManager.h"
#include "engine/devices/Factory.h"
#include "engine/devices/InstantiationException.h"
#include "engine/graph/GraphManager.h"
#include "engine/opcodes/OpcodeTable.h"
#include "runtime/LogLine.h"

namespace korvex {

namespace {

template <typename T>
T* pointer(intptr_t argument)
{
    return reinterpret_cast<T*>(argument);
}

// What an opcode needs of the engine; all null before initialisation.
struct Engine {
    Instance* instance;
    GraphManager* graph;

    explicit Engine(EngineManager& engine)
        : instance(engine.getEngineInstance()), graph(engine.getGraph()) {}

    bool initialised() const { return instance != nullptr && graph != nullptr; }
    bool playing() const { return initialised() && DeviceManager::getInstance()->isPlaying(instance, true); }
    AudioDevice* device() const { return graph != nullptr ? graph->getAudioDevice() : nullptr; }
    bool offline() const { return instance != nullptr && instance->getDSPInfo()->offline; }
};

// The host-API code of AudioDeviceRecord for a device manager host kind.
int32_t hostApiCode(int32_t hostKind)
{
    switch (hostKind) {
    case 1: return KE_HOSTAPI_DIRECTSOUND;
    case 2: return KE_HOSTAPI_ASIO;
    case 3: return KE_HOSTAPI_COREAUDIO;
    case 4: return KE_HOSTAPI_WASAPI;
    case 5: return KE_HOSTAPI_ALSA;
    case 6: return KE_HOSTAPI_JACK;
    case 7: return KE_HOSTAPI_OSS;
    default: return KE_HOSTAPI_MME;
    }
}

void fillRecord(AudioDeviceRecord& record, int32_t id, const AudioDeviceInfo& info)
{
    record.id = id;
    record.hostApi = hostApiCode(info.hostKind);
    const size_t length = std::min<size_t>(info.displayName.size(), sizeof(record.name) - 1);
    std::memcpy(record.name, info.displayName.data(), length);
    record.name[length] = '\0';
    record.isAsio = record.hostApi == KE_HOSTAPI_ASIO ? 1 : 0;
    record.defaultSampleRate = static_cast<int32_t>(info.defaultSampleRate);
    record.maxOutputChannels = info.maxOutputChannels;
}

// The list protocol: a count call (a1 null) writes the count to a2; a fill call writes
// at most a3 items from the start of a1, then the number written to a2 (1 when a2 is
// null, the items written all the same).
template <typename Item, typename Fill>
int32_t answerList(const OpcodeCall& call, size_t count, Fill fill)
{
    auto* countOut = pointer<int32_t>(call.a2);
    auto* items = pointer<Item>(call.a1);
    if (items == nullptr) {
        if (countOut == nullptr)
            return KE_RESULT_FAILED;
        *countOut = static_cast<int32_t>(count);
        return KE_RESULT_DONE;
    }
    const size_t capacity = static_cast<uint32_t>(call.a3);
    const size_t n = std::min(count, capacity);
    for (size_t i = 0; i < n; ++i)
        fill(items[i], i);
    if (countOut == nullptr)
        return KE_RESULT_FAILED;
    *countOut = static_cast<int32_t>(n);
    return KE_RESULT_DONE;
}

int32_t offlineSet(EngineManager& manager, const OpcodeCall& call)
{
    Engine engine(manager);
    if (!engine.initialised() || engine.playing())
        return KE_RESULT_FAILED;
    const bool offline = call.a3 == 1;
    engine.instance->setOffline(offline);
    engine.graph->resetDSP(engine.instance->getDSPInfo());
    DeviceManager::getInstance()->setOffline(engine.instance, offline);
    return KE_RESULT_DONE;
}

int32_t deviceList(EngineManager& manager, const OpcodeCall& call)
{
    Engine engine(manager);
    if (call.a2 == 0 && call.a1 == 0)
        return KE_RESULT_FAILED;
    std::vector<int32_t> ids;
    if (engine.initialised()) {
        if (AudioDeviceFactory* factory = Factory::getInstance()->getAudioDeviceFactory())
            factory->listDevices(ids);
    }
    DeviceManager* devices = engine.initialised() ? DeviceManager::getInstance() : nullptr;
    return answerList<AudioDeviceRecord>(call, ids.size(), [&](AudioDeviceRecord& record, size_t i) {
        const AudioDeviceInfo* info = devices->getDeviceInfo(ids[i]);
        if (info != nullptr)
            fillRecord(record, ids[i], *info);
    });
}

int32_t deviceSet(EngineManager& manager, const OpcodeCall& call)
{
    Engine engine(manager);
    if (!engine.initialised() || engine.playing())
        return KE_RESULT_FAILED;
    engine.graph->setAudioDevice(nullptr);
    const int32_t id = static_cast<int32_t>(call.a3);
    if (id == -1)
        return KE_RESULT_DONE;
    AudioDeviceFactory* factory = Factory::getInstance()->getAudioDeviceFactory();
    if (factory == nullptr)
        return KE_RESULT_FAILED;
    Module* made = nullptr;
    try {
        made = factory->createDevice(engine.instance, id);
    } catch (const InstantiationException&) {
        return KE_RESULT_FAILED;
    }
    AudioDevice* device = dynamic_cast<AudioDevice*>(made);
    if (device == nullptr) {
        delete made;
        return KE_RESULT_FAILED;
    }
    device->initialize(engine.instance, engine.instance->getDSPInfo());
    device->acquire();
    engine.graph->setAudioDevice(device);
    return KE_RESULT_DONE;
}

int32_t deviceGet(EngineManager& manager, const OpcodeCall& call)
{
    Engine engine(manager);
    auto* id = pointer<int32_t>(call.a1);
    if (id == nullptr)
        return KE_RESULT_FAILED;
    *id = -1;
    if (AudioDevice* device = engine.device())
        *id = device->getId();
    return KE_RESULT_DONE;
}

int32_t showPanel(EngineManager& manager, const OpcodeCall& call)
{
    Engine engine(manager);
    if (call.a1 == 0)
        return KE_RESULT_FAILED;
    AudioDevice* device = engine.device();
    if (device == nullptr || engine.playing())
        return KE_RESULT_FAILED;
    return device->showAsioPanel(reinterpret_cast<HWND>(call.a1)) ? KE_RESULT_DONE : KE_RESULT_FAILED;
}

// 284 and 285: the current device's list, then the list protocol.
int32_t deviceValueList(EngineManager& manager, const OpcodeCall& call, bool rates, const char* name)
{
    Engine engine(manager);
    if (call.a1 == 0 && call.a2 == 0)
        return KE_RESULT_FAILED;
    AudioDevice* device = engine.device();
    if (device == nullptr)
        return KE_RESULT_FAILED;
    std::vector<int32_t> values;
    const bool listed = rates ? device->listAvailableSampleRates(values)
                              : device->listAvailableBufferSizes(values);
    if (!listed) {
        KX_LOG_E << name << (call.a1 == 0 ? " failed1" : " failed2");
        return KE_RESULT_FAILED;
    }
    return answerList<int32_t>(call, values.size(), [&](int32_t& item, size_t i) { item = values[i]; });
}

int32_t sampleRateList(EngineManager& manager, const OpcodeCall& call)
{
    return deviceValueList(manager, call, true, "KE_ENGINE_AUDIODEVICE_SAMPLERATE_LIST");
}

int32_t bufferSizeList(EngineManager& manager, const OpcodeCall& call)
{
    return deviceValueList(manager, call, false, "KE_ENGINE_AUDIODEVICE_BUFFERSIZE_LIST");
}

int32_t settings(EngineManager& manager, const OpcodeCall& call)
{
    Engine engine(manager);
    if (!engine.initialised() || engine.playing())
        return KE_RESULT_FAILED;
    int32_t rate = static_cast<int32_t>(call.a3);
    const int32_t bufferSize = static_cast<int32_t>(call.a4);
    if (AudioDevice* device = engine.device()) {
        std::vector<int32_t> accepted;
        if (!device->listAvailableSampleRates(accepted) || accepted.empty()) {
            KX_LOG_E << "KE_ENGINE_AUDIODEVICE_SETTINGS, SEVERE DEVICE ERROR";
            return KE_RESULT_FAILED;
        }
        if (std::find(accepted.begin(), accepted.end(), rate) == accepted.end()) {
            KX_LOG_E << "KE_ENGINE_AUDIODEVICE_SETTINGS, current device does NOT support " << rate
                     << "Hz, reverting to " << accepted.front();
            rate = accepted.front();
        }
    }
    // New settings start with the offline flag clear; rendering offline stays switched on
    // until KE_ENGINE_OFFLINE_SET turns it off, as the device manager's thread does.
    const bool offline = engine.offline();
    if (!engine.instance->resetStaticDSP(rate, bufferSize))
        return KE_RESULT_FAILED;
    engine.instance->setOffline(offline);
    engine.graph->resetDSP(engine.instance->getDSPInfo());
    return KE_RESULT_DONE;
}

int32_t settingsGet(EngineManager& manager, const OpcodeCall& call)
{
    Engine engine(manager);
    auto* rate = pointer<int32_t>(call.a1);
    auto* bufferSize = pointer<int32_t>(call.a2);
    if (rate == nullptr || bufferSize == nullptr || engine.instance == nullptr)
        return KE_RESULT_FAILED;
    const DSPInfo* dspInfo = engine.instance->getDSPInfo();
    *rate = static_cast<int32_t>(dspInfo->sampleRate);
    *bufferSize = static_cast<int32_t>(dspInfo->bufferSize);
    return KE_RESULT_DONE;
}

int32_t stereoPairSet(EngineManager& manager, const OpcodeCall& call)
{
    Engine engine(manager);
    AudioDevice* device = engine.device();
    if (device == nullptr || engine.playing())
        return KE_RESULT_UNHANDLED;
    return device->setOutputStereoPair(static_cast<int32_t>(call.a3)) ? KE_RESULT_DONE : KE_RESULT_FAILED;
}

int32_t latencyGet(EngineManager& manager, const OpcodeCall& call)
{
    Engine engine(manager);
    auto* latency = pointer<float>(call.a1);
    AudioDevice* device = engine.device();
    if (latency == nullptr || device == nullptr || !engine.playing())
        return KE_RESULT_FAILED;
    double milliseconds = 0.0;
    if (!device->getLatencyMs(milliseconds))
        return KE_RESULT_FAILED;
    *latency = static_cast<float>(milliseconds);
    return KE_RESULT_DONE;
}

int32_t stereoPairGet(EngineManager& manager, const OpcodeCall& call)
{
    Engine engine(manager);
    auto* pair = pointer<int32_t>(call.a1);
    AudioDevice* device = engine.device();
    if (pair == nullptr || device == nullptr)
        return KE_RESULT_FAILED;
    *pair = device->getOutputStereoPair();
    return KE_RESULT_DONE;
}

int32_t audioStart(EngineManager& manager, const OpcodeCall&)
{
    Engine engine(manager);
    if (!engine.initialised() || (engine.device() == nullptr && !engine.offline()) || engine.playing())
        return KE_RESULT_AUDIO_REFUSED;
    engine.graph->startModules();
    return DeviceManager::getInstance()->playStopRequest(engine.instance, true) ? KE_RESULT_DONE
                                                                                : KE_RESULT_AUDIO_REFUSED;
}

int32_t audioStop(EngineManager& manager, const OpcodeCall&)
{
    Engine engine(manager);
    if (!engine.initialised() || (engine.device() == nullptr && !engine.offline()) || !engine.playing())
        return KE_RESULT_AUDIO_REFUSED;
    const bool stopped = DeviceManager::getInstance()->playStopRequest(engine.instance, false);
    engine.graph->stopModules();
    return stopped ? KE_RESULT_DONE : KE_RESULT_AUDIO_REFUSED;
}

int32_t isPlaying(EngineManager& manager, const OpcodeCall& call)
{
    Engine engine(manager);
    auto* playing = pointer<uint8_t>(call.a1);
    if (playing == nullptr)
        return KE_RESULT_FAILED;
    *playing = engine.playing() ? 1 : 0;
    return KE_RESULT_DONE;
}

const OpcodeEntry kEntries[] = {
    {KE_ENGINE_OFFLINE_SET, "KE_ENGINE_OFFLINE_SET", false, offlineSet},
    {KE_ENGINE_AUDIODEVICE_LIST, "KE_ENGINE_AUDIODEVICE_LIST", false, deviceList},
    {KE_ENGINE_AUDIODEVICE_SET, "KE_ENGINE_AUDIODEVICE_SET", false, deviceSet},
    {KE_ENGINE_AUDIODEVICE_GET, "KE_ENGINE_AUDIODEVICE_GET", false, deviceGet},
    {KE_ENGINE_AUDIODEVICE_SHOWPANEL, "KE_ENGINE_AUDIODEVICE_SHOWPANEL", false, showPanel},
    {KE_ENGINE_AUDIODEVICE_SAMPLERATE_LIST, "KE_ENGINE_AUDIODEVICE_SAMPLERATE_LIST", false, sampleRateList},
    {KE_ENGINE_AUDIODEVICE_BUFFERSIZE_LIST, "KE_ENGINE_AUDIODEVICE_BUFFERSIZE_LIST", false, bufferSizeList},
    {KE_ENGINE_AUDIODEVICE_SETTINGS, "KE_ENGINE_AUDIODEVICE_SETTINGS", false, settings},
    {KE_ENGINE_AUDIODEVICE_SETTINGS_GET, "KE_ENGINE_AUDIODEVICE_SETTINGS_GET", false, settingsGet},
    {KE_ENGINE_AUDIODEVICE_OUTPUTSTEREOPAIR_SET, "KE_ENGINE_AUDIODEVICE_OUTPUTSTEREOPAIR_SET", false,
     stereoPairSet},
    {KE_ENGINE_AUDIODEVICE_LATENCY_GET, "KE_ENGINE_AUDIODEVICE_LATENCY_GET", false, latencyGet},
    {KE_ENGINE_AUDIODEVICE_OUTPUTSTEREOPAIR_GET, "KE_ENGINE_AUDIODEVICE_OUTPUTSTEREOPAIR_GET", false,
     stereoPairGet},
    {KE_ENGINE_AUDIO_START, "KE_ENGINE_AUDIO_START", false, audioStart},
    {KE_ENGINE_AUDIO_STOP, "KE_ENGINE_AUDIO_STOP", false, audioStop},
    {KE_ENGINE_AUDIO_ISPLAYING, "KE_ENGINE_AUDIO_ISPLAYING", false, isPlaying},
};

}  // namespace

OpcodeGroup audioOpcodes() { return {kEntries, sizeof(kEntries) / sizeof(kEntries[0])}; }

}  // namespace korvex
