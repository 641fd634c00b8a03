// One Standard MIDI File in memory: the events of every track, all tracks merged into
// one time-ordered track, the tempo changes, the time signatures and the list of bars.
// Every time is in quarter notes from the start of the file. A file whose ticks are
// frames of time code (a negative first byte of its division) is read at a fixed tempo
// of 120 quarter notes per minute, its one tempo entry, and its tempo events are ignored,
// so that each event keeps its time in seconds.
//
// Made, read and initialised on the application thread (the player's load); once
// initialised it is only read, also by the block thread under the player's lock.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/media/MIDIFileEvents.h"
#include "engine/media/MediaFile.h"

namespace korvex {

struct MIDIMeasure {
    double start = 0.0;
    double end = 0.0;
    int32_t numerator = 0;
    int32_t denominator = 0;
    int32_t index = 0;  // the bar's number from 0
};

class MIDIFile : public MediaFile {
public:
    // A file never has more bars than this: one that would is refused by init (a signature
    // of a tiny denominator, or deltas that put an event years into the file).
    static constexpr uint32_t kMaxBars = 100000;

    explicit MIDIFile(const std::string& path);
    ~MIDIFile() override;

    MIDIFile(const MIDIFile&) = delete;
    MIDIFile& operator=(const MIDIFile&) = delete;

    bool query(intptr_t what) override;
    int32_t getType() override;

    // Parses the file at the path. False (error line) when it cannot be opened, when its
    // header gives 0 ticks per quarter note, or when memory runs out; a damaged file
    // otherwise keeps what was read before the damage.
    bool read();
    // After a successful read: the length, the merged track and the bars. False (error
    // line) when the bars would exceed kMaxBars; the file must not be used then.
    bool init();

    // A later tempo at the same time replaces the earlier one.
    void addTempo(double time, double bpm);
    // Both values truncated to integers; the first signature at a time stays. A signature
    // whose numerator or denominator is below 1 is ignored with a warning line.
    void addTimeSignature(double time, double numerator, double denominator);
    // From the cursor (or from 0 with reset) to the first bar with start <= time < end:
    // copies it to out, leaves the cursor on it, true. Otherwise the cursor goes past the
    // last bar, false. The cursor never moves backwards except by a reset.
    bool findMeasure(uint32_t& cursor, double time, MIDIMeasure& out, bool reset);

    // Every track's events to the log stream.
    void printstuff();
    static bool getInfoFieldNames(std::vector<std::string>& names);
    const std::string& getFileName() const { return _fileName; }

    uint32_t getNumTracks() const { return _numTracks; }
    uint32_t getNumBars() const { return _numBars; }
    double getLength() const { return _length; }
    const std::map<double, double>& getTempoMap() const { return _tempoMap; }
    const std::map<double, std::pair<int32_t, int32_t>>& getTimeSignatures() const
    {
        return _timeSignatures;
    }
    const std::vector<MIDIMeasure>& getMeasures() const { return _measures; }
    const Mdat_track& getMergedTrack() const { return _mergedTrack; }
    const std::map<int32_t, Mdat_track>& getTracks() const { return _tracks; }

    // For the reader, while it parses.
    void setNumTracks(uint32_t count) { _numTracks = count; }
    // Takes the event (deletes it should entering fail).
    void addEvent(int32_t track, double time, Mdat_midiEvent* event);
    void setTrackLength(int32_t track, double length);

private:
    void mergeTracks();
    bool buildMeasures();
    // Appends count bars of the current length from p on; false beyond kMaxBars.
    bool appendBars(double count, double barLength, int32_t numerator, int32_t denominator,
                    double& p, uint32_t& k);

    uint32_t _numTracks;
    uint32_t _numBars;
    double _length;
    std::string _fileName;
    std::map<double, double> _tempoMap;
    std::map<double, std::pair<int32_t, int32_t>> _timeSignatures;
    std::vector<MIDIMeasure> _measures;
    Mdat_track _mergedTrack;
    std::map<int32_t, Mdat_track> _tracks;
};

}  // namespace korvex
