// The engine's audio graph.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <KorvexEngine.h>
#include <win32/WinTypes.h>

#include "runtime/Mutex.h"
#include "runtime/Singleton.h"

namespace korvex {

class AudioDevice;
class AudioStatKeeper;
class Context;
class DSPInfo;
class MIDIDevice;
class MIDIFilePlayer;
class Module;
class StereoFileOutputModule;
class StereoGainModule;
class ZefModule;

// A graph of fixed shape: any number of instrument slots, each with its own event list
// and dry gain, summed into a stereo main bus; a master gain from the main bus to the
// device outputs; a recorder of the device outputs; one MIDI file player whose events go
// to the instruments after those of every MIDI input; custom module slots serviced once
// per block while their window is shown; and the statistics of both output channels.
//
// The graph owns every module and device it accepts and deletes them on removal and in
// its destructor. Slots and device ids are integer keys; every walk goes in ascending
// key order.
//
// Threads: process runs on the block thread (the audio callback or the offline render
// thread) and only tries the lock "Graph": a block that meets the lock held skips its
// work. Every other operation runs on the application thread; the ones that change the
// module maps or delete modules take the lock, waiting. resetDSP takes no lock and may be
// called only while no block is processed (audio stopped).
class GraphManager : public Singleton<GraphManager> {
public:
    GraphManager();
    ~GraphManager() override;

    GraphManager(const GraphManager&) = delete;
    GraphManager& operator=(const GraphManager&) = delete;

    // Once, before any block: stores context and settings, makes the two buses, the
    // master gain (gain 1), the recorder, the MIDI file player and the statistics
    // keepers. Null settings, or settings whose buffer size is not accepted
    // (DSPInfo::acceptsBufferSize), are refused with an error line: the graph stays empty
    // and every block leaves its outputs as they were.
    void init(Context* context, DSPInfo* dspInfo);

    // Block thread: renders one block of frames (at most the settings' buffer size) into
    // outputs[0] (left) and outputs[1] (right). Allocates nothing (beyond an event list
    // growing past every earlier block), waits for no lock and writes no log line.
    void process(float** outputs, uint32_t frames);

    // One instrument slot's events of this block: every MIDI input in ascending id order,
    // then the player (advanced by one block first) when there is one, appended to events
    // and sorted stably by frame offset, so that equal offsets keep that order. Block
    // thread; allocates only when events must grow past its capacity.
    static void gatherEvents(std::vector<MIDIEvent>& events,
                             const std::map<int32_t, MIDIDevice*>& inputs,
                             MIDIFilePlayer* player);

    // Instrument slots. The caller has made, initialised and started the instrument; the
    // graph takes it (and makes the slot's dry gain) unless the slot is taken.
    bool addInstrument(int32_t slot, Module* instrument);
    bool removeInstrument(int32_t slot);
    bool showInstrumentUI(int32_t slot, HWND parent);
    bool closeInstrumentUI(int32_t slot);
    bool isInstrumentUIShown(int32_t slot, bool& shown);
    bool saveInstrumentChunk(int32_t slot, void** data, uint32_t* size);
    bool saveInstrumentChunkEnd(int32_t slot);
    bool loadInstrumentChunk(int32_t slot, const void* data, uint32_t size);
    bool setInstrumentDryGain(int32_t slot, float gain);
    bool getInstrumentDryGain(int32_t slot, float& gain);

    // Custom module slots; the caller has made, initialised and started the module.
    bool addCustomModule(int32_t slot, ZefModule* module);
    bool removeCustomModule(int32_t slot);
    bool showCustomModuleUI(int32_t slot, HWND parent);
    bool closeCustomModuleUI(int32_t slot);
    bool isCustomModuleUIShown(int32_t slot, bool& shown);

    // The master gain's target (applied as a ramp over the next block).
    void setMasterGain(float gain);
    float getMasterGain();

    // The current audio device, null when none. setAudioDevice deletes the current one.
    AudioDevice* getAudioDevice();
    void setAudioDevice(AudioDevice* device);
    // New settings for every module and new buses; refused (error line, nothing changed)
    // for null settings or a buffer size that is not accepted.
    void resetDSP(DSPInfo* dspInfo);

    // Before audio starts: instruments, custom modules, statistics reset, MIDI devices.
    void startModules();
    // After audio stopped: instruments, custom modules, MIDI inputs, MIDI outputs.
    void stopModules();

    // MIDI devices by id. An output device (direction 1) goes to the outputs, any other
    // to the inputs; a device already held under that id is deleted and replaced.
    void addMIDIDevice(int32_t id, MIDIDevice* device);
    void removeMIDIDevice(int32_t id);
    MIDIDevice* getMIDIDevice(int32_t id);
    // Appends the ids of the inputs (direction 0), the outputs (1) or both (2).
    void getUsedMIDIDevices(std::vector<int32_t>& ids, int32_t direction);

    // Recorder; without a recorder every operation answers false (or zero).
    bool setRecordingFile(const char* path, int32_t container, int32_t extensible, int32_t bits);
    bool startRecording();
    bool stopRecording();
    bool isRecording();
    void getRecordingPosition(uint32_t& kilobytes, uint32_t& seconds);

    // MIDI file player; without a player nothing plays and nothing loads.
    void playMIDIFile();
    bool stopMIDIFile();
    bool isMIDIFilePlaying();
    bool seekMIDIFile(int32_t percent);
    double getMIDIFilePosition();
    bool loadMIDIFile(const char* path);
    // Block thread (or any): the player has played past the end of its file and stands
    // there (MIDIFilePlayer::isParked).
    bool isMIDIFileParked();

    // channel 0 left, 1 right; false for another channel (error line) or when nothing was
    // measured since the last read.
    bool getAudioStatForChannel(int32_t channel, uint8_t& clipped, float& meterPeak,
                                float& heldPeak, float& lastPeak);

private:
    // Two channels in one 16-byte aligned block; right behind left.
    struct StereoBus {
        float* channels[2] = {nullptr, nullptr};
        uint32_t frames = 0;
    };

    struct InstrumentSlot {
        Module* instrument = nullptr;
        StereoGainModule* dryGain = nullptr;
        std::vector<MIDIEvent> events;
    };

    static bool makeBus(StereoBus& bus, uint32_t frames);
    static void freeBus(StereoBus& bus);
    void makeBuses();
    // Application thread, under the lock: the lists handed to serviced custom modules.
    void rebuildDeviceLists();
    Module* findInstrument(int32_t slot, const char* operation);
    ZefModule* findCustomModule(int32_t slot, const char* operation);
    StereoGainModule* findDryGain(int32_t slot, const char* operation);

    AudioDevice* _audioDevice;
    std::map<int32_t, MIDIDevice*> _midiInputs;
    std::map<int32_t, MIDIDevice*> _midiOutputs;
    std::vector<MIDIDevice*> _inputList;
    std::vector<MIDIDevice*> _outputList;
    StereoBus _instrumentBus;
    StereoBus _mainBus;
    std::map<int32_t, InstrumentSlot> _instruments;
    std::map<int32_t, ZefModule*> _customModules;
    StereoGainModule* _masterGain;
    StereoFileOutputModule* _fileOutput;
    MIDIFilePlayer* _midiFilePlayer;
    alignas(16) unsigned char _timeBlock[64];
    Context* _context;
    DSPInfo* _dspInfo;
    Mutex _lock;
    AudioStatKeeper* _statLeft;
    AudioStatKeeper* _statRight;
};

}  // namespace korvex
