// Plays a Standard MIDI File into the instruments, block by block, at the file's tempo.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/graph/Module.h"
#include "engine/media/NoteTracker.h"
#include "runtime/Mutex.h"

namespace korvex {

class MIDIFile;

// The graph's one player. In each block the graph advances it (processBlock) inside its
// instrument loop and appends its events (getEvents) after those of the MIDI inputs; the
// engine interface drives it through the graph's forwarders.
//
// Each block turns the file's events inside the block's stretch of musical time into
// MIDIEvent records with frame offsets inside the block. The player remembers the notes
// it started: the first block after a stop, a seek, a load during playback or reaching the
// end brings the reset events (for each channel the controllers 64, 123 and 120 with value
// 0) and a velocity-0 note-on for every note still sounding, all at frame offset 0.
//
// Threads: processBlock and getEvents run on the block thread (the audio callback or the
// offline render thread) inside the graph's block; they never wait and never write a log
// line. load, unload and seek take the lock "BMFP", waiting, on the application thread; a
// block that meets it held brings nothing and keeps its position. play, stop and the
// queries take no lock. It is a Module only for its initialisation.
class MIDIFilePlayer : public Module {
public:
    // Without event production the player keeps time only. The graph passes true.
    explicit MIDIFilePlayer(bool producesEvents = true);
    ~MIDIFilePlayer() override;

    MIDIFilePlayer(const MIDIFilePlayer&) = delete;
    MIDIFilePlayer& operator=(const MIDIFilePlayer&) = delete;

    // Builds the shared reset events the first time any player is initialised.
    void onInitialize() override;

    // Block thread: this block's stretch of the file, while playing or in the first block
    // after playing ended.
    virtual void processBlock();
    // Block thread: appends the block events after what the list holds, then forgets them.
    virtual void getEvents(std::vector<MIDIEvent>& events);

    // Stops playing and replaces the file with the one at path (UTF-8), at position 0 with
    // the tempo of its earliest tempo change, or 120 BPM. False (no file loaded) when the
    // file cannot be opened or is refused.
    virtual bool load(const char* path);
    bool load(const std::string& path) { return load(path.c_str()); }
    virtual void play();
    // Module::stop: stops playing (the graph's stop forwarder answers true).
    void stop() override;
    virtual bool isPlaying();
    bool isLoaded();
    void unload();
    // fraction of the file's length: 0 start, 1 end; not clamped (a position outside the
    // file parks the player at the end in the next block). The tempo becomes the one in
    // force at the new position.
    virtual void seek(double fraction);
    // position / length: 0 at the start, 1 at the end; 0 without a file.
    virtual double getPosition();
    // Whether the player has played past the end of its file and stands there, until a
    // seek or a load; stopping it there does not end that. Any thread.
    bool isParked() const { return _parked.load(); }

    // The 48 reset events: for each channel 0 to 15, controllers 64, 123, 120 with value 0.
    static const std::vector<MIDIEvent>& resetEvents();

private:
    void collectEvents();
    // The block events become the reset events and the ends of the sounding notes.
    void resetStep();
    // The reset step at the end of a block; resetEvents: how many events a reset made
    // earlier in the same block left at the front of the block events (0 for none).
    void finishWithReset(size_t resetEvents);
    // Under the lock: the tempo of the last change at or before the position, else of the
    // earliest change, else 120.
    float tempoAt(double position) const;

    std::atomic<bool> _playing;
    bool _wasPlaying;
    float _tempo;
    std::atomic<double> _position;
    Mutex _lock;
    MIDIFile* _file;
    bool _producesEvents;
    uint32_t _barCursor;
    std::vector<MIDIEvent> _blockEvents;
    bool _resetPending;
    // At the end of the file: its reset events were delivered, further blocks bring
    // nothing until a seek or a load. Read by the offline render thread between blocks.
    std::atomic<bool> _parked;
    // A load stopped the playing player; the next block ends the notes it left sounding.
    std::atomic<bool> _loadStoppedPlaying;
    NoteTracker _noteTracker;
};

}  // namespace korvex
