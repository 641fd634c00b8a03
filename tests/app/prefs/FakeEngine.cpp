/*
 * Stands in for the engine's entry function and answers device, playback and recording calls from
 * plain fields that a test can set. While a FakeEngine lives, each call arriving at the static
 * entry() is recorded, shown to the observer if there is one, and then passed to answer(), which
 * checks and changes the state. Device lists go through list(), which serves both the count call
 * and the fill call. Only one instance may live at a time, because entry() finds it through a
 * single global pointer.
 */
#include "FakeEngine.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "app/windows/EngineAccess.h"

namespace prefstest {

namespace {

FakeEngine* g_engine = nullptr;

template <typename T>
T* at(intptr_t a)
{
    return reinterpret_cast<T*>(a);
}

void fill(AudioDeviceRecord& record, const FakeAudioDevice& device)
{
    // At most size - 1 bytes of the name are copied and the last byte is never written, so the
    // record must arrive zeroed for a long name to be terminated.
    record.id = device.id;
    record.hostApi = device.hostApi;
    std::strncpy(record.name, device.name.c_str(), sizeof record.name - 1);
    record.isAsio = device.hostApi == KE_HOSTAPI_ASIO ? 1 : 0;
    record.defaultSampleRate = device.rates.empty() ? 0 : device.rates.front();
    record.maxOutputChannels = device.outputs;
}

void fill(MIDIDeviceRecord& record, const FakeMidiDevice& device)
{
    record.id = device.id;
    std::strncpy(record.name, device.name.c_str(), sizeof record.name - 1);
}

void fill(int32_t& value, int32_t item) { value = item; }

}  // namespace

// Gives one " opcode(a3,a4)" per call, in order, for failure messages: opcode 12 with 3 and 256
// reads " 12(3,256)".
std::string describe(const std::vector<EngineCall>& calls)
{
    std::ostringstream text;
    for (const EngineCall& c : calls)
        text << " " << c.opcode << "(" << c.a3 << "," << c.a4 << ")";
    return text.str();
}

FakeEngine::FakeEngine()
{
    g_engine = this;
    _previous = korvex::samplerapp::replaceEngineFunction(&FakeEngine::entry);
}

FakeEngine::~FakeEngine()
{
    // The previous function goes back in before the pointer is cleared, because entry() uses the
    // pointer without a null check.
    korvex::samplerapp::replaceEngineFunction(_previous);
    g_engine = nullptr;
}

// Keeps the recorded order and drops queries, so a test can compare just the calls that ask for a
// change, including those that were refused.
std::vector<EngineCall> FakeEngine::changes() const
{
    static const std::set<int32_t> kChanging = {KE_ENGINE_AUDIODEVICE_SET, KE_ENGINE_AUDIODEVICE_SETTINGS,
                                                KE_ENGINE_AUDIODEVICE_OUTPUTSTEREOPAIR_SET, KE_ENGINE_AUDIO_START,
                                                KE_ENGINE_AUDIO_STOP, KE_ENGINE_MIDIDEVICE_ENABLE,
                                                KE_ENGINE_RECORDING_STOP};
    std::vector<EngineCall> out;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(out),
                 [](const EngineCall& c) { return kChanging.count(c.opcode) != 0; });
    return out;
}

int32_t FakeEngine::entry(int32_t opcode, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t, float)
{
    // Recording comes before answering, so refused calls are listed too and the observer still
    // sees the state from before the call.
    g_engine->calls.push_back({opcode, a3, a4});
    if (g_engine->observer)
        g_engine->observer(g_engine->calls.back());
    return g_engine->answer(opcode, a1, a2, a3, a4);
}

// Null when no device is set (-1) or the id is not in the audio list; answer() takes either as
// having no device.
const FakeAudioDevice* FakeEngine::current() const
{
    for (const FakeAudioDevice& d : audio) {
        if (d.id == device)
            return &d;
    }
    return nullptr;
}

// The list protocol: a count call with a1 null, a fill call of at most a3 items.
template <typename T>
int32_t FakeEngine::list(const std::vector<T>& items, intptr_t a1, intptr_t a2, intptr_t a3)
{
    auto* count = at<int32_t>(a2);
    if (a1 == 0) {
        if (count == nullptr)
            return KE_RESULT_FAILED;
        *count = static_cast<int32_t>(items.size());
        return KE_RESULT_DONE;
    }
    // With five items and room for three, three records are written and the count returned is 3,
    // not 5.
    const size_t n = std::min(items.size(), static_cast<size_t>(a3));
    using Record = std::conditional_t<std::is_same_v<T, FakeAudioDevice>, AudioDeviceRecord,
                                      std::conditional_t<std::is_same_v<T, FakeMidiDevice>, MIDIDeviceRecord, int32_t>>;
    for (size_t i = 0; i < n; ++i)
        fill(at<Record>(a1)[i], items[i]);
    if (count == nullptr)
        return KE_RESULT_FAILED;
    *count = static_cast<int32_t>(n);
    return KE_RESULT_DONE;
}

int32_t FakeEngine::answer(int32_t opcode, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4)
{
    const FakeAudioDevice* dev = current();
    switch (opcode) {
    case KE_ENGINE_AUDIODEVICE_LIST:
        return list(audio, a1, a2, a3);
    case KE_ENGINE_AUDIODEVICE_SET:
        if (playing)
            return KE_RESULT_FAILED;
        // The old device is dropped before the new id is checked, so a refused id leaves no device
        // selected instead of the earlier one.
        device = -1;
        if (a3 == -1)
            return KE_RESULT_DONE;
        if (refusedAudio.count(static_cast<int32_t>(a3)) != 0)
            return KE_RESULT_FAILED;
        device = static_cast<int32_t>(a3);
        pair = 0;
        // current() looks up the id just stored; an id missing from the list puts device back to
        // -1 and fails.
        return current() != nullptr ? KE_RESULT_DONE : (device = -1, KE_RESULT_FAILED);
    case KE_ENGINE_AUDIODEVICE_GET:
        *at<int32_t>(a1) = device;
        return KE_RESULT_DONE;
    case KE_ENGINE_AUDIODEVICE_SAMPLERATE_LIST:
        return dev == nullptr ? KE_RESULT_FAILED : list(dev->rates, a1, a2, a3);
    case KE_ENGINE_AUDIODEVICE_BUFFERSIZE_LIST:
        return dev == nullptr ? KE_RESULT_FAILED : list(dev->bufferSizes, a1, a2, a3);
    case KE_ENGINE_AUDIODEVICE_SETTINGS:
        if (playing)
            return KE_RESULT_FAILED;
        rate = static_cast<int32_t>(a3);
        // A rate the device does not list is replaced by its first one.
        if (dev != nullptr && std::find(dev->rates.begin(), dev->rates.end(), rate) == dev->rates.end())
            rate = dev->rates.front();
        // Unlike the rate, the buffer size is stored as given, without a look at the device's
        // list.
        bufferSize = static_cast<int32_t>(a4);
        return KE_RESULT_DONE;
    case KE_ENGINE_AUDIODEVICE_SETTINGS_GET:
        *at<int32_t>(a1) = rate;
        *at<int32_t>(a2) = bufferSize;
        return KE_RESULT_DONE;
    case KE_ENGINE_AUDIODEVICE_OUTPUTSTEREOPAIR_SET:
        if (dev == nullptr || playing)
            return KE_RESULT_UNHANDLED;
        // Pair n uses outputs 2n and 2n + 1, counted from zero: with four outputs pair 1 needs
        // output 3 and passes, while pair 2 needs output 5 and fails.
        if (a3 < 0 || 2 * a3 + 1 >= dev->outputs)
            return KE_RESULT_FAILED;
        pair = static_cast<int32_t>(a3);
        return KE_RESULT_DONE;
    case KE_ENGINE_AUDIODEVICE_OUTPUTSTEREOPAIR_GET:
        if (dev == nullptr)
            return KE_RESULT_FAILED;
        *at<int32_t>(a1) = pair;
        return KE_RESULT_DONE;
    case KE_ENGINE_AUDIO_START:
        // Any startResult other than KE_RESULT_DONE refuses the start, but the caller gets
        // KE_RESULT_AUDIO_REFUSED and not that value.
        if (dev == nullptr || playing || startResult != KE_RESULT_DONE)
            return KE_RESULT_AUDIO_REFUSED;
        playing = true;
        return KE_RESULT_DONE;
    case KE_ENGINE_AUDIO_STOP:
        if (dev == nullptr || !playing)
            return KE_RESULT_AUDIO_REFUSED;
        playing = false;
        return KE_RESULT_DONE;
    case KE_ENGINE_AUDIO_ISPLAYING:
        *at<uint8_t>(a1) = playing ? 1 : 0;
        return KE_RESULT_DONE;
    case KE_ENGINE_MIDIDEVICE_LIST: {
        std::vector<FakeMidiDevice> kind;
        // An a4 of 2 takes both directions, 0 takes inputs, and other values take outputs.
        std::copy_if(midi.begin(), midi.end(), std::back_inserter(kind),
                     [a4](const FakeMidiDevice& d) { return a4 == 2 || d.input == (a4 == 0); });
        return list(kind, a1, a2, a3);
    }
    case KE_ENGINE_MIDIDEVICE_ENABLE: {
        const auto id = static_cast<int32_t>(a3);
        // An a4 of -1 disables the device and succeeds even if it was not in use; other values
        // enable it unless refusedMidi holds a result for its id.
        if (a4 == -1) {
            used.erase(id);
            return KE_RESULT_DONE;
        }
        auto refused = refusedMidi.find(id);
        if (refused != refusedMidi.end())
            return refused->second;
        used.insert(id);
        return KE_RESULT_DONE;
    }
    case KE_ENGINE_MIDIDEVICE_GETUSED:
        // Walking the midi list gives the ids in list order, not in the order of enabling, and
        // leaves out enabled ids the list lacks. The direction is in a3 here, not in a4 as in the
        // list call.
        for (const FakeMidiDevice& d : midi) {
            if (used.count(d.id) != 0 && (a3 == 2 || d.input == (a3 == 0)))
                at<korvex::EngineDeviceIdList>(a1)->push_back(d.id);
        }
        return KE_RESULT_DONE;
    case KE_ENGINE_RECORDING_STOP:
        // A stop succeeds once per recording; a second one fails until the flag is set again.
        if (!recording)
            return KE_RESULT_FAILED;
        recording = false;
        return KE_RESULT_DONE;
    default:
        return KE_RESULT_UNHANDLED;
    }
}

}  // namespace prefstest
