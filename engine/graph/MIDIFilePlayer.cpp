#include "engine/graph/MIDIFilePlayer.h"

#include <cmath>
#include <iterator>
#include <new>

#include "engine/DSPInfo.h"
#include "engine/media/MIDIFile.h"
#include "runtime/LogLine.h"

namespace korvex {

namespace {

constexpr size_t kChannels = 16;
// Room for the events of an ordinary block, and for a reset block with every pitch of
// every channel sounding, so that the block thread does not allocate.
constexpr size_t kBlockEventRoom = 32 + kChannels * 3 + kChannels * 128;
constexpr float kDefaultTempo = 120.0f;

std::vector<MIDIEvent> makeResetEvents()
{
    std::vector<MIDIEvent> events;
    events.reserve(kChannels * 3);
    for (uint8_t c = 0; c < kChannels; ++c) {
        // sustain pedal, all notes off, all sound off
        for (uint8_t controller : {64, 123, 120}) {
            MIDIEvent event{};
            event.status = static_cast<uint8_t>(0xB0 + c);
            event.data1 = controller;
            events.push_back(event);
        }
    }
    return events;
}

// A lock for the length of a scope, waiting.
class Locked {
public:
    explicit Locked(Mutex& lock) : _lock(lock) { _lock.lock(); }
    ~Locked() { _lock.unlock(); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    Mutex& _lock;
};

}  // namespace

MIDIFilePlayer::MIDIFilePlayer(bool producesEvents)
    : _playing(false), _wasPlaying(false), _tempo(kDefaultTempo), _position(0.0), _lock("BMFP"),
      _file(nullptr), _producesEvents(producesEvents), _barCursor(0), _resetPending(false),
      _parked(false), _loadStoppedPlaying(false), _noteTracker(true)
{
    if (_producesEvents)
        _blockEvents.reserve(kBlockEventRoom);
}

MIDIFilePlayer::~MIDIFilePlayer()
{
    delete _file;
    _file = nullptr;
}

const std::vector<MIDIEvent>& MIDIFilePlayer::resetEvents()
{
    // Built once for every player and every initialisation of the engine.
    static const std::vector<MIDIEvent> events = makeResetEvents();
    return events;
}

void MIDIFilePlayer::onInitialize() { resetEvents(); }

void MIDIFilePlayer::processBlock()
{
    if (_playing.load() || _wasPlaying)
        collectEvents();
}

void MIDIFilePlayer::getEvents(std::vector<MIDIEvent>& events)
{
    events.insert(events.end(), _blockEvents.begin(), _blockEvents.end());
    _blockEvents.clear();
}

bool MIDIFilePlayer::load(const char* path)
{
    if (path == nullptr)
        return false;
    KX_LOG_I << "---loading new midi file:" << path << " ----";
    // The notes the old file started end with the next block, as after a stop: also when
    // play follows the load before any block has seen the player stopped. Raised before
    // the stop, so that a block that sees the stop sees the flag too.
    _loadStoppedPlaying.store(_playing.load());
    _playing = false;
    Locked locked(_lock);
    delete _file;
    _file = nullptr;
    _barCursor = 0;

    MIDIFile* file = nullptr;
    bool loaded = false;
    try {
        file = new MIDIFile(path);
        _resetPending = false;
        loaded = file->read() && file->init();
    } catch (const std::bad_alloc&) {
        KX_LOG_E << "MIDIFilePlayer: out of memory loading " << path << ", not loaded";
    }
    if (!loaded) {
        delete file;
        return false;
    }
    _file = file;
    _parked = false;
    const auto& tempoMap = _file->getTempoMap();
    // The earliest change, wherever it lies, sets the tempo from the start.
    _tempo = tempoMap.empty() ? kDefaultTempo : static_cast<float>(tempoMap.begin()->second);
    _position = 0.0;
    KX_LOG_I << "Initial file BPM : " << _tempo << " num changes in file : " << tempoMap.size();
    return true;
}

void MIDIFilePlayer::play() { _playing = true; }

void MIDIFilePlayer::stop() { _playing = false; }

bool MIDIFilePlayer::isPlaying() { return _playing.load(); }

bool MIDIFilePlayer::isLoaded() { return _file != nullptr; }

void MIDIFilePlayer::unload()
{
    Locked locked(_lock);
    delete _file;
    _file = nullptr;
}

float MIDIFilePlayer::tempoAt(double position) const
{
    const auto& tempoMap = _file->getTempoMap();
    if (tempoMap.empty())
        return kDefaultTempo;
    auto after = tempoMap.upper_bound(position);
    if (after == tempoMap.begin())
        return static_cast<float>(after->second);
    return static_cast<float>(std::prev(after)->second);
}

void MIDIFilePlayer::seek(double fraction)
{
    const bool playing = _playing.load();
    _playing = false;
    {
        Locked locked(_lock);
        if (_file != nullptr) {
            const double position = _file->getLength() * fraction;
            _position = position;
            MIDIMeasure measure;
            _file->findMeasure(_barCursor, position, measure, true);
            _resetPending = true;
            _parked = false;
            // A block begins with the changes inside it; the one in force comes from before.
            _tempo = tempoAt(position);
        }
        _playing = playing;
    }
}

double MIDIFilePlayer::getPosition()
{
    if (_file == nullptr)
        return 0.0;
    return _position.load() / _file->getLength();
}

void MIDIFilePlayer::resetStep()
{
    if (!_producesEvents)
        return;
    _blockEvents = resetEvents();
    _noteTracker.releaseAll(_blockEvents, 0);
}

void MIDIFilePlayer::finishWithReset(size_t resetEvents)
{
    if (!_producesEvents)
        return;
    if (resetEvents == 0) {
        resetStep();
        return;
    }
    // A second reset step would replace the first one's note ends: keep them, drop what
    // the block brought after them, and end what that started.
    _blockEvents.resize(resetEvents);
    _noteTracker.releaseAll(_blockEvents, 0);
}

void MIDIFilePlayer::collectEvents()
{
    if (!_playing.load()) {
        if (_wasPlaying)
            resetStep();
        // Whatever a load stopped has ended with this block's reset, or never sounded.
        _loadStoppedPlaying.store(false);
        _wasPlaying = false;
        return;
    }
    if (_dspInfo == nullptr || !_lock.tryLock())
        return;
    if (_file == nullptr) {
        _wasPlaying = true;
        _lock.unlock();
        return;
    }
    // The events of a reset made in this block, kept should the block end with another.
    size_t resetEvents = 0;
    if (_loadStoppedPlaying.exchange(false) || _resetPending) {
        resetStep();
        resetEvents = _blockEvents.size();
        _resetPending = false;
    }
    if (_parked) {
        _wasPlaying = false;
        _lock.unlock();
        return;
    }

    const double duration = _dspInfo->bufferDuration;
    const double lastFrame = static_cast<double>(_dspInfo->bufferSize) - 1.0;
    const double position = _position.load();

    // A tempo change inside the block applies to the whole block.
    const auto& tempoMap = _file->getTempoMap();
    const double end = position + _tempo / 60.0 * duration;
    for (auto it = tempoMap.lower_bound(position); it != tempoMap.end() && it->first < end; ++it)
        _tempo = static_cast<float>(it->second);
    const double quarters = _tempo / 60.0 * duration;

    if (_producesEvents) {
        const auto& events = _file->getMergedTrack().events;
        for (auto it = events.lower_bound(position); it != events.end() && it->first < position + quarters;
             ++it) {
            MIDIEvent event{};
            it->second->getBytes(event.status, event.data1, event.data2);
            event.frameOffset = static_cast<uint32_t>(std::lround((it->first - position) / quarters * lastFrame));
            _blockEvents.push_back(event);
        }
        _noteTracker.track(_blockEvents);
    }

    MIDIMeasure measure;
    if (!_file->findMeasure(_barCursor, position, measure, false)) {
        // Past the last bar: parked at the end, the notes ended once.
        _position = _file->getLength();
        finishWithReset(resetEvents);
        _wasPlaying = false;
        _parked = true;
        _lock.unlock();
        return;
    }
    _position = position + quarters;

    const bool playing = _playing.load();
    if (!playing && _wasPlaying)
        finishWithReset(resetEvents);
    _wasPlaying = playing;
    _lock.unlock();
}

}  // namespace korvex
