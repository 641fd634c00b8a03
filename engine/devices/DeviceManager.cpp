// The device manager's set-up, enumeration and records. The transport (play, stop,
// offline switch, per-block steps) is in DeviceManagerTransport.cpp.
#include "engine/devices/DeviceManager.h"

#include <portaudio.h>

#include <string>

#include "engine/Context.h"
#include "engine/devices/AudioDevice.h"
#include "engine/devices/MIDIDevice.h"
#include "engine/devices/MIDIPortList.h"
#include "engine/devices/OfflineThread.h"
#include "engine/devices/PortAudioJackClient.h"
#include "runtime/LogLine.h"

#include <windows.h>

#include <kx/QuietLibraryMessages.h>

namespace korvex {

namespace {

const std::string kDashes(79, '-');

DeviceManager* gExisting = nullptr;

// PortAudio's host-API type to the device manager's host kind; -1 for a host API the
// engine does not support.
int32_t hostKindOf(PaHostApiTypeId type)
{
    switch (type) {
    case paMME: return 0;
    case paDirectSound: return 1;
    case paASIO: return 2;
    case paCoreAudio: return 3;
    case paWASAPI: return 4;
    case paALSA: return 5;
    case paJACK: return 6;
    case paOSS: return 7;
    default: return -1;
    }
}

// Pa_Initialize probes every PCM that ALSA's configuration names and tries to reach a
// JACK server; on a machine without sound cards or without a server each probe makes
// the libraries print errors that say only that the backend is absent. They are
// dropped for the length of the probe; afterwards the libraries' messages are log lines.
PaError initialisePortAudioQuietly()
{
    kxRouteSoundLibraryMessages();
    midi::QuietLibraryMessages quiet;
    return Pa_Initialize();
}

}  // namespace

DeviceManager::DeviceManager() : _audioDeviceCount(0) { gExisting = this; }

DeviceManager* DeviceManager::getExisting() { return gExisting; }

DeviceManager::~DeviceManager()
{
    for (auto& [context, record] : _contexts) {
        endOfflineThread(*record);
        delete record;
    }
    _contexts.clear();
    close();
    for (auto& [id, info] : _midiDevices)
        delete info;
    _midiDevices.clear();
    _inputNames.clear();
    _outputNames.clear();
    gExisting = nullptr;
}

bool DeviceManager::init()
{
    KX_LOG_I << "Using " << Pa_GetVersionText();
    // PortAudio's debug-print hook and its x86 converter set-up are not exported by the
    // system's PortAudio, so its own debug output is left as the library builds it.
    KX_LOG_I << "Initialising Devices...";
    KX_LOG_I << kDashes;

    bool started = false;
    try {
        const PaError error = initialisePortAudioQuietly();
        if (error != paNoError) {
            KX_LOG_E << "Pa_Initialize Error number: " << error
                     << " Error message: " << Pa_GetErrorText(error);
            _audioDeviceCount = 0;
        } else {
            started = true;
        }
    } catch (...) {
        KX_LOG_I << "Unknown exception while calling Pa_Initialize()!";
        started = true;
    }
    if (started) {
        KX_LOG_I << "Passed Pa_Initialize()";
        _audioDeviceCount = enumerateAudioDevices();
    }

    std::vector<MIDIPortDescription> ports;
    listMIDIPorts(ports);
    enumerateMIDIDevices(ports);
    return started;
}

int32_t DeviceManager::enumerateAudioDevices()
{
    KX_LOG_I << "Now enumerating Audio Devices...";
    int32_t count = Pa_GetDeviceCount();
    if (count < 0)
        count = 0;
    KX_LOG_I << "Passed Pa_CountDevices()";
    KX_LOG_I << "Found " << count << " :";

    for (int32_t i = 0; i < count; ++i) {
        AudioDeviceInfo* info = new AudioDeviceInfo();
        _audioDevices.push_back(info);
        KX_LOG_I << kDashes;
        std::string text = "Dev:" + std::to_string(i);
        try {
            const PaDeviceInfo* device = Pa_GetDeviceInfo(i);
            if (device == nullptr) {
                info->usable = info->infoValid = false;
                KX_LOG_E << text << " pointer is null! skipping device";
                continue;
            }
            info->infoValid = info->usable = true;
            info->device = nullptr;
            info->available = true;
            info->maxInputChannels = device->maxInputChannels;
            info->maxOutputChannels = device->maxOutputChannels;
            info->defaultLowInputLatency = device->defaultLowInputLatency;
            info->defaultLowOutputLatency = device->defaultLowOutputLatency;
            info->defaultHighInputLatency = device->defaultHighInputLatency;
            info->defaultHighOutputLatency = device->defaultHighOutputLatency;
            info->defaultSampleRate = device->defaultSampleRate;

            const PaHostApiInfo* host = Pa_GetHostApiInfo(device->hostApi);
            const int typeNumber = host != nullptr ? static_cast<int>(host->type) : -1;
            info->hostApiName = host != nullptr && host->name != nullptr ? host->name : "";
            info->hostKind = host != nullptr ? hostKindOf(host->type) : -1;
            if (info->hostKind < 0) {
                info->usable = info->infoValid = false;
                KX_LOG_E << text << " unsupported host API(" << typeNumber << ") skipping";
                continue;
            }

            const std::string name = device->name != nullptr ? device->name : "";
            const int inputs = device->maxInputChannels;
            const int outputs = device->maxOutputChannels;
            if (inputs >= 1 && outputs >= 1) {
                info->displayName = info->paName = name;
                info->direction = 2;
                info->outputDeviceIndex = info->inputDeviceIndex = i;
            } else if (inputs >= 1) {
                info->displayName = info->paName = name;
                info->direction = 0;
                info->usable = false;
                info->inputDeviceIndex = i;
            } else if (outputs >= 1) {
                info->displayName = info->paName = name;
                info->direction = 1;
                info->outputDeviceIndex = i;
            } else {
                KX_LOG_E << "This device is way screwed up!";
                info->displayName = name + "(BAD)";
                info->paName = name;
                info->usable = false;
            }

            KX_LOG_I << "API  = " << info->hostApiName;
            KX_LOG_I << "Name = " << info->displayName << " Max Inputs   = " << inputs
                     << ", Max Outputs = " << outputs;
            KX_LOG_I << "Default LowInputLatency:" << info->defaultLowInputLatency;
            KX_LOG_I << "Default LowOutputLatency:" << info->defaultLowOutputLatency;
            KX_LOG_I << "Default HighInputLatency:" << info->defaultHighInputLatency;
            KX_LOG_I << "Default HighOutputLatency:" << info->defaultHighOutputLatency;
            KX_LOG_I << "Default SampleRate:" << info->defaultSampleRate;
            KX_LOG_I << kDashes;
        } catch (...) {
            KX_LOG_E << " has caused an unknown exception while fetching info from it";
            info->infoValid = info->usable = false;
        }
    }
    KX_LOG_I << kDashes;
    return count;
}

void DeviceManager::enumerateMIDIDevices(const std::vector<MIDIPortDescription>& ports)
{
    KX_LOG_I << "Now enumerating MIDI Devices...";
    for (const MIDIPortDescription& port : ports) {
        auto found = _midiDevices.find(port.id);
        if (found != _midiDevices.end()) {
            delete found->second;
            _midiDevices.erase(found);
        }
        MIDIDeviceInfo* info = new MIDIDeviceInfo();
        _midiDevices[port.id] = info;
        try {
            info->device = nullptr;
            info->interfaceName = port.interfaceName;
            std::set<std::string>* names = port.isInput ? &_inputNames
                                           : port.isOutput ? &_outputNames
                                                           : nullptr;
            std::string candidate = port.name;
            if (names != nullptr) {
                for (int k = 1; names->count(candidate) != 0; ++k)
                    candidate = port.name + "_" + std::to_string(k);
                names->insert(candidate);
            }
            info->uniqueName = candidate;
            info->isInput = port.isInput ? 1 : 0;
            info->isOutput = port.isOutput ? 1 : 0;
            if (port.isInput)
                info->displayName = candidate + "(in)";
            if (port.isOutput)
                info->displayName = candidate + "(out)";
            info->available = true;
            info->working = port.working;
            info->portId = port.id;
        } catch (...) {
            info->working = false;
        }
    }

    int k = 0;
    for (auto& [id, info] : _midiDevices) {
        std::string text = "MIDI_" + std::to_string(k++) + " interf:*" + info->interfaceName + "* ";
        if (info->isOutput != 0) {
            text += info->displayName;
            info->direction = 1;
        } else if (info->isInput != 0) {
            text += info->displayName;
            info->direction = 0;
        } else {
            text += "device is VERY strange";
            KX_LOG_E << text;
        }
        KX_LOG_I << text;
    }
    KX_LOG_I << kDashes;
}

void DeviceManager::close()
{
    KX_LOG_I << "DeviceManager::close() in";
    // A device object still in use is deleted while PortAudio still runs, so that it can
    // close its stream; terminating first would leave it a stream PortAudio has freed.
    for (AudioDeviceInfo* info : _audioDevices) {
        if (!info->available && info->infoValid && info->device != nullptr) {
            AudioDevice* device = info->device;
            info->device = nullptr;
            delete device;
        }
    }
    if (PortAudioJackClient::isGone()) {
        KX_LOG_E << "DeviceManager::close() PortAudio's JACK server went away: PortAudio is left open, "
                 << "since terminating it would abort the program";
    } else {
        Pa_Terminate();
        KX_LOG_I << "Passed Pa_Terminate()";
    }
    for (AudioDeviceInfo* info : _audioDevices)
        delete info;
    _audioDevices.clear();
    _audioDeviceCount = 0;
    KX_LOG_I << "DeviceManager::close() out";
}

void DeviceManager::checkAudioDevices()
{
    for (AudioDeviceInfo* info : _audioDevices)
        if (!info->available && info->infoValid && info->device != nullptr)
            info->device->checkStream();
}

void DeviceManager::addContext(Context* context)
{
    auto found = _contexts.find(context);
    if (found != _contexts.end()) {
        endOfflineThread(*found->second);
        delete found->second;
        _contexts.erase(found);
    }
    _contexts[context] = new ContextRecord(context);
}

void DeviceManager::removeContext(Context* context)
{
    auto found = _contexts.find(context);
    if (found == _contexts.end())
        return;
    ContextRecord* record = found->second;
    // A thread left rendering would go on using the context and the graph after both
    // are gone; and while it renders it finds its record in the map without a lock, so
    // the thread ends before the record leaves the map.
    endOfflineThread(*record);
    _contexts.erase(found);
    delete record;
}

ContextRecord* DeviceManager::findRecord(Context* context)
{
    auto found = _contexts.find(context);
    return found != _contexts.end() ? found->second : nullptr;
}

int32_t DeviceManager::getAudioDeviceCount() const { return _audioDeviceCount; }

AudioDeviceInfo* DeviceManager::getDeviceInfo(int32_t id)
{
    if (id < 0 || static_cast<size_t>(id) >= _audioDevices.size())
        return nullptr;
    return _audioDevices[static_cast<size_t>(id)];
}

const std::vector<AudioDeviceInfo*>& DeviceManager::getAudioDeviceInfos() const { return _audioDevices; }

void DeviceManager::setAudioDevice(int32_t id, AudioDevice* device)
{
    AudioDeviceInfo* info = getDeviceInfo(id);
    if (info != nullptr)
        info->device = device;
}

void DeviceManager::markAudioDeviceInUse(Context*, int32_t id)
{
    AudioDeviceInfo* info = getDeviceInfo(id);
    if (info != nullptr)
        info->available = false;
}

bool DeviceManager::claimAudioDevice(Context* context, int32_t id)
{
    ContextRecord* record = findRecord(context);
    AudioDeviceInfo* info = getDeviceInfo(id);
    if (record == nullptr || info == nullptr)
        return false;
    if (record->hasAudioDevice)
        return false;
    if (info->maxOutputChannels < 1)
        return false;
    record->audioDeviceId = id;
    record->hasAudioDevice = true;
    return true;
}

void DeviceManager::releaseAudioDevice(Context* context, int32_t id)
{
    ContextRecord* record = findRecord(context);
    if (record != nullptr && record->audioDeviceId == id)
        record->hasAudioDevice = false;
    AudioDeviceInfo* info = getDeviceInfo(id);
    if (info != nullptr)
        info->available = true;
}

MIDIDeviceInfo* DeviceManager::getMIDIDeviceInfo(int32_t portId)
{
    auto found = _midiDevices.find(portId);
    return found != _midiDevices.end() ? found->second : nullptr;
}

void DeviceManager::getMIDIDeviceInfos(std::vector<MIDIDeviceInfo*>& infos)
{
    for (auto& [id, info] : _midiDevices)
        infos.push_back(info);
}

void DeviceManager::setMIDIDevice(int32_t portId, MIDIDevice* device)
{
    MIDIDeviceInfo* info = getMIDIDeviceInfo(portId);
    if (info != nullptr)
        info->device = device;
}

void DeviceManager::markMIDIDeviceInUse(Context*, int32_t portId)
{
    MIDIDeviceInfo* info = getMIDIDeviceInfo(portId);
    if (info != nullptr)
        info->available = false;
}

void DeviceManager::releaseMIDIDevice(Context*, int32_t portId)
{
    MIDIDeviceInfo* info = getMIDIDeviceInfo(portId);
    if (info == nullptr)
        return;
    KX_LOG_I << "DeviceManager : " << info->displayName << " was deallocated";
    info->available = true;
    info->device = nullptr;
}

void DeviceManager::releaseMIDIDevices()
{
    for (auto& [id, info] : _midiDevices) {
        if (info->device == nullptr)
            continue;
        MIDIDevice* device = info->device;
        info->device = nullptr;
        device->release();
        delete device;
    }
}

void DeviceManager::renameDevice(int32_t id, const std::string& name)
{
    KX_LOG_I << "TODO renaming :" << id << " with " << name;
}

}  // namespace korvex
