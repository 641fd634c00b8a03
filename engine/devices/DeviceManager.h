// The engine's registry of the machine's audio and MIDI devices and of the engine
// instances (contexts) that use them, with each context's play state.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "runtime/Mutex.h"
#include "runtime/Singleton.h"

namespace korvex {

class AudioDevice;
class Context;
class MIDIDevice;
class OfflineThread;

// One audio device as the audio system reports it. Its position in the device manager's
// list is the device id, which is also its PortAudio device index.
struct AudioDeviceInfo {
    AudioDevice* device = nullptr;  // the object a factory made for it; not owned by the record
    int32_t direction = -1;         // 0 input only, 1 output only, 2 duplex
    std::string displayName;        // the PortAudio name, "(BAD)" appended when it has no channels
    std::string hostApiName;
    // 0 MME, 1 DirectSound, 2 ASIO, 3 CoreAudio, 4 WASAPI, 5 ALSA, 6 JACK, 7 OSS.
    int32_t hostKind = -1;
    double defaultLowInputLatency = 0.0;   // seconds
    double defaultLowOutputLatency = 0.0;
    double defaultHighInputLatency = 0.0;
    double defaultHighOutputLatency = 0.0;
    double defaultSampleRate = 0.0;        // Hz
    std::string paName;                    // the name exactly as PortAudio reports it
    int32_t inputDeviceIndex = -1;
    int32_t outputDeviceIndex = -1;
    int32_t maxInputChannels = 0;
    int32_t maxOutputChannels = 0;
    bool available = false;  // no device object uses the record
    bool infoValid = false;  // PortAudio described it and its host API is supported
    bool usable = false;     // infoValid and at least one output channel
};

// One MIDI port as the MIDI layer reports it, before the device manager names it.
struct MIDIPortDescription {
    int32_t id = 0;              // the MIDI driver's port id
    std::string name;
    std::string interfaceName;   // "Windows" or "Yalde"
    bool isInput = false;
    bool isOutput = false;
    bool working = false;        // its capabilities could be read
};

// One MIDI port, named uniquely among the ports of its direction.
struct MIDIDeviceInfo {
    MIDIDevice* device = nullptr;  // not owned
    int32_t direction = -1;        // 0 input, 1 output
    std::string displayName;       // uniqueName + "(in)" or "(out)"
    std::string uniqueName;
    int32_t isInput = 0;
    int32_t isOutput = 0;
    int32_t portId = 0;            // the record's key and the MIDI device id
    bool available = false;
    bool working = false;
    std::string interfaceName;
};

// The play state of one registered context.
struct ContextRecord {
    explicit ContextRecord(Context* owner) : context(owner), playLock("psr") {}

    Context* context;
    OfflineThread* offlineThread = nullptr;  // while offline rendering is armed
    bool hasAudioDevice = false;
    // Written by the block thread only; read by the application thread.
    std::atomic<uint64_t> samplePosition{0};
    std::atomic<bool> playing{false};
    Mutex playLock;  // serialises play, stop and the offline switch
    std::atomic<float> cpuLoad{0.0f};
    int32_t audioDeviceId = 0;
};

// Made during KE_ENGINE_INITIALIZE and destroyed during KE_ENGINE_SHUTDOWN.
//
// Threads: everything runs on the application thread except the per-block steps
// (preProcess, postProcess, setCpuLoad), which run on the thread that processes blocks
// (the audio callback or the offline render thread) and take no lock of the device
// manager. Play and stop requests, the offline switch and locked isPlaying calls take
// the context's play lock "psr"; a play request holds it while the device waits for its
// stream's first callback, which never takes it.
class DeviceManager : public Singleton<DeviceManager> {
public:
    DeviceManager();
    // close(), then frees the MIDI records.
    ~DeviceManager() override;

    DeviceManager(const DeviceManager&) = delete;
    DeviceManager& operator=(const DeviceManager&) = delete;

    // The instance while one lives (also during its destruction), else null; unlike
    // getInstance it never makes one. For objects that may outlive the manager.
    static DeviceManager* getExisting();

    // Starts PortAudio and lists the audio and MIDI devices. A PortAudio that does not
    // start leaves no audio device; the MIDI devices are listed all the same.
    bool init();
    // Terminates PortAudio and frees the audio records (deleting a device object still in
    // use); run by the destructor. PortAudio is left running (error line) when its JACK
    // server has gone away, since terminating it then aborts the program: a later init
    // in the same process lists the devices of that PortAudio again.
    void close();
    // Application thread (the status poll): every device in use checks that its stream
    // still runs, and logs it once when it does not.
    void checkAudioDevices();

    // Contexts. removeContext stops and ends the context's offline thread, if any.
    void addContext(Context* context);
    void removeContext(Context* context);

    // Audio records. Ids come from the factories' lists; getDeviceInfo answers null for
    // an id outside the list.
    int32_t getAudioDeviceCount() const;
    AudioDeviceInfo* getDeviceInfo(int32_t id);
    const std::vector<AudioDeviceInfo*>& getAudioDeviceInfos() const;
    void setAudioDevice(int32_t id, AudioDevice* device);
    void markAudioDeviceInUse(Context* context, int32_t id);
    // Binds device id to the context: false when the context has a device already or the
    // device has no output channel.
    bool claimAudioDevice(Context* context, int32_t id);
    // Unbinds id (when it is the bound one) and makes its record available again.
    void releaseAudioDevice(Context* context, int32_t id);

    // MIDI records, keyed by port id.
    void enumerateMIDIDevices(const std::vector<MIDIPortDescription>& ports);
    MIDIDeviceInfo* getMIDIDeviceInfo(int32_t portId);
    void getMIDIDeviceInfos(std::vector<MIDIDeviceInfo*>& infos);
    void setMIDIDevice(int32_t portId, MIDIDevice* device);
    void markMIDIDeviceInUse(Context* context, int32_t portId);
    void releaseMIDIDevice(Context* context, int32_t portId);
    // Deletes every MIDI device object the records know (each gives its port back).
    void releaseMIDIDevices();
    void renameDevice(int32_t id, const std::string& name);

    // Transport. playStopRequest answers true when the state changed.
    bool playStopRequest(Context* context, bool play);
    void setOffline(Context* context, bool offline);
    bool isPlaying(Context* context, bool lock);

    // Block thread: around one block of the graph. The context must be an Instance.
    void preProcess(Context* context);
    void postProcess(Context* context);
    void setCpuLoad(Context* context, float load);
    float getCpuLoad(Context* context);
    uint64_t getSamplePosition(Context* context);
    void resetSamplePosition(Context* context);

private:
    int32_t enumerateAudioDevices();
    bool privPlay(ContextRecord& record);
    bool privStop(ContextRecord& record);
    // Stops the record's offline thread and lets it end; the record forgets it.
    static void endOfflineThread(ContextRecord& record);
    ContextRecord* findRecord(Context* context);

    std::map<Context*, ContextRecord*> _contexts;
    std::vector<AudioDeviceInfo*> _audioDevices;
    int32_t _audioDeviceCount;
    std::map<int32_t, MIDIDeviceInfo*> _midiDevices;
    std::set<std::string> _inputNames;
    std::set<std::string> _outputNames;
};

}  // namespace korvex
