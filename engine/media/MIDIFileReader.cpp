// The one source that sees portsmf's reader header.
#include "engine/media/MIDIFileReader.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <portSMF/mfmidi.h>

#include "engine/media/MIDIFile.h"
#include "runtime/LogLine.h"

namespace korvex {

namespace {

// A file of one track that holds one text event of one zero byte.
//
// The library's reader takes the fixed fields of a meta event (tempo, time signature,
// sequence number, ...) from its message buffer without looking at the event's length,
// and that buffer exists only once a first message byte was stored: a file whose first
// such event is empty would have it read through a null pointer. Running this file
// through the reader first gives it its buffer (128 zeroed bytes, see Mf_malloc); an empty
// event later reads zeros (a tempo or a signature of 0, which are ignored) or the bytes of
// an earlier message, always inside the buffer.
constexpr unsigned char kPrimer[] = {
    'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
    'M', 'T', 'r', 'k', 0, 0, 0, 5, 0, 0xFF, 0x01, 0x01, 0,
};

class Mdat_midifile_reader : public Midifile_reader {
public:
    Mdat_midifile_reader(MIDIFile* target, std::FILE* file)
        : _target(target), _ticksPerQuarter(0.0), _file(file), _trackNumber(0)
    {
    }
    ~Mdat_midifile_reader() { finalize(); }

    Mdat_midifile_reader(const Mdat_midifile_reader&) = delete;
    Mdat_midifile_reader& operator=(const Mdat_midifile_reader&) = delete;

    // False when the header was refused.
    bool readFile()
    {
        _priming = true;
        midifile();
        _priming = false;
        midifile();
        // A track that the file cut short never reached the reader's track end.
        if (_trackOpen)
            finishTrack();
        return !_refused;
    }

    // The reader's current time in quarter notes.
    double getCurrentTime() const
    {
        return _ticksPerQuarter > 0.0 ? static_cast<double>(Mf_currtime) / _ticksPerQuarter : 0.0;
    }

protected:
    void* Mf_malloc(size_t size) override
    {
        void* block = std::calloc(size != 0 ? size : 1, 1);
        if (block == nullptr)
            throw std::bad_alloc();
        return block;
    }
    void Mf_free(void* block, size_t) override { std::free(block); }

    void Mf_starttrack() override
    {
        if (_priming)
            return;
        KX_LOG_I << "starting new track";
        _trackOpen = true;
        _endOfTrackSeen = false;
    }
    void Mf_endtrack() override
    {
        if (_priming)
            return;
        finishTrack();
    }
    int Mf_getc() override
    {
        if (_priming)
            return _primed < sizeof(kPrimer) ? kPrimer[_primed++] : EOF;
        return std::fgetc(_file);
    }
    void Mf_chanprefix(int) override {}
    void Mf_portprefix(int) override {}
    void Mf_eot() override
    {
        if (_priming)
            return;
        const double t = getCurrentTime();
        _target->setTrackLength(_trackNumber, t);
        _endOfTrackSeen = true;
        KX_LOG_I << "MIDIfile EOT at: " << t;
    }
    void Mf_error(char* message) override
    {
        if (_priming)
            return;
        KX_LOG_I << "MIDIfile reader error: " << (message != nullptr ? message : "");
    }
    void Mf_header(int format, int tracks, int division) override
    {
        if (_priming)
            return;
        if (format > 1)
            ignored(("file format " + std::to_string(format) + " not implemented").c_str());
        KX_LOG_I << "MIDI Header: " << " format: " << format << " ntrks: " << tracks
                 << " division: " << division;
        _target->setNumTracks(format == 0 ? 1u : static_cast<uint32_t>(tracks));
        if ((division & 0x8000) != 0) {
            smpteTimeBase(division);
        } else {
            _ticksPerQuarter = division;
            if (division == 0) {
                // No time base: no event could be given a time.
                KX_LOG_E << "MIDIfile header gives 0 ticks per quarter note, not loaded";
                refuse();
            }
        }
    }
    void Mf_on(int channel, int key, int velocity) override
    {
        if (_priming)
            return;
        if (velocity == 0) {
            Mf_off(channel, key, 0);
            return;
        }
        add(new Mdat_note(channel, key, velocity, getCurrentTime(), true));
    }
    void Mf_off(int channel, int key, int velocity) override
    {
        if (_priming)
            return;
        add(new Mdat_note(channel, key, velocity, getCurrentTime(), false));
    }
    void Mf_pressure(int channel, int key, int pressure) override { simple(channel, 0xA0, key, pressure); }
    void Mf_controller(int channel, int controller, int value) override
    {
        simple(channel, 0xB0, controller, value);
    }
    void Mf_pitchbend(int channel, int low, int high) override { simple(channel, 0xE0, low, high); }
    void Mf_program(int channel, int program) override { simple(channel, 0xC0, program, 0); }
    void Mf_chanpressure(int channel, int pressure) override { simple(channel, 0xD0, pressure, 0); }
    void Mf_sysex(int, unsigned char*) override { ignored("sysex message ignored - not implemented"); }
    void Mf_arbitrary(int, unsigned char*) override { ignored("arbitrary data ignored"); }
    void Mf_metamisc(int, int, unsigned char*) override { ignored("metamisc data ignored"); }
    void Mf_seqnum(int) override { ignored("seqnum data ignored"); }
    void Mf_smpte(int, int, int, int, int) override { ignored("SMPTE data ignored"); }
    void Mf_timesig(int numerator, int power, int, int) override
    {
        if (_priming)
            return;
        _target->addTimeSignature(getCurrentTime(), numerator, std::ldexp(1.0, power));
    }
    void Mf_tempo(int microseconds) override
    {
        if (_priming || microseconds <= 0)
            return;
        // Ticks of a time-code file are fractions of a second whatever the tempo says.
        if (_smpte) {
            if (!_smpteTempoSeen)
                KX_LOG_I << "MIDIfile tempo events ignored: the file counts time in frames";
            _smpteTempoSeen = true;
            return;
        }
        _target->addTempo(getCurrentTime(), 60000000.0 / microseconds);
    }
    void Mf_keysig(int, int) override {}
    void Mf_sqspecific(int, unsigned char*) override { ignored("sq specific data ignored"); }
    void Mf_text(int type, int length, unsigned char* text) override
    {
        if (_priming)
            return;
        // Only the event's own bytes, up to a terminator among them.
        const char* bytes = reinterpret_cast<const char*>(text);
        const size_t size = bytes != nullptr && length > 0 ? strnlen(bytes, static_cast<size_t>(length)) : 0;
        KX_LOG_I << "TEXT : " << textKind(type) << " : " << std::string(bytes != nullptr ? bytes : "", size);
    }

private:
    static const char* textKind(int type)
    {
        switch (type) {
        case 1: return "texts";
        case 2: return "copyrights";
        case 3: return "names";
        case 4: return "instruments";
        case 5: return "lyrics";
        case 6: return "markers";
        case 7: return "cues";
        default: return "miscs";
        }
    }

    // A division with its top bit set counts time in frames of time code: the high byte
    // is minus the frames per second (-29 is the drop-frame rate of 30000/1001), the low
    // byte the ticks per frame. The file is given the fixed tempo kTimeCodeTempo, so that
    // a quarter note stands for a fixed stretch of seconds.
    void smpteTimeBase(int division)
    {
        const int framesCode = -static_cast<int>(static_cast<int8_t>((division >> 8) & 0xFF));
        const int ticksPerFrame = division & 0xFF;
        const double framesPerSecond = framesCode == 29 ? 30000.0 / 1001.0 : framesCode;
        const double ticksPerSecond = framesPerSecond * ticksPerFrame;
        if (!(ticksPerSecond > 0.0)) {
            KX_LOG_E << "MIDIfile header gives " << framesCode << " frames per second of "
                     << ticksPerFrame << " ticks, not loaded";
            refuse();
            return;
        }
        _smpte = true;
        _ticksPerQuarter = ticksPerSecond * 60.0 / kTimeCodeTempo;
        _target->addTempo(0.0, kTimeCodeTempo);
        KX_LOG_I << "MIDIfile time code: " << framesPerSecond << " frames per second, "
                 << ticksPerFrame << " ticks per frame, " << ticksPerSecond << " ticks per second";
    }

    void refuse()
    {
        _refused = true;
        midifile_error = 1;
    }

    void ignored(const char* what)
    {
        std::string text(what);
        Mf_error(text.data());
    }

    void add(Mdat_midiEvent* event) { _target->addEvent(_trackNumber, getCurrentTime(), event); }

    void simple(int channel, int kind, int data1, int data2)
    {
        if (_priming)
            return;
        add(new Mdat_simple(channel, kind, data1, data2));
    }

    // A track without an end-of-track event (left out, or cut off with the file) ends
    // with its last event rather than at 0, so that its events are played.
    void finishTrack()
    {
        if (!_endOfTrackSeen) {
            const double t = getCurrentTime();
            KX_LOG_W << "MIDIfile track " << _trackNumber << " has no end of track, it ends at: " << t;
            _target->setTrackLength(_trackNumber, t);
        }
        ++_trackNumber;
        _trackOpen = false;
    }

    // Quarter notes per minute of a file that counts time in frames.
    static constexpr double kTimeCodeTempo = 120.0;

    MIDIFile* _target;
    double _ticksPerQuarter;
    std::FILE* _file;
    int32_t _trackNumber;

    bool _priming = false;
    size_t _primed = 0;
    bool _refused = false;
    bool _smpte = false;
    bool _smpteTempoSeen = false;
    bool _trackOpen = false;
    bool _endOfTrackSeen = false;
};

}  // namespace

bool readStandardMIDIFile(MIDIFile& target, std::FILE* file)
{
    try {
        Mdat_midifile_reader reader(&target, file);
        return reader.readFile();
    } catch (const std::bad_alloc&) {
        KX_LOG_E << "MIDIfile: out of memory reading " << target.getFileName() << ", not loaded";
        return false;
    }
}

}  // namespace korvex
