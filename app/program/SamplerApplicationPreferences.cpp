// The application object's preferences: the device lists, the choice of devices from the
// values stored under the preferences key, the listing guards, the write-back at exit and
// the look-ups that connect stored names with the engine's records.
#include <algorithm>
#include <cstring>

#include <KorvexProduct.h>

#include "app/program/EngineCall.h"
#include "app/program/SamplerApplication.h"
#include "runtime/LogLine.h"
#include "runtime/MessageBoxes.h"
#include "runtime/Registry.h"
#include "runtime/TextConversion.h"

namespace korvex::samplerapp {

namespace {

constexpr RegistryScope kCurrentUser = 0;
constexpr int32_t kDefaultSampleRate = 44100;
constexpr int32_t kDefaultBufferSize = 512;
// Every kind of MIDI device, inputs and outputs.
constexpr intptr_t kEveryMidiDevice = 2;

// A record's name up to its terminating null (never past the field).
template <size_t N>
std::string recordName(const char (&name)[N])
{
    return std::string(name, strnlen(name, N));
}

// Lists the engine's records with the counting call first; the list is empty when there
// are none or the listing failed (failureLine is then logged).
template <typename Record>
std::vector<Record> listRecords(int32_t opcode, intptr_t direction, const char* failureLine)
{
    int32_t count = 0;
    callEngine(opcode, 0, argument(&count), 0, direction);
    if (count <= 0)
        return {};
    std::vector<Record> records(static_cast<size_t>(count), Record{});
    if (callEngine(opcode, argument(records.data()), argument(&count), count, direction) != KE_RESULT_DONE) {
        KX_LOG_E << failureLine;
        return {};
    }
    records.resize(std::min(records.size(), static_cast<size_t>(std::max(count, 0))));
    return records;
}

// The look-ups: the first record, in list order, that matches.
template <typename Record, typename Match>
const Record* firstRecord(const std::vector<Record>& records, Match match)
{
    for (const Record& record : records)
        if (match(record))
            return &record;
    return nullptr;
}

template <typename Record>
auto withId(int32_t id)
{
    return [id](const Record& record) { return record.id == id; };
}

template <typename Record>
bool hasName(const Record& record, const std::wstring& name)
{
    return toWide(recordName(record.name)) == name;
}

// The outputs are written only when a record was found.
template <typename Record>
bool idOf(const Record* record, int32_t& id)
{
    if (record == nullptr)
        return false;
    id = record->id;
    return true;
}

template <typename Record>
bool nameOf(const Record* record, std::wstring& name)
{
    if (record == nullptr)
        return false;
    name = toWide(recordName(record->name));
    return true;
}

}  // namespace

std::wstring midiDeviceValueName(int32_t index)
{
    return (index < 10 ? L"mididevice0" : L"mididevice") + std::to_wstring(index);
}

namespace {

// The indices below count whose device-name value the key holds, ascending. A gone
// device's name stands for the first listed one, so stored names may well outnumber the
// listed devices: every one of them is looked at, whatever its index.
std::vector<int32_t> storedMidiDeviceIndices(const std::wstring& keyPath, int32_t count)
{
    std::vector<std::wstring> names;
    listRegistryValues(keyPath, L"", names, kCurrentUser);
    const std::wstring prefix = L"mididevice";
    std::vector<int32_t> indices;
    for (const std::wstring& listed : names) {
        // Value names compare without regard to case, as the reads find them.
        const std::wstring name = toLower(listed);
        if (name.size() <= prefix.size() || name.size() > prefix.size() + 10 ||
            name.compare(0, prefix.size(), prefix) != 0)
            continue;
        int64_t index = 0;
        bool digits = true;
        for (size_t i = prefix.size(); i < name.size() && digits; ++i) {
            digits = name[i] >= L'0' && name[i] <= L'9';
            index = index * 10 + (name[i] - L'0');
        }
        if (digits && index < count && midiDeviceValueName(static_cast<int32_t>(index)) == name)
            indices.push_back(static_cast<int32_t>(index));
    }
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    return indices;
}

}  // namespace

void SamplerApplication::checkListingGuard(const wchar_t* guard, const char* warning, const wchar_t* text)
{
    std::wstring value;
    if (!readRegistryString(_keyPath, guard, value, kCurrentUser)) {
        writeRegistryString(_keyPath, guard, L"listing", kCurrentUser);
        return;
    }
    KX_LOG_W << warning;
    messageBox(nullptr, toWide(kProductName), text);
}

void SamplerApplication::listAudioDevices()
{
    _audioDevices = listRecords<AudioDeviceRecord>(KE_ENGINE_AUDIODEVICE_LIST, 0, "cannot list audio devices!");
}

void SamplerApplication::chooseAudioDevice()
{
    int32_t id = _audioDevices.front().id;
    uint32_t hostApi = static_cast<uint32_t>(-1);
    std::wstring name;
    readRegistryDWORD(_keyPath, L"audiodeviceapi", hostApi, kCurrentUser);
    readRegistryString(_keyPath, L"audiodevice", name, kCurrentUser);
    if (!name.empty() && !findAudioDevice(name, static_cast<int32_t>(hostApi), id))
        KX_LOG_E << "Device :" << name << " is gone from this system, using default";
    if (callEngine(KE_ENGINE_AUDIODEVICE_SET, 0, 0, id) != KE_RESULT_DONE)
        return;

    uint32_t sampleRate = kDefaultSampleRate;
    readRegistryDWORD(_keyPath, L"samplerate", sampleRate, kCurrentUser);
    int32_t bufferSize = kDefaultBufferSize;
    uint32_t storedSize = 0;
    if (readRegistryDWORD(_keyPath, L"buffersize", storedSize, kCurrentUser))
        bufferSize = storedBufferSize(storedSize);
    const int32_t settings =
        callEngine(KE_ENGINE_AUDIODEVICE_SETTINGS, 0, 0, static_cast<int32_t>(sampleRate), bufferSize);
    uint32_t pair = 0;
    readRegistryDWORD(_keyPath, L"audiodevicestereopair", pair, kCurrentUser);
    callEngine(KE_ENGINE_AUDIODEVICE_OUTPUTSTEREOPAIR_SET, 0, 0, static_cast<int32_t>(pair));
    if (settings != KE_RESULT_DONE)
        KX_LOG_E << "cannot set this device to those settings";
}

// The engine takes any buffer size it is given, so a damaged stored value would size the
// audio buffers: only a size the device offers is taken. The device tests every size it
// could offer each time it is asked, which takes a while, so it is asked once, into room
// for far more sizes than it has, and not at all for the size the start falls back to.
int32_t SamplerApplication::storedBufferSize(uint32_t stored) const
{
    if (stored == static_cast<uint32_t>(kDefaultBufferSize))
        return kDefaultBufferSize;
    constexpr int32_t kRoom = 64;
    std::vector<int32_t> sizes(kRoom, 0);
    int32_t count = 0;
    if (callEngine(KE_ENGINE_AUDIODEVICE_BUFFERSIZE_LIST, argument(sizes.data()), argument(&count), kRoom) !=
        KE_RESULT_DONE)
        return kDefaultBufferSize;
    sizes.resize(static_cast<size_t>(std::clamp(count, 0, kRoom)));
    const bool offered = std::find(sizes.begin(), sizes.end(), static_cast<int32_t>(stored)) != sizes.end();
    return offered ? static_cast<int32_t>(stored) : kDefaultBufferSize;
}

void SamplerApplication::listMidiDevices()
{
    _midiDevices =
        listRecords<MIDIDeviceRecord>(KE_ENGINE_MIDIDEVICE_LIST, kEveryMidiDevice, "cannot list MIDI devices!");
}

void SamplerApplication::chooseMidiDevices()
{
    uint32_t stored = 0;
    if (!readRegistryDWORD(_keyPath, L"nbmididevice", stored, kCurrentUser)) {
        enableProductMidiDevices();
        return;
    }
    const int32_t defaultId = _midiDevices.front().id;
    // A missing value names no device (the key was damaged): nothing to enable. Only the
    // values the key holds are read, so a damaged count does not make the start walk
    // billions of them.
    for (const int32_t i : storedMidiDeviceIndices(_keyPath, static_cast<int32_t>(stored))) {
        std::wstring name;
        if (!readRegistryString(_keyPath, midiDeviceValueName(i), name, kCurrentUser))
            continue;
        int32_t id = defaultId;
        if (!name.empty() && !findMidiDevice(name, id))
            KX_LOG_E << "Device :" << name << " is gone from this system, using default";
        if (callEngine(KE_ENGINE_MIDIDEVICE_ENABLE, 0, 0, id, 1) != KE_RESULT_DONE)
            KX_LOG_E << "cannot set midi device:" << id << "  it is probably already in use.";
    }
}

// First start: every device whose name holds the product name, once "-" and "_" are read
// as blanks; without one, the first listed device.
void SamplerApplication::enableProductMidiDevices()
{
    const std::string product = kProductName;
    bool found = false;
    for (const MIDIDeviceRecord& record : _midiDevices) {
        const std::string listed = recordName(record.name);
        std::string name = listed;
        std::replace(name.begin(), name.end(), '-', ' ');
        std::replace(name.begin(), name.end(), '_', ' ');
        if (name.find(product) == std::string::npos)
            continue;
        found = true;
        if (callEngine(KE_ENGINE_MIDIDEVICE_ENABLE, 0, 0, record.id, 1) != KE_RESULT_DONE)
            KX_LOG_E << "cannot set midi device:" << record.id;
        KX_LOG_I << "found a driver whose name matches the ZUNA product: " << listed;
    }
    if (found)
        return;
    const int32_t defaultId = _midiDevices.front().id;
    const int32_t result = callEngine(KE_ENGINE_MIDIDEVICE_ENABLE, 0, 0, defaultId, 1);
    KX_LOG_I << "did not find a driver whose name matches the ZUNA product: " << product
             << " reverting to first available";
    if (result != KE_RESULT_DONE)
        KX_LOG_E << "cannot set MIDI device: " << defaultId;
}

void SamplerApplication::storeDeviceChoice()
{
    int32_t id = -1;
    // What the preferences held by default, should the engine report nothing.
    int32_t sampleRate = kDefaultSampleRate;
    int32_t bufferSize = kDefaultBufferSize;
    int32_t pair = 0;
    callEngine(KE_ENGINE_AUDIODEVICE_GET, argument(&id));
    callEngine(KE_ENGINE_AUDIODEVICE_SETTINGS_GET, argument(&sampleRate), argument(&bufferSize));
    callEngine(KE_ENGINE_AUDIODEVICE_OUTPUTSTEREOPAIR_GET, argument(&pair));

    std::wstring name;
    if (!audioDeviceName(name, id))
        KX_LOG_E << "Cannot find audio device name:" << id;
    writeRegistryString(_keyPath, L"audiodevice", name, kCurrentUser);
    writeRegistryDWORD(_keyPath, L"audiodeviceapi", static_cast<uint32_t>(audioDeviceApi(id)), kCurrentUser);
    writeRegistryDWORD(_keyPath, L"audiodevicestereopair", static_cast<uint32_t>(pair), kCurrentUser);

    EngineDeviceIdList used;
    callEngine(KE_ENGINE_MIDIDEVICE_GETUSED, argument(&used), 0, kEveryMidiDevice);
    writeRegistryDWORD(_keyPath, L"nbmididevice", static_cast<uint32_t>(used.size()), kCurrentUser);
    // A device that is not in the start's list keeps the name written for the one before.
    std::wstring midiName;
    for (size_t i = 0; i < used.size(); ++i) {
        if (!midiDeviceName(midiName, used[i]))
            KX_LOG_E << "Cannot find midi device name:" << used[i];
        writeRegistryString(_keyPath, midiDeviceValueName(static_cast<int32_t>(i)), midiName, kCurrentUser);
    }

    writeRegistryDWORD(_keyPath, L"samplerate", static_cast<uint32_t>(sampleRate), kCurrentUser);
    writeRegistryDWORD(_keyPath, L"buffersize", static_cast<uint32_t>(bufferSize), kCurrentUser);
}

bool SamplerApplication::findAudioDevice(const std::wstring& name, int32_t hostApi, int32_t& id) const
{
    return idOf(firstRecord(_audioDevices, [&](const AudioDeviceRecord& record) {
                    return record.hostApi == hostApi && hasName(record, name);
                }),
                id);
}

bool SamplerApplication::findAudioDeviceByName(const std::wstring& name, int32_t& id) const
{
    return idOf(firstRecord(_audioDevices, [&](const AudioDeviceRecord& record) { return hasName(record, name); }),
                id);
}

bool SamplerApplication::findMidiDevice(const std::wstring& name, int32_t& id) const
{
    return idOf(firstRecord(_midiDevices, [&](const MIDIDeviceRecord& record) { return hasName(record, name); }),
                id);
}

bool SamplerApplication::audioDeviceName(std::wstring& name, int32_t id) const
{
    return nameOf(firstRecord(_audioDevices, withId<AudioDeviceRecord>(id)), name);
}

bool SamplerApplication::midiDeviceName(std::wstring& name, int32_t id) const
{
    return nameOf(firstRecord(_midiDevices, withId<MIDIDeviceRecord>(id)), name);
}

int32_t SamplerApplication::audioDeviceApi(int32_t id) const
{
    const AudioDeviceRecord* record = firstRecord(_audioDevices, withId<AudioDeviceRecord>(id));
    return record != nullptr ? record->hostApi : -1;
}

}  // namespace korvex::samplerapp
