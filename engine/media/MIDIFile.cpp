#include "engine/media/MIDIFile.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>

#include "engine/media/MIDIFileReader.h"
#include "runtime/LogLine.h"

namespace korvex {

MIDIFile::MIDIFile(const std::string& path) : _numTracks(0), _numBars(0), _length(0.0), _fileName(path)
{
    KX_LOG_I << "MIDIFile( " << path << " ) ctor";
}

MIDIFile::~MIDIFile()
{
    KX_LOG_I << "MIDIFile( " << _fileName << " ) dtor";
    _mergedTrack.events.clear();
    for (auto& [number, track] : _tracks) {
        for (auto& [time, event] : track.events)
            delete event;
        track.events.clear();
    }
}

bool MIDIFile::query(intptr_t) { return true; }

int32_t MIDIFile::getType() { return 1; }

bool MIDIFile::read()
{
    std::FILE* file = std::fopen(_fileName.c_str(), "rb");
    if (file == nullptr) {
        KX_LOG_E << "could not open midi file:" << _fileName;
        return false;
    }
    const bool read = readStandardMIDIFile(*this, file);
    std::fclose(file);
    return read;
}

bool MIDIFile::init()
{
    KX_LOG_I << "MIDIFile::init numtracks:" << _numTracks;
    // A track that the header counts but the file does not hold is empty, of length 0: one
    // line names them all, rather than a line each (a header may count 65535).
    uint32_t held = 0;
    for (const auto& [number, track] : _tracks) {
        if (number < 0 || static_cast<uint32_t>(number) >= _numTracks)
            continue;
        ++held;
        KX_LOG_I << "ppq of track:" << number << " : " << track.length;
        if (track.length > _length)
            _length = track.length;
    }
    if (held < _numTracks)
        KX_LOG_W << "MIDIFile: " << (_numTracks - held) << " of " << _numTracks
                 << " tracks are not in the file, taken as empty";
    KX_LOG_I << "max ppq:" << _length;
    mergeTracks();
    return buildMeasures();
}

void MIDIFile::addTempo(double time, double bpm) { _tempoMap[time] = bpm; }

void MIDIFile::addTimeSignature(double time, double numerator, double denominator)
{
    KX_LOG_I << "ppq:" << time << " " << numerator << "/" << denominator;
    // A bar of no length, or one that an integer cannot describe, cannot be counted.
    constexpr double kIntLimit = 2147483648.0;
    if (!(numerator >= 1.0 && numerator < kIntLimit && denominator >= 1.0 && denominator < kIntLimit)) {
        KX_LOG_W << "MIDIFile: time signature " << numerator << "/" << denominator << " at ppq:" << time
                 << " ignored";
        return;
    }
    _timeSignatures.emplace(time, std::make_pair(static_cast<int32_t>(numerator),
                                                 static_cast<int32_t>(denominator)));
}

bool MIDIFile::findMeasure(uint32_t& cursor, double time, MIDIMeasure& out, bool reset)
{
    if (reset)
        cursor = 0;
    const uint32_t count = static_cast<uint32_t>(_measures.size());
    for (uint32_t i = cursor; i < count; ++i) {
        const MIDIMeasure& measure = _measures[i];
        if (measure.start <= time && time < measure.end) {
            out = measure;
            cursor = i;
            return true;
        }
    }
    if (cursor < count)
        cursor = count;
    return false;
}

void MIDIFile::printstuff()
{
    std::cout << "--MIDIFile::printstuff()--" << '\n';
    for (auto& [number, track] : _tracks) {
        std::cout << "port:" << number << '\n';
        for (auto& [time, event] : track.events) {
            std::cout << time << " ";
            event->print(std::cout);
            std::cout << '\n';
        }
    }
    std::cout.flush();
}

bool MIDIFile::getInfoFieldNames(std::vector<std::string>& names)
{
    for (const char* name :
         {"File", "Filename", "Tracks", "Mesures", "Quarter Notes", "Time Signature", "Mean BPM"})
        names.emplace_back(name);
    return true;
}

void MIDIFile::addEvent(int32_t track, double time, Mdat_midiEvent* event)
{
    std::unique_ptr<Mdat_midiEvent> owned(event);
    auto& events = _tracks[track].events;
    events.emplace_hint(events.end(), time, event);
    owned.release();
}

void MIDIFile::setTrackLength(int32_t track, double length) { _tracks[track].length = length; }

void MIDIFile::mergeTracks()
{
    KX_LOG_I << "start merge of all tracks--";
    _mergedTrack.events.clear();
    // Equal times: lower track numbers first, then the order within the track.
    for (auto& [number, track] : _tracks)
        for (auto& [time, event] : track.events)
            _mergedTrack.events.emplace(time, event);
    KX_LOG_I << "end merge of all tracks--";
}

bool MIDIFile::appendBars(double count, double barLength, int32_t numerator, int32_t denominator,
                          double& p, uint32_t& k)
{
    if (!(count > 0.0))
        return true;
    if (count > static_cast<double>(kMaxBars - k)) {
        KX_LOG_E << "MIDIFile( " << _fileName << " ) would have more than " << kMaxBars
                 << " bars, not loaded";
        return false;
    }
    const uint32_t n = static_cast<uint32_t>(count);
    _measures.reserve(_measures.size() + n);
    for (uint32_t i = 0; i < n; ++i) {
        _measures.push_back({p, p + barLength, numerator, denominator, static_cast<int32_t>(k)});
        p += barLength;
        ++k;
    }
    return true;
}

bool MIDIFile::buildMeasures()
{
    _measures.clear();
    _numBars = 0;
    if (_timeSignatures.empty()) {
        KX_LOG_I << "no time signatures in file?, creating a 4/4 at ppq = 0";
        addTimeSignature(0.0, 4.0, 4.0);
    }
    double p = 0.0;
    uint32_t k = 0;
    auto signature = _timeSignatures.begin();
    int32_t numerator = signature->second.first;
    int32_t denominator = signature->second.second;
    double barLength = numerator * 4.0 / denominator;

    if (_length == 0.0) {
        KX_LOG_I << "0 length MIDI File, faking it to one bar";
        _measures.push_back({0.0, 4.0, numerator, denominator, 0});
        _length = 4.0;
    }
    // A signature inside a bar takes effect at the end of the last whole bar before it.
    for (++signature; signature != _timeSignatures.end(); ++signature) {
        const double count = std::trunc((signature->first - p) / barLength);
        if (!appendBars(count, barLength, numerator, denominator, p, k))
            return false;
        numerator = signature->second.first;
        denominator = signature->second.second;
        barLength = numerator * 4.0 / denominator;
    }
    if (p < _length) {
        const double bars = (_length - p) / barLength;
        double count = std::trunc(bars);
        if (bars - count > 0.0001)
            count += 1.0;
        if (!appendBars(count, barLength, numerator, denominator, p, k))
            return false;
    }
    _numBars = k;
    return true;
}

}  // namespace korvex
